// [Screen] and [Sound].
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
// Needs <windows.h> before it.
#include <mmsystem.h>

#include <cstddef>
#include <string>

#include "platform/fixed_buffer.h"
#include "win32/win32_internal.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

namespace {

class Win32ScreenSound final : public ScreenSoundTopic {
public:
  int32_t EnumDisplayDevicesA(const char* device, uint32_t index, DisplayDevice& dd,
                              uint32_t flags) override;
  int32_t EnumDisplaySettingsA(const char* device, uint32_t mode, DevMode& dm) override;
  uint32_t waveOutGetNumDevs() override { return ::waveOutGetNumDevs(); }
  uint32_t waveInGetNumDevs() override { return ::waveInGetNumDevs(); }
};

}  // namespace

std::unique_ptr<ScreenSoundTopic> win32::MakeScreenSound(Win32Platform& /*os*/) {
  return std::make_unique<Win32ScreenSound>();
}

int32_t Win32ScreenSound::EnumDisplayDevicesA(const char* device, uint32_t index, DisplayDevice& dd,
                                              uint32_t flags) {
  // Windows 98 and 2000 brought it; Windows 95 and NT 4 lack it, and there
  // the call cannot be made at all.
  using EnumDevices = BOOL WINAPI(LPCWSTR, DWORD, DISPLAY_DEVICEW*, DWORD);
  static EnumDevices* const enumDevices =
      win32::FindEntry<EnumDevices>(L"user32.dll", "EnumDisplayDevicesW");
  if (enumDevices == nullptr) NotOffered("EnumDisplayDevicesA");
  static_assert(sizeof(DISPLAY_DEVICEA) == 424);
  // The caller sizes the "A" record; the wide one of the same version.
  DISPLAY_DEVICEW record{};
  record.cb = dd.cb == sizeof(DISPLAY_DEVICEA) ? sizeof record : dd.cb;
  const std::wstring name = device == nullptr ? std::wstring() : win32::Widen(device);
  const BOOL ok = enumDevices(device == nullptr ? nullptr : name.c_str(), index, &record, flags);
  if (ok != 0) {
    CopyToField(win32::Utf8Of(record.DeviceName), dd.DeviceName);
    CopyToField(win32::Utf8Of(record.DeviceString), dd.DeviceString);
    dd.StateFlags = record.StateFlags;
    CopyToField(win32::Utf8Of(record.DeviceID), dd.DeviceID);
    CopyToField(win32::Utf8Of(record.DeviceKey), dd.DeviceKey);
  }
  return ok;
}

int32_t Win32ScreenSound::EnumDisplaySettingsA(const char* device, uint32_t mode, DevMode& dm) {
  // The record in its short form, which every Windows takes (124 bytes as
  // "A", the two 32-character names wider as "W"); the size field tells the
  // call so.
  constexpr std::size_t kShortDevMode = offsetof(DEVMODEA, dmDisplayFrequency) + sizeof(DWORD);
  constexpr std::size_t kShortDevModeW = offsetof(DEVMODEW, dmDisplayFrequency) + sizeof(DWORD);
  static_assert(kShortDevMode == 124);
  DEVMODEW record{};
  record.dmSize = static_cast<WORD>(dm.dmSize == kShortDevMode ? kShortDevModeW : dm.dmSize);
  record.dmDriverExtra = dm.dmDriverExtra;
  const std::wstring name = device == nullptr ? std::wstring() : win32::Widen(device);
  const BOOL ok = ::EnumDisplaySettingsW(device == nullptr ? nullptr : name.c_str(), mode, &record);
  dm.dmBitsPerPel = record.dmBitsPerPel;
  dm.dmPelsWidth = record.dmPelsWidth;
  dm.dmPelsHeight = record.dmPelsHeight;
  return ok;
}

}  // namespace veyrant
