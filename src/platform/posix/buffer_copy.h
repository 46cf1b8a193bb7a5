// Text into a caller's fixed buffer, as a Win32 call hands it back.
#pragma once

#include <span>
#include <string_view>

namespace veyrant {

// Copies text and its NUL into a caller's buffer as a Win32 call would;
// false, with the buffer untouched, when it does not fit.
bool CopyToBuffer(std::string_view text, std::span<char> buffer);

}  // namespace veyrant
