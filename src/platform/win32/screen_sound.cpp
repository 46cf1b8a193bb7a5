// [Screen] and [Sound].
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
// Needs <windows.h> before it.
#include <mmsystem.h>

#include <cstring>

#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_platform.h"

namespace veyrant {

int32_t Win32Platform::EnumDisplayDevicesA(const char* device, uint32_t index, DisplayDevice& dd,
                                           uint32_t flags) {
  // Windows 98 and 2000 brought it; Windows 95 and NT 4 lack it, and there
  // the call cannot be made at all.
  using EnumDevices = BOOL WINAPI(LPCSTR, DWORD, DISPLAY_DEVICEA*, DWORD);
  static EnumDevices* const enumDevices =
      win32::FindEntry<EnumDevices>(L"user32.dll", "EnumDisplayDevicesA");
  if (enumDevices == nullptr) NotOffered("EnumDisplayDevicesA");
  static_assert(sizeof(DISPLAY_DEVICEA) == 424);
  DISPLAY_DEVICEA record{};
  record.cb = dd.cb;
  const BOOL ok = enumDevices(device, index, &record, flags);
  if (ok != 0) {
    std::memcpy(dd.DeviceName.data(), record.DeviceName, sizeof record.DeviceName);
    std::memcpy(dd.DeviceString.data(), record.DeviceString, sizeof record.DeviceString);
    dd.StateFlags = record.StateFlags;
    std::memcpy(dd.DeviceID.data(), record.DeviceID, sizeof record.DeviceID);
    std::memcpy(dd.DeviceKey.data(), record.DeviceKey, sizeof record.DeviceKey);
  }
  return ok;
}

int32_t Win32Platform::EnumDisplaySettingsA(const char* device, uint32_t mode, DevMode& dm) {
  // The record in its 124-byte form, which every Windows takes; the size
  // field tells the call so.
  constexpr std::size_t kShortDevMode = offsetof(DEVMODEA, dmDisplayFrequency) + sizeof(DWORD);
  static_assert(kShortDevMode == 124);
  DEVMODEA record{};
  record.dmSize = dm.dmSize;
  record.dmDriverExtra = dm.dmDriverExtra;
  const BOOL ok = ::EnumDisplaySettingsA(device, mode, &record);
  dm.dmBitsPerPel = record.dmBitsPerPel;
  dm.dmPelsWidth = record.dmPelsWidth;
  dm.dmPelsHeight = record.dmPelsHeight;
  return ok;
}

uint32_t Win32Platform::waveOutGetNumDevs() { return ::waveOutGetNumDevs(); }
uint32_t Win32Platform::waveInGetNumDevs() { return ::waveInGetNumDevs(); }

}  // namespace veyrant
