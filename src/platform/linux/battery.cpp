// [Battery]: the batteries and the power adapter.
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <optional>

#include "linux/battery_readers.h"
#include "linux/linux_platform.h"

namespace veyrant {

namespace lx {

namespace {

std::string Word(const std::string& path) {
  std::string text = ReadFirstLine(path).value_or("");
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0)
    text.pop_back();
  return text;
}

std::optional<uint64_t> Number(const std::string& path) {
  uint64_t value = 0;
  if (std::sscanf(Word(path).c_str(), "%" SCNu64, &value) != 1) return std::nullopt;
  return value;
}

// A capacity of sys; a battery that does not know one writes 0 or nothing.
std::optional<uint64_t> Capacity(const std::string& path) {
  const auto value = Number(path);
  if (value == 0u) return std::nullopt;
  return value;
}

BatteryFacts::State StateOf(const std::string& status) {
  if (status == "Charging") return BatteryFacts::State::Charging;
  if (status == "Discharging") return BatteryFacts::State::Discharging;
  if (status == "Full") return BatteryFacts::State::Full;
  if (status == "Not charging") return BatteryFacts::State::NotCharging;
  return BatteryFacts::State::Unknown;
}

BatteryFacts BatteryOf(const std::string& folder, const std::string& name) {
  BatteryFacts battery;
  battery.name = name;
  battery.state = StateOf(Word(folder + "/status"));
  // A battery counts energy (µWh) or, in many older ones, charge (µAh);
  // the capacities are in the unit it counts in.
  const bool energy = Capacity(folder + "/energy_full") || Capacity(folder + "/energy_full_design");
  const std::string counter = folder + (energy ? "/energy" : "/charge");
  battery.capacityInMilliampHours = !energy;
  const auto full = Capacity(counter + "_full");
  const auto design = Capacity(counter + "_full_design");
  if (full) battery.fullCapacity = *full / 1000;
  if (design) battery.designCapacity = *design / 1000;
  // The kernel's own percentage where the driver gives one, else what is
  // left of the full charge.
  if (const auto percent = Number(folder + "/capacity")) {
    battery.chargePercent = static_cast<uint32_t>(std::min<uint64_t>(*percent, 100));
  } else if (const auto now = Number(counter + "_now"); now && full) {
    const double share = 100.0 * static_cast<double>(*now) / static_cast<double>(*full);
    battery.chargePercent = static_cast<uint32_t>(std::lround(std::min(share, 100.0)));
  }
  return battery;
}

}  // namespace

PowerFacts ReadPowerSupplies(const std::string& root) {
  // A kernel without power supplies has no such class, but sys is there.
  if (!IsFolder(root + "/sys/class")) throw RuntimeError("/sys/class cannot be read");
  const std::string supplies = root + "/sys/class/power_supply/";
  PowerFacts facts;
  for (const std::string& name : FolderEntries(supplies)) {
    const std::string folder = supplies + name;
    // The batteries of a mouse or a headset report scope Device: they do
    // not power the computer.
    if (Word(folder + "/scope") == "Device") continue;
    const std::string type = Word(folder + "/type");
    if (type == "Mains") {
      if (const auto online = Number(folder + "/online"))
        facts.adapterOnline = facts.adapterOnline.value_or(false) || *online != 0;
    } else if (type == "Battery" && Word(folder + "/present") != "0") {
      facts.batteries.push_back(BatteryOf(folder, name));
    }
  }
  return facts;
}

}  // namespace lx

namespace {

class LinuxBattery final : public lx::Answers<BatteryTopic> {
public:
  using Answers::Answers;
  PowerFacts ReadPower() override { return lx::ReadPowerSupplies(""); }
};

}  // namespace

std::unique_ptr<BatteryTopic> lx::MakeBattery(LinuxPlatform& os) {
  return std::make_unique<LinuxBattery>(os);
}

}  // namespace veyrant
