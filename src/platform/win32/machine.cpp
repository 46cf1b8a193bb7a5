// [Machine]: the maker, the firmware and what the machine runs in.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include "win32/win32_platform.h"

namespace veyrant {

// Not offered yet: the section shows its error line.
std::unique_ptr<MachineTopic> win32::MakeMachine(Win32Platform& /*os*/) { return nullptr; }

}  // namespace veyrant
