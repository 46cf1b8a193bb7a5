// [Disks]: each physical disk, one block each.
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "rules/labels.h"
#include "rules/quantities.h"

namespace veyrant {

namespace {

// Writes one report block per disk, in the order ReadDisks returns them: a heading with the device
// name, then its facts. An empty model or serial leaves no line, but the kind has one for every
// disk, because KindText falls back to "Unknown".
std::string_view KindText(DiskFacts::Kind kind) {
  switch (kind) {
    case DiskFacts::Kind::Nvme:
      return "NVMe";
    case DiskFacts::Kind::Ssd:
      return "SSD";
    case DiskFacts::Kind::Rotating:
      return "Rotating";
    case DiskFacts::Kind::Usb:
      return "USB";
    case DiskFacts::Kind::Virtual:
      return "Virtual";
    case DiskFacts::Kind::Unknown:
      break;
  }
  return "Unknown";
}

void CollectDisks(Collector& c) {
  using namespace labels;
  for (const DiskFacts& disk : c.os.ReadDisks()) {
    c.AppendItem(kDiskBlock, disk.device);
    c.AppendItemFact(kModel, disk.model);
    // The optional is tested before it is read; a disk of unknown size simply has no size line.
    if (disk.sizeBytes) c.AppendItemFact(kSize, SizeText(*disk.sizeBytes));
    c.AppendItemFact(kKind, KindText(disk.kind));
    c.AppendItemFact(kSerial, disk.serial);
  }
}

}  // namespace

const NamedCollector Get_Disks{"Get_Disks", CollectDisks};

}  // namespace veyrant
