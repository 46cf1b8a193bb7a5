// [Battery]: the batteries and the power adapter.
#include "linux/linux_platform.h"

namespace veyrant {

// Not offered yet: the section shows its error line.
std::unique_ptr<BatteryTopic> lx::MakeBattery(LinuxPlatform& /*os*/) { return nullptr; }

}  // namespace veyrant
