// [Session]: the desktop, the window manager and the session type.
#include "linux/linux_platform.h"

namespace veyrant {

// Not offered yet: the section shows its error line.
std::unique_ptr<SessionTopic> lx::MakeSession(LinuxPlatform& /*os*/) { return nullptr; }

}  // namespace veyrant
