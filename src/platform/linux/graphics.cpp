// [Graphics]: the adapters, the connected outputs and the display server.
#include "linux/linux_platform.h"

namespace veyrant {

// Not offered yet: the section shows its error line.
std::unique_ptr<GraphicsTopic> lx::MakeGraphics(LinuxPlatform& /*os*/) { return nullptr; }

}  // namespace veyrant
