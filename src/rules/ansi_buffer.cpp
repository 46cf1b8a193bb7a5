#include "rules/ansi_buffer.h"

#include <string_view>

#include "platform/platform.h"
#include "rules/text_rules.h"

namespace veyrant {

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
  const std::size_t n = length > bytes_.size() ? bytes_.size() : length;
  return os.FromBufferText({bytes_.data(), n});
}

std::string AnsiBuffer::TextOfCountWithNul(Platform& os, int32_t count) const {
  if (count <= 0) return {};
  return TextOfLength(os, static_cast<uint32_t>(count - 1));
}

}  // namespace veyrant
