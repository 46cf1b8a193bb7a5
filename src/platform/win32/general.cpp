// [General]: the computer's and the user's names, the user's date and time.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>

#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_platform.h"

namespace veyrant {

int32_t Win32Platform::GetComputerNameA(std::span<char> buffer, uint32_t& size) {
  DWORD n = std::min<DWORD>(size, win32::DwordSize(buffer));
  const BOOL ok = ::GetComputerNameA(buffer.data(), &n);
  size = n;
  return ok;
}

int32_t Win32Platform::GetUserNameA(std::span<char> buffer, uint32_t& size) {
  DWORD n = std::min<DWORD>(size, win32::DwordSize(buffer));
  const BOOL ok = ::GetUserNameA(buffer.data(), &n);
  size = n;
  return ok;
}

int32_t Win32Platform::GetDateFormatA(std::span<char> buffer) {
  return ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buffer.data(),
                          win32::IntSize(buffer));
}

int32_t Win32Platform::GetTimeFormatA(std::span<char> buffer) {
  return ::GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, buffer.data(),
                          win32::IntSize(buffer));
}

}  // namespace veyrant
