// [System]: the version, the metrics and the tick count.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <cstring>

#include "platform/fixed_buffer.h"
#include "win32/win32_internal.h"
#include "win32/win32_platform.h"

namespace veyrant {

namespace {

class Win32System final : public SystemTopic {
public:
  int32_t GetVersionExA(OsVersionInfo& info) override;
  int32_t GetSystemMetrics(int32_t index) override { return ::GetSystemMetrics(index); }
  uint64_t GetTickCount64() override;
};

}  // namespace

std::unique_ptr<SystemTopic> win32::MakeSystem(Win32Platform& /*os*/) {
  return std::make_unique<Win32System>();
}

int32_t Win32System::GetVersionExA(OsVersionInfo& info) {
  static_assert(sizeof(OSVERSIONINFOA) == 148);
  static_assert(sizeof(info.szCSDVersion) == sizeof(OSVERSIONINFOA{}.szCSDVersion));
  OSVERSIONINFOEXW record{};
  // The size the caller set, for the "A" record; a wrong one fails as it
  // would on Windows. The longer record's also tells the product type.
  const bool extended = info.dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA);
  if (info.dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) && !extended) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  record.dwOSVersionInfoSize = extended ? sizeof(OSVERSIONINFOEXW) : sizeof(OSVERSIONINFOW);
  const BOOL ok = ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&record));
  if (ok == 0) return 0;
  info.dwMajorVersion = win32::Signed(record.dwMajorVersion);
  info.dwMinorVersion = win32::Signed(record.dwMinorVersion);
  info.dwBuildNumber = win32::Signed(record.dwBuildNumber);
  info.dwPlatformId = win32::Signed(record.dwPlatformId);
  CopyToField(win32::Utf8Of(record.szCSDVersion), info.szCSDVersion);
  if (extended) info.wProductType = record.wProductType;
  return ok;
}

uint64_t Win32System::GetTickCount64() {
  // Vista and later; before that the 32-bit count, which wraps after 49.7 days.
  using TickCount64 = ULONGLONG WINAPI();
  static TickCount64* const tickCount64 =
      win32::FindEntry<TickCount64>(L"kernel32.dll", "GetTickCount64");
  if (tickCount64 != nullptr) return tickCount64();
  return ::GetTickCount();
}

}  // namespace veyrant
