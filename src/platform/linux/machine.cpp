// [Machine]: the maker, the firmware and what the machine runs in.
#include "linux/linux_platform.h"

namespace veyrant {

// Not offered yet: the section shows its error line.
std::unique_ptr<MachineTopic> lx::MakeMachine(LinuxPlatform& /*os*/) { return nullptr; }

}  // namespace veyrant
