// [Battery]: each battery's charge, state and wear, and the power adapter.
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "rules/labels.h"
#include "rules/quantities.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

// Unknown leaves the switch for the last return, which also catches a value outside the
// enumerators.
std::string_view StateText(BatteryFacts::State state) {
  switch (state) {
    case BatteryFacts::State::Charging:
      return "Charging";
    case BatteryFacts::State::Discharging:
      return "Discharging";
    case BatteryFacts::State::Full:
      return "Full";
    case BatteryFacts::State::NotCharging:
      return "Not charging";
    case BatteryFacts::State::Unknown:
      break;
  }
  return "Unknown";
}

void CollectBattery(Collector& c) {
  using namespace labels;
  const PowerFacts facts = c.os.ReadPower();
  // With no battery the loop below adds nothing, but the adapter is still reported.
  if (facts.batteries.empty()) c.AppendLine(kNoBattery, "");
  for (const BatteryFacts& battery : facts.batteries) {
    // One unit serves both capacities of a battery, so it is chosen per battery and not once for
    // the report.
    const std::string_view unit = battery.capacityInMilliampHours ? "mAh" : "mWh";
    c.AppendItem(kBatteryBlock, battery.name);
    // The test is for presence, not for zero: a reported charge of 0 still gets its line.
    if (battery.chargePercent) c.AppendItemFact(kCharge, PercentText(*battery.chargePercent));
    c.AppendItemFact(kState, StateText(battery.state));
    if (battery.fullCapacity)
      c.AppendItemFact(kFullCapacity,
                       QuantityText(static_cast<double>(*battery.fullCapacity), unit));
    if (battery.designCapacity)
      c.AppendItemFact(kDesignCapacity,
                       QuantityText(static_cast<double>(*battery.designCapacity), unit));
    // Wear as the share of the design capacity it still holds; a battery
    // that reports no design capacity has no such share.
    if (battery.fullCapacity && battery.designCapacity && *battery.designCapacity != 0) {
      // The unit cancels out, so mAh and mWh need no conversion: 41000 of 50000 gives 82. Nothing
      // caps the share, so a full capacity above the design one gives more than 100.
      const double share = 100.0 * static_cast<double>(*battery.fullCapacity) /
                           static_cast<double>(*battery.designCapacity);
      c.AppendItemFact(kHealth, PercentText(static_cast<uint32_t>(RoundToInt64(share))));
    }
  }
  // Three cases: unset adds no line, while a set false still prints "Offline".
  if (facts.adapterOnline) c.AppendFact(kPowerAdapter, *facts.adapterOnline ? "Online" : "Offline");
}

}  // namespace

const NamedCollector Get_Battery{"Get_Battery", CollectBattery};

}  // namespace veyrant
