// The fixed-buffer convention: a caller's buffer of N characters of one fill
// for an "A" call, and the ways its answer is cut and converted (from the
// backend's buffer text, Platform::FromBufferText).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veyrant {

class Platform;

class AnsiBuffer {
public:
  // N characters, each the bytes the platform gives one
  // (Platform::BufferBytesPerCharacter): N bytes of the code page, or room
  // for N characters of UTF-8.
  AnsiBuffer(Platform& os, std::size_t characters, char fill = ' ');
  // N bytes, one a character.
  explicit AnsiBuffer(std::size_t size, char fill = ' ') : AnsiBuffer(size, 1, fill) {}
  // A fixed-width text field of a record, as the call left it.
  explicit AnsiBuffer(std::span<const char> field)
      : bytes_(field.begin(), field.end()), characters_(field.size()) {}

  std::span<char> Span() { return bytes_; }
  // The room of the first n characters.
  std::span<char> First(std::size_t characters) {
    return Span().first(characters * bytesPerCharacter_);
  }
  char* Data() { return bytes_.data(); }
  // In bytes, as the calls' size arguments count.
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  uint32_t SizeOf(std::size_t characters) const {
    return static_cast<uint32_t>(characters * bytesPerCharacter_);
  }

  // The whole buffer converted, then cut by TrimNull.
  std::string TrimNullText(Platform& os) const;
  // The whole buffer converted and cut before the first NUL; nothing when
  // the buffer holds no NUL.
  std::optional<std::string> TextBeforeNul(Platform& os) const;
  // The whole buffer converted and cut by CutAtNull: all of it without a NUL.
  std::string CutAtNullText(Platform& os) const;
  // A returned length counts the buffer's bytes, so the cut comes before the
  // conversion: 0 is empty, more than the buffer takes the whole buffer, as
  // many characters as it has.
  std::string TextOfLength(Platform& os, uint32_t length) const;
  // For calls that return the bytes written including the NUL; 0 or less
  // is no text.
  std::string TextOfCountWithNul(Platform& os, int32_t count) const;

private:
  AnsiBuffer(std::size_t characters, std::size_t bytesPerCharacter, char fill)
      : bytes_(characters * bytesPerCharacter, fill),
        characters_(characters),
        bytesPerCharacter_(bytesPerCharacter) {}

  std::vector<char> bytes_;
  std::size_t characters_ = 0;
  std::size_t bytesPerCharacter_ = 1;
};

}  // namespace veyrant
