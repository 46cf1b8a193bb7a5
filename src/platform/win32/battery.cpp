// [Battery]: the batteries and the power adapter.
#include "win32/disks_battery.h"
// The GUIDs of the device classes are defined in this file, not only
// declared, for the device setup calls.
#include <initguid.h>
// After initguid.h.
#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "win32/win32_internal.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

namespace {

constexpr BYTE kNoSystemBattery = 128;
constexpr BYTE kStatusUnknown = 255;
constexpr BYTE kBatteryCharging = 8;
constexpr DWORD kMostBatteries = 16;

// A capacity the driver knows.
std::optional<uint64_t> Known(ULONG capacity) {
  if (capacity == 0 || capacity == BATTERY_UNKNOWN_CAPACITY) return std::nullopt;
  return capacity;
}

// The device setup calls, looked up when a battery is there to ask:
// setupapi.dll is not loaded for the report without one.
class SetupApi {
public:
  SetupApi() {
    wchar_t folder[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    module_ = LoadLibraryW((std::wstring(folder) + L"\\setupapi.dll").c_str());
    if (module_ == nullptr) return;
    classDevs_ = Entry<decltype(SetupDiGetClassDevsW)>("SetupDiGetClassDevsW");
    enumInterfaces_ = Entry<decltype(SetupDiEnumDeviceInterfaces)>("SetupDiEnumDeviceInterfaces");
    interfaceDetail_ =
        Entry<decltype(SetupDiGetDeviceInterfaceDetailW)>("SetupDiGetDeviceInterfaceDetailW");
    destroyList_ = Entry<decltype(SetupDiDestroyDeviceInfoList)>("SetupDiDestroyDeviceInfoList");
  }
  SetupApi(const SetupApi&) = delete;
  SetupApi& operator=(const SetupApi&) = delete;
  ~SetupApi() {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // The paths of the battery devices present.
  std::vector<std::wstring> BatteryPaths() const {
    std::vector<std::wstring> paths;
    if (classDevs_ == nullptr || enumInterfaces_ == nullptr || interfaceDetail_ == nullptr ||
        destroyList_ == nullptr)
      return paths;
    HDEVINFO set =
        classDevs_(&GUID_DEVCLASS_BATTERY, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return paths;
    for (DWORD i = 0; i < kMostBatteries; ++i) {
      SP_DEVICE_INTERFACE_DATA device{};
      device.cbSize = sizeof device;
      if (enumInterfaces_(set, nullptr, &GUID_DEVCLASS_BATTERY, i, &device) == 0) break;
      DWORD needed = 0;
      interfaceDetail_(set, &device, nullptr, 0, &needed, nullptr);
      if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
      // DWORDs, for the record's alignment.
      std::vector<DWORD> storage(needed / sizeof(DWORD) + 1);
      auto* detail = std::bit_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
      detail->cbSize = sizeof *detail;
      if (interfaceDetail_(set, &device, detail, needed, nullptr, nullptr) != 0)
        paths.emplace_back(detail->DevicePath);
    }
    destroyList_(set);
    return paths;
  }

private:
  template <typename Function>
  Function* Entry(const char* name) {
    // GetProcAddress hands every entry back as one generic function pointer.
    return std::bit_cast<Function*>(GetProcAddress(module_, name));
  }

  HMODULE module_ = nullptr;
  decltype(SetupDiGetClassDevsW)* classDevs_ = nullptr;
  decltype(SetupDiEnumDeviceInterfaces)* enumInterfaces_ = nullptr;
  decltype(SetupDiGetDeviceInterfaceDetailW)* interfaceDetail_ = nullptr;
  decltype(SetupDiDestroyDeviceInfoList)* destroyList_ = nullptr;
};

// One battery through its device; nothing for one that does not power the
// computer (a UPS) or does not answer.
std::optional<BatteryFacts> AskBattery(const std::wstring& path, std::string name) {
  HANDLE battery = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (battery == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<BatteryFacts> facts;
  ULONG wait = 0;
  ULONG tag = 0;
  DWORD received = 0;
  BATTERY_QUERY_INFORMATION query{};
  BATTERY_INFORMATION info{};
  // The tag names the battery in the bay now; 0 when the bay is empty.
  if (DeviceIoControl(battery, IOCTL_BATTERY_QUERY_TAG, &wait, sizeof wait, &tag, sizeof tag,
                      &received, nullptr) != 0 &&
      tag != BATTERY_TAG_INVALID) {
    query.BatteryTag = tag;
    query.InformationLevel = BatteryInformation;
    if (DeviceIoControl(battery, IOCTL_BATTERY_QUERY_INFORMATION, &query, sizeof query, &info,
                        sizeof info, &received, nullptr) != 0 &&
        (info.Capabilities & BATTERY_SYSTEM_BATTERY) != 0) {
      BATTERY_WAIT_STATUS which{};
      which.BatteryTag = tag;
      BATTERY_STATUS status{};
      std::optional<BATTERY_STATUS> told;
      if (DeviceIoControl(battery, IOCTL_BATTERY_QUERY_STATUS, &which, sizeof which, &status,
                          sizeof status, &received, nullptr) != 0)
        told = status;
      facts = win32::BatteryOfDevice(std::move(name), info, told);
    }
  }
  CloseHandle(battery);
  return facts;
}

class Win32Battery final : public BatteryTopic {
public:
  PowerFacts ReadPower() override;
};

}  // namespace

BatteryFacts win32::BatteryOfDevice(std::string name, const BATTERY_INFORMATION& info,
                                    const std::optional<BATTERY_STATUS>& status) {
  BatteryFacts battery;
  battery.name = std::move(name);
  const std::optional<uint64_t> full = Known(info.FullChargedCapacity);
  // Relative capacities are shares of the driver's own, no unit.
  if ((info.Capabilities & BATTERY_CAPACITY_RELATIVE) == 0) {
    battery.fullCapacity = full;
    battery.designCapacity = Known(info.DesignedCapacity);
  }
  if (!status) return battery;
  if (full && status->Capacity != BATTERY_UNKNOWN_CAPACITY) {
    const double share = 100.0 * status->Capacity / static_cast<double>(*full);
    battery.chargePercent = static_cast<uint32_t>(std::lround(std::min(share, 100.0)));
  }
  if ((status->PowerState & BATTERY_CHARGING) != 0) {
    battery.state = BatteryFacts::State::Charging;
  } else if ((status->PowerState & BATTERY_DISCHARGING) != 0) {
    battery.state = BatteryFacts::State::Discharging;
  } else if ((status->PowerState & BATTERY_POWER_ON_LINE) != 0) {
    battery.state = battery.chargePercent == 100u ? BatteryFacts::State::Full
                                                  : BatteryFacts::State::NotCharging;
  }
  return battery;
}

PowerFacts win32::PowerOfStatus(const SYSTEM_POWER_STATUS& status) {
  PowerFacts facts;
  if (status.ACLineStatus != kStatusUnknown) facts.adapterOnline = status.ACLineStatus == 1;
  if (status.BatteryFlag == kStatusUnknown || (status.BatteryFlag & kNoSystemBattery) != 0)
    return facts;
  BatteryFacts battery;
  battery.name = "Battery";
  if (status.BatteryLifePercent != kStatusUnknown)
    battery.chargePercent = std::min<uint32_t>(status.BatteryLifePercent, 100);
  if ((status.BatteryFlag & kBatteryCharging) != 0) {
    battery.state = BatteryFacts::State::Charging;
  } else if (status.ACLineStatus == 0) {
    battery.state = BatteryFacts::State::Discharging;
  } else if (status.ACLineStatus == 1) {
    battery.state = battery.chargePercent == 100u ? BatteryFacts::State::Full
                                                  : BatteryFacts::State::NotCharging;
  }
  facts.batteries.push_back(battery);
  return facts;
}

std::unique_ptr<BatteryTopic> win32::MakeBattery(Win32Platform& /*os*/) {
  return std::make_unique<Win32Battery>();
}

PowerFacts Win32Battery::ReadPower() {
  SYSTEM_POWER_STATUS status{};
  if (GetSystemPowerStatus(&status) == 0)
    throw RuntimeError("GetSystemPowerStatus: " + win32::SystemMessage(GetLastError()));
  PowerFacts facts = win32::PowerOfStatus(status);
  // The devices only where Windows counts a system battery: each one with
  // its capacities, where the status tells all of them as one.
  if (facts.batteries.empty()) return facts;
  std::vector<BatteryFacts> batteries;
  const SetupApi setup;
  for (const std::wstring& path : setup.BatteryPaths())
    if (auto battery = AskBattery(path, "Battery " + std::to_string(batteries.size() + 1)))
      batteries.push_back(std::move(*battery));
  if (!batteries.empty()) facts.batteries = std::move(batteries);
  return facts;
}

}  // namespace veyrant
