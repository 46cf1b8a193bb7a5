// [Resources], [CPU] and [Memory].
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include "win32/win32_internal.h"
#include "win32/win32_platform.h"

namespace veyrant {

namespace {

class Win32Resources final : public ResourcesTopic {
public:
  int32_t MyGetFreeSystemResources32(int32_t selector) override;
  void GetSystemInfo(SystemInfo& info) override;
  void GlobalMemoryStatusEx(MemoryStatus& status) override;
};

}  // namespace

std::unique_ptr<ResourcesTopic> win32::MakeResources(Win32Platform& /*os*/) {
  return std::make_unique<Win32Resources>();
}

int32_t Win32Resources::MyGetFreeSystemResources32(int32_t selector) {
  // The resource meter's library exists only on Windows 95, 98 and ME.
  HMODULE meter = LoadLibraryW(L"RSRC32.DLL");
  if (meter == nullptr) throw RuntimeError("RSRC32.DLL cannot be loaded");
  using FreeResources = LONG WINAPI(LONG);
  auto* freeResources =
      std::bit_cast<FreeResources*>(GetProcAddress(meter, "_MyGetFreeSystemResources32@4"));
  if (freeResources == nullptr) {
    FreeLibrary(meter);
    throw RuntimeError("RSRC32.DLL has no entry _MyGetFreeSystemResources32@4");
  }
  const LONG percent = freeResources(selector);
  FreeLibrary(meter);
  return percent;
}

void Win32Resources::GetSystemInfo(SystemInfo& info) {
  SYSTEM_INFO record{};
  win32::MachineSystemInfo(record);
  info.dwNumberOfProcessors = win32::Signed(record.dwNumberOfProcessors);
  info.dwProcessorType = win32::Signed(record.dwProcessorType);
}

void Win32Resources::GlobalMemoryStatusEx(MemoryStatus& status) {
  // Windows 2000 and later count in 64 bits; before that only the 32-bit
  // record exists, which cannot tell more than 4 GiB.
  using MemoryStatusEx = BOOL WINAPI(MEMORYSTATUSEX*);
  static MemoryStatusEx* const memoryStatusEx =
      win32::FindEntry<MemoryStatusEx>(L"kernel32.dll", "GlobalMemoryStatusEx");
  MEMORYSTATUSEX wide{};
  wide.dwLength = sizeof wide;
  if (memoryStatusEx == nullptr || memoryStatusEx(&wide) == 0) {
    MEMORYSTATUS narrow{};  // dwLength stays 0: the call fills the record
    ::GlobalMemoryStatus(&narrow);
    wide = {sizeof wide,           narrow.dwMemoryLoad,    narrow.dwTotalPhys,
            narrow.dwAvailPhys,    narrow.dwTotalPageFile, narrow.dwAvailPageFile,
            narrow.dwTotalVirtual, narrow.dwAvailVirtual,  0};
  }
  status = {wide.ullTotalPhys,     wide.ullAvailPhys,    wide.ullTotalPageFile,
            wide.ullAvailPageFile, wide.ullTotalVirtual, wide.ullAvailVirtual};
}

}  // namespace veyrant
