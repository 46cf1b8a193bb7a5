// The fixed-buffer convention: a caller's buffer of N bytes of one fill for an
// "A" call, and the ways its answer is cut and converted (from the backend's
// buffer text, Platform::FromBufferText).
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
  explicit AnsiBuffer(std::size_t size, char fill = ' ') : bytes_(size, fill) {}
  // A fixed-width text field of a record, as the call left it.
  explicit AnsiBuffer(std::span<const char> field) : bytes_(field.begin(), field.end()) {}

  std::span<char> Span() { return bytes_; }
  char* Data() { return bytes_.data(); }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }

  // The whole buffer converted, then cut by TrimNull.
  std::string TrimNullText(Platform& os) const;
  // The whole buffer converted and cut before the first NUL; nothing when
  // the buffer holds no NUL.
  std::optional<std::string> TextBeforeNul(Platform& os) const;
  // The whole buffer converted and cut by CutAtNull: all of it without a NUL.
  std::string CutAtNullText(Platform& os) const;
  // A returned length counts the buffer's bytes, so the cut comes before the
  // conversion: 0 is empty, more than the buffer takes the whole buffer.
  std::string TextOfLength(Platform& os, uint32_t length) const;
  // For calls that return the bytes written including the NUL; 0 or less
  // is no text.
  std::string TextOfCountWithNul(Platform& os, int32_t count) const;

private:
  std::vector<char> bytes_;
};

}  // namespace veyrant
