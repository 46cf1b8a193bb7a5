// [Disks]: the physical disks.
#include "linux/linux_platform.h"

namespace veyrant {

// Not offered yet: the section shows its error line.
std::unique_ptr<DisksTopic> lx::MakeDisks(LinuxPlatform& /*os*/) { return nullptr; }

}  // namespace veyrant
