#include "rules/ansi_buffer.h"

#include <string_view>

#include "platform/platform.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

// The text up to its n-th character (code point).
std::string FirstCharacters(std::string text, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;  // inside a character
    if (seen++ == n) {
      text.resize(at);
      break;
    }
  }
  return text;
}

}  // namespace

AnsiBuffer::AnsiBuffer(Platform& os, std::size_t characters, char fill)
    : AnsiBuffer(characters, os.BufferBytesPerCharacter(), fill) {}

std::string AnsiBuffer::TrimNullText(Platform& os) const {
  return TrimNull(os.FromBufferText({bytes_.data(), bytes_.size()}));
}

std::optional<std::string> AnsiBuffer::TextBeforeNul(Platform& os) const {
  const std::string text = os.FromBufferText({bytes_.data(), bytes_.size()});
  const auto nul = text.find('\0');
  if (nul == std::string::npos) return std::nullopt;
  return text.substr(0, nul);
}

std::string AnsiBuffer::CutAtNullText(Platform& os) const {
  return CutAtNull(os.FromBufferText({bytes_.data(), bytes_.size()}));
}

std::string AnsiBuffer::TextOfLength(Platform& os, uint32_t length) const {
  if (length <= bytes_.size()) return os.FromBufferText({bytes_.data(), length});
  // Where a character has more room than one byte, the untouched room of
  // N characters is more than N of the fill.
  return FirstCharacters(os.FromBufferText({bytes_.data(), bytes_.size()}), characters_);
}

std::string AnsiBuffer::TextOfCountWithNul(Platform& os, int32_t count) const {
  if (count <= 0) return {};
  return TextOfLength(os, static_cast<uint32_t>(count - 1));
}

}  // namespace veyrant
