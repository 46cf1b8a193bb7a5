// What the answers of the storage and battery drivers tell, apart from the
// calls that fetch them (disks.cpp, battery.cpp), so that the answers of
// machines Wine cannot be made to show can be checked too.
#pragma once

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
#include <winioctl.h>
// The battery class's requests and records (after <windows.h>, which it
// takes for user mode).
#include <batclass.h>

#include <optional>
#include <string>
#include <string_view>

namespace veyrant::win32 {

// A disk's kind from its bus, its seek penalty (nothing when not told: the
// query is Windows 7's) and its vendor and product.
DiskFacts::Kind DiskKind(STORAGE_BUS_TYPE bus, std::optional<bool> seekPenalty,
                         std::string_view vendor, std::string_view product);

// A battery as its device's information and status (nothing when it could
// not be read) tell it, in milliwatt hours.
BatteryFacts BatteryOfDevice(std::string name, const BATTERY_INFORMATION& info,
                             const std::optional<BATTERY_STATUS>& status);

// The adapter and, unless Windows has no system battery, all batteries as
// one, as GetSystemPowerStatus tells them.
PowerFacts PowerOfStatus(const SYSTEM_POWER_STATUS& status);

}  // namespace veyrant::win32
