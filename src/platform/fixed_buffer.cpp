/*
 * Writes a text and its NUL into a caller's buffer, either whole or not at all, or cut to fit.
 */
#include "platform/fixed_buffer.h"

#include <cstring>

namespace veyrant {

bool CopyToBuffer(std::string_view text, std::span<char> buffer) {
  if (text.size() + 1 > buffer.size()) return false;
  std::memcpy(buffer.data(), text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

void CopyToField(std::string_view text, std::span<char> field) {
  if (field.empty()) return;
  std::size_t n = text.size() < field.size() ? text.size() : field.size() - 1;
  // In a 3-byte field, "aé" (3 bytes) starts with n at 2, inside the é, and steps back to 1,
  // leaving "a".
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // mid-character
  std::memcpy(field.data(), text.data(), n);
  field[n] = '\0';
}

}  // namespace veyrant
