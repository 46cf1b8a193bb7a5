// [Machine]: the maker's names, the firmware, and what the machine runs in.
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "rules/labels.h"

namespace veyrant {

namespace {

// Reads the machine facts once and appends them as unindented lines in a fixed order. AppendFact
// leaves out empty values, so the section holds only what the system tells.
void CollectMachine(Collector& c) {
  using namespace labels;
  const MachineFacts facts = c.os.ReadMachine();
  c.AppendFact(kMaker, facts.maker);
  c.AppendFact(kProduct, facts.product);
  c.AppendFact(kSerialNumber, facts.serialNumber);
  c.AppendFact(kUuid, facts.uuid);
  c.AppendFact(kAssetTag, facts.assetTag);
  c.AppendFact(kFirmwareVendor, facts.firmwareVendor);
  c.AppendFact(kFirmwareVersion, facts.firmwareVersion);
  c.AppendFact(kFirmwareDate, facts.firmwareDate);
  c.AppendFact(kBootMode, facts.bootMode);
  // Three states: absent gives no line, present and false gives "No", present and true gives
  // "Yes". The outer test keeps "not known" from being shown as "No".
  if (facts.secureBoot) c.AppendFact(kSecureBoot, *facts.secureBoot ? "Yes" : "No");
  c.AppendFact(kChassis, facts.chassis);
  c.AppendFact(kVirtualMachine, facts.virtualMachine);
  c.AppendFact(kContainer, facts.container);
  c.AppendFact(kWine, facts.wineVersion);
}

}  // namespace

const NamedCollector Get_Machine{"Get_Machine", CollectMachine};

}  // namespace veyrant
