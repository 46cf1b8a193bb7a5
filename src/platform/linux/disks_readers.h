// [Disks] from sys, as functions that take the file system root ("" for the
// machine), so that they run on fixture trees as well.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/details.h"

namespace veyrant::lx {

// The physical disks of /sys/block, in the order of their device numbers
// (the kernel's order of finding them). Left out: what holds no disk of its
// own (loop, ram, zram, device-mapper, software RAID, network block
// devices), optical drives, the hidden paths of a multipath NVMe disk, and
// a drive without a medium (size 0: an empty card reader). RuntimeError
// when there is no /sys/block to read.
std::vector<DiskFacts> ListDisks(const std::string& root);

// The value of a property ("E:ID_SERIAL_SHORT=...") of a record of udev's
// database; empty when the record has none.
std::string UdevProperty(std::string_view record, std::string_view name);

// The serial number of a SCSI unit serial number page (vpd_pg80 of sys).
std::string SerialOfVpdPage(std::string_view page);

}  // namespace veyrant::lx
