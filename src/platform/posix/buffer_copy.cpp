#include "posix/buffer_copy.h"

#include <cstring>

namespace veyrant {

bool CopyToBuffer(std::string_view text, std::span<char> buffer) {
  // An 8-byte buffer takes at most 7 characters.
  if (text.size() + 1 > buffer.size()) return false;
  std::memcpy(buffer.data(), text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

}  // namespace veyrant
