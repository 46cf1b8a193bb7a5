// [General] and [System]: names, the user's date and time, version, metrics
// and the tick count; also the backend's text conversion.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace veyrant {

std::unique_ptr<Platform> MakeHostPlatform() { return std::make_unique<Win32Platform>(); }

std::string Win32Platform::FromAnsi(std::string_view bytes) { return win32::AnsiToUtf8(bytes); }
std::string Win32Platform::ToAnsi(std::string_view text) { return win32::Utf8ToAnsi(text); }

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

int32_t Win32Platform::GetVersionExA(OsVersionInfo& info) {
  static_assert(sizeof(OSVERSIONINFOA) == 148);
  static_assert(sizeof(info.szCSDVersion) == sizeof(OSVERSIONINFOA{}.szCSDVersion));
  OSVERSIONINFOA record{};
  // The size the caller set; a wrong one fails as it would on Windows.
  record.dwOSVersionInfoSize = info.dwOSVersionInfoSize;
  const BOOL ok = ::GetVersionExA(&record);
  if (ok == 0) return 0;
  info.dwMajorVersion = win32::Signed(record.dwMajorVersion);
  info.dwMinorVersion = win32::Signed(record.dwMinorVersion);
  info.dwBuildNumber = win32::Signed(record.dwBuildNumber);
  info.dwPlatformId = win32::Signed(record.dwPlatformId);
  std::memcpy(info.szCSDVersion.data(), record.szCSDVersion, sizeof record.szCSDVersion);
  return ok;
}

int32_t Win32Platform::GetSystemMetrics(int32_t index) { return ::GetSystemMetrics(index); }

uint64_t Win32Platform::GetTickCount64() {
  // Vista and later; before that the 32-bit count, which wraps after 49.7 days.
  using TickCount64 = ULONGLONG WINAPI();
  static TickCount64* const tickCount64 =
      win32::FindEntry<TickCount64>(L"kernel32.dll", "GetTickCount64");
  if (tickCount64 != nullptr) return tickCount64();
  return ::GetTickCount();
}

}  // namespace veyrant
