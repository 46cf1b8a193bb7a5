// [Drives]: one block per drive, then the totals over the ready hard disks.
#include <set>
#include <string>
#include <string_view>

#include "collectors/collectors.h"
#include "platform/platform.h"
#include "platform/win32_values.h"
#include "rules/labels.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

// Every code gets its own text, so no drive shows the type of the one before.
std::string_view DriveTypeText(int32_t code) {
  switch (code) {
    case kDriveRemovable:
      return "Drive Type = Floppy Disk";
    case kDriveFixed:
      return "Drive Type = Hard Disk";
    case kDriveNetwork:
      return "Drive Type = Network Disk";
    case kDriveCdRom:
      return "Drive Type = CD-ROM";
    case kDriveRamDisk:
      return "Drive Type = RAM Disk";
    default:
      return "Drive Type = Unknown";
  }
}

// Untrimmed: the pattern's leading blanks stay after the "= ".
std::string SizeText(double megabytes) {
  return FormatPattern(megabytes, kPatternMillions) + " Mb";
}

// The sum is rounded at every drive, not the drive's own megabytes. In 64
// bits: 2 PiB of disks is more megabytes than 32 bits hold.
void AddTo(int64_t& total, double megabytes) {
  total = RoundToInt64(static_cast<double>(total) + megabytes);
}

// True the first time a volume is seen; a drive without an identity is a
// volume of its own.
bool Counted(std::set<std::string>& volumes, std::string identity) {
  return identity.empty() || volumes.insert(std::move(identity)).second;
}

void CollectDriveInfo(Collector& c) {
  // Blocks wait here: a drive that fails drops every block before it too.
  std::string blocks;
  int64_t sizeTotal = 0;
  int64_t usedTotal = 0;
  int64_t freeTotal = 0;
  std::set<std::string> counted;
  const std::string serialLabel = "\t" + labels::Assigned(labels::kFileSerialNumber);
  for (const auto& drive : c.os.Drives()) {
    const int32_t driveType = drive->DriveType();
    const std::string_view type = DriveTypeText(driveType);
    const bool ready = drive->IsReady();
    AppendLine(blocks, "Drive ", drive->DriveLetter() + ":");
    AppendLine(blocks, "\t", type);
    if (!ready) {
      AppendLine(blocks, "\tDrive is not ready", "");
      continue;
    }
    AppendLine(blocks, "\tFile System Type = ", drive->FileSystem());
    AppendLine(blocks, serialLabel, PlainDecimal(drive->SerialNumber()));
    // Each asked once, so the three lines of a busy disk agree.
    const double total = drive->TotalSize();
    const double free = drive->FreeSpace();
    const double used = Megabytes(total - free);
    AppendLine(blocks, "\tTotal Space = ", SizeText(Megabytes(total)));
    AppendLine(blocks, "\tUsed Space = ", SizeText(used));
    AppendLine(blocks, "\tFree Space = ", SizeText(Megabytes(free)));
    // A volume that several drives show (subvolumes of one btrfs, two
    // letters of one volume) holds its space once.
    if (driveType == kDriveFixed && Counted(counted, drive->VolumeIdentity())) {
      AddTo(freeTotal, Megabytes(free));
      AddTo(sizeTotal, Megabytes(total));
      AddTo(usedTotal, used);
    }
  }
  c.Append(blocks);
  c.Append(kCrLf);
  c.Append(Line(labels::Header(labels::kHardDisk), ""));
  c.Append(Line("HDD Total Size = ", SizeText(static_cast<double>(sizeTotal))));
  c.Append(Line("HDD Used Space = ", SizeText(static_cast<double>(usedTotal))));
  c.Append(Line("HDD Free Space = ", SizeText(static_cast<double>(freeTotal))));
}

}  // namespace

const NamedCollector Get_DriveInfo{"Get_DriveInfo", CollectDriveInfo};

}  // namespace veyrant
