// [Session]: the desktop, the window manager and the session type.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include "win32/win32_platform.h"

namespace veyrant {

// Not offered yet: the section shows its error line.
std::unique_ptr<SessionTopic> win32::MakeSession(Win32Platform& /*os*/) { return nullptr; }

}  // namespace veyrant
