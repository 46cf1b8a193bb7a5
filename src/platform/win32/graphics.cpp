// [Graphics]: the display adapters EnumDisplayDevicesW lists, their driver
// and memory from the adapter's registry key, and each output attached to
// the desktop with its current mode and its scale.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cwctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win32/registry_values.h"
#include "win32/win32_internal.h"
#include "win32/win32_platform.h"

namespace veyrant {

namespace {

class Win32Graphics final : public GraphicsTopic {
public:
  GraphicsFacts ReadGraphics() override;
};

// The vendors of PCI ids that can be named for sure; the others stay
// unnamed rather than guessed.
std::string VendorOfDeviceId(std::wstring_view id) {
  const auto at = id.find(L"VEN_");
  if (at == std::wstring_view::npos || id.size() < at + 8) return {};
  std::wstring hex(id.substr(at + 4, 4));
  for (wchar_t& c : hex) c = static_cast<wchar_t>(std::towupper(c));
  static const std::map<std::wstring, std::string> kVendors = {
      {L"8086", "Intel"},  {L"10DE", "NVIDIA"},    {L"1002", "AMD"},    {L"1022", "AMD"},
      {L"15AD", "VMware"}, {L"1414", "Microsoft"}, {L"1AF4", "Red Hat"}};
  const auto found = kVendors.find(hex);
  return found != kVendors.end() ? found->second : std::string();
}

// "\Registry\Machine\System\..." as a key of HKEY_LOCAL_MACHINE; empty for
// any other.
std::wstring MachineKeyOf(std::wstring_view deviceKey) {
  constexpr std::wstring_view kMachine = L"\\Registry\\Machine\\";
  if (deviceKey.size() <= kMachine.size() ||
      _wcsnicmp(deviceKey.data(), kMachine.data(), kMachine.size()) != 0)
    return {};
  return std::wstring(deviceKey.substr(kMachine.size()));
}

std::wstring ParentKey(const std::wstring& key) {
  const auto slash = key.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : key.substr(0, slash);
}

// The kernel driver's service: from Vista on the "Service" of the
// adapter's Video key beside its numbered one; on XP the key is the
// service's own (Services\<name>\Device0).
std::string DriverOf(const std::wstring& key) {
  constexpr std::wstring_view kServices = L"\\Services\\";
  if (const auto at = key.find(kServices); at != std::wstring::npos) {
    const std::wstring rest = key.substr(at + kServices.size());
    return win32::Utf8Of(rest.substr(0, rest.find(L'\\')).c_str());
  }
  const std::wstring video = ParentKey(key) + L"\\Video";
  const auto service = win32::RegistryText(HKEY_LOCAL_MACHINE, video.c_str(), L"Service");
  return service ? win32::Utf8Of(service->c_str()) : std::string();
}

// The memory the driver wrote down: the 64-bit count of Windows 10, else
// the 32-bit one.
std::optional<uint64_t> VideoMemoryOf(const std::wstring& key) {
  if (const auto bytes = win32::RegistryNumber(HKEY_LOCAL_MACHINE, key.c_str(),
                                               L"HardwareInformation.qwMemorySize");
      bytes && *bytes > 0)
    return bytes;
  if (const auto bytes =
          win32::RegistryNumber(HKEY_LOCAL_MACHINE, key.c_str(), L"HardwareInformation.MemorySize");
      bytes && *bytes > 0)
    return bytes;
  return std::nullopt;
}

// What tells one adapter's heads apart from another adapter: from Vista on
// they share the adapter's key ({GUID}) above their numbered ones.
std::wstring AdapterKeyOf(const DISPLAY_DEVICEW& device) {
  std::wstring key = MachineKeyOf(device.DeviceKey);
  if (key.find(L"\\Control\\Video\\") != std::wstring::npos) key = ParentKey(key);
  return key.empty() ? std::wstring(device.DeviceID) + L"|" + device.DeviceString : key;
}

using DpiForMonitor = HRESULT WINAPI(HMONITOR, int, UINT*, UINT*);

struct MonitorsSeen {
  DpiForMonitor* ask;
  std::map<std::wstring, UINT> dpis;
};

BOOL CALLBACK OnMonitor(HMONITOR monitor, HDC /*dc*/, RECT* /*area*/, LPARAM data) {
  auto* seen = reinterpret_cast<MonitorsSeen*>(data);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  UINT x = 0;
  UINT y = 0;
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  if (GetMonitorInfoW(monitor, &info) != 0 && seen->ask(monitor, kEffectiveDpi, &x, &y) == S_OK)
    seen->dpis[info.szDevice] = x;
  return TRUE;
}

// The effective DPI of each monitor by its device name, where Windows 8.1
// and later tell it (shcore, loaded when first asked); else nothing.
std::map<std::wstring, UINT> MonitorDpis() {
  static DpiForMonitor* const dpiForMonitor = [] {
    // Only from the system folder; XP lacks the flag and the library.
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return shcore == nullptr
               ? nullptr
               : std::bit_cast<DpiForMonitor*>(GetProcAddress(shcore, "GetDpiForMonitor"));
  }();
  if (dpiForMonitor == nullptr) return {};
  MonitorsSeen seen{dpiForMonitor, {}};
  EnumDisplayMonitors(nullptr, nullptr, OnMonitor, reinterpret_cast<LPARAM>(&seen));
  return seen.dpis;
}

uint32_t PercentOfDpi(UINT dpi) {
  return static_cast<uint32_t>(std::lround(static_cast<double>(dpi) * 100.0 / 96.0));
}

}  // namespace

std::unique_ptr<GraphicsTopic> win32::MakeGraphics(Win32Platform& /*os*/) {
  return std::make_unique<Win32Graphics>();
}

GraphicsFacts Win32Graphics::ReadGraphics() {
  // Windows 98 and 2000 brought it; Windows 95 and NT 4 lack it.
  using EnumDevices = BOOL WINAPI(LPCWSTR, DWORD, DISPLAY_DEVICEW*, DWORD);
  static EnumDevices* const enumDevices =
      win32::FindEntry<EnumDevices>(L"user32.dll", "EnumDisplayDevicesW");
  if (enumDevices == nullptr) throw RuntimeError("EnumDisplayDevices is not offered");
  std::vector<DISPLAY_DEVICEW> devices;
  for (DWORD i = 0;; ++i) {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    if (enumDevices(nullptr, i, &device, 0) == 0) break;
    // A mirroring driver (remote desktop, screen recorders) copies another.
    if ((device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) == 0) devices.push_back(device);
  }
  auto attached = [](const DISPLAY_DEVICEW& d) {
    return (d.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) != 0;
  };

  GraphicsFacts facts;
  // Each head of an adapter is a display device of its own; an adapter is
  // listed once, at its first head attached to the desktop, or at its first
  // head when none is.
  std::vector<std::wstring> listed;
  for (const DISPLAY_DEVICEW& device : devices) {
    const std::wstring adapter = AdapterKeyOf(device);
    if (std::find(listed.begin(), listed.end(), adapter) != listed.end()) continue;
    const bool anyAttached = std::any_of(devices.begin(), devices.end(), [&](const auto& other) {
      return attached(other) && AdapterKeyOf(other) == adapter;
    });
    if (anyAttached && !attached(device)) continue;
    listed.push_back(adapter);
    GraphicsAdapterFacts& shown = facts.adapters.emplace_back();
    shown.id = win32::Utf8Of(device.DeviceName);
    shown.model = win32::Utf8Of(device.DeviceString);
    shown.vendor = VendorOfDeviceId(device.DeviceID);
    if (const std::wstring key = MachineKeyOf(device.DeviceKey); !key.empty()) {
      shown.driver = DriverOf(key);
      shown.videoMemoryBytes = VideoMemoryOf(key);
    }
  }

  const std::map<std::wstring, UINT> dpis = MonitorDpis();
  std::optional<uint32_t> systemScale;
  if (dpis.empty()) {
    // The system's DPI, the one a program that is not per-monitor aware is given.
    if (HDC screen = GetDC(nullptr)) {
      const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
      ReleaseDC(nullptr, screen);
      if (dpi > 0) systemScale = PercentOfDpi(static_cast<UINT>(dpi));
    }
  }
  for (const DISPLAY_DEVICEW& device : devices) {
    if (!attached(device)) continue;
    DisplayOutputFacts& output = facts.outputs.emplace_back();
    output.name = win32::Utf8Of(device.DeviceName);
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode) != 0) {
      output.width = mode.dmPelsWidth;
      output.height = mode.dmPelsHeight;
      // 0 and 1 stand for the hardware's default rate, which they do not tell.
      if (mode.dmDisplayFrequency > 1) output.refreshHertz = mode.dmDisplayFrequency;
    }
    if (const auto dpi = dpis.find(device.DeviceName); dpi != dpis.end())
      output.scalePercent = PercentOfDpi(dpi->second);
    else
      output.scalePercent = systemScale;
  }
  return facts;
}

}  // namespace veyrant
