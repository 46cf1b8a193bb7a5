// [Screen] and [Sound].
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "platform/win32_values.h"
#include "rules/ansi_buffer.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

// Reports the first display device, the current display mode, and whether sound output and input
// devices exist. CollectScreen stores a size in each record before passing it on, because the
// Win32 display calls use that size to tell which layout the caller has.
constexpr uint32_t kDisplayDeviceSize = 424;  // sizeof(DISPLAY_DEVICEA)
constexpr uint16_t kDevModeSize = 124;        // DEVMODEA up to dmDisplayFrequency

std::string Decimal(uint32_t field) { return PlainDecimal(static_cast<int32_t>(field)); }

std::string_view Presence(uint32_t devices) { return devices > 0 ? "Yes" : "No"; }

void CollectScreen(Collector& c) {
  DisplayDevice device;
  device.cb = kDisplayDeviceSize;
  // A null name with index 0 asks for the first display adapter. When the call returns zero the
  // "Device" line is left out, but the mode lines below are still written.
  if (c.os.EnumDisplayDevicesA(nullptr, 0, device, 0) != 0) {
    c.Append(Line("Device = ", AnsiBuffer(device.DeviceString).CutAtNullText(c.os)));
  }
  // A failed call is not looked at: the zeros of the record are shown.
  DevMode mode;
  mode.dmSize = kDevModeSize;
  c.os.EnumDisplaySettingsA(nullptr, kEnumCurrentSettings, mode);
  c.Append(Line("Resolution = ", Decimal(mode.dmPelsWidth) + "x" + Decimal(mode.dmPelsHeight)));
  c.Append(Line("Bits per pixel = ", Decimal(mode.dmBitsPerPel)));
}

void CollectSoundDevice(Collector& c) {
  // Only the presence of a device is shown: 1 or 3 devices both give "Yes", and 0 gives "No".
  c.Append(Line("Sound Out Device = ", Presence(c.os.waveOutGetNumDevs())));
  c.Append(Line("Sound In Device = ", Presence(c.os.waveInGetNumDevs())));
}

}  // namespace

const NamedCollector Get_Screen{"Get_Screen", CollectScreen};
const NamedCollector Get_SoundDevice{"Get_SoundDevice", CollectSoundDevice};

}  // namespace veyrant
