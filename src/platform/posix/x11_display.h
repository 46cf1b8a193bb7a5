// The X display: whether it is reached without a name lookup, its current
// mode and its first XRandR provider. Xlib and XRandR are opened when first
// asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veyrant::posix {

// True when DISPLAY names a server reached without a name lookup.
bool DisplayIsLocal(std::string_view display);

struct ScreenMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;
};
// The mode of the primary output (else the first one lit), or the whole
// screen when XRandR cannot tell; nothing when no display is reached.
std::optional<ScreenMode> CurrentScreenMode();
// The name of the display's first XRandR provider.
std::optional<std::string> FirstProviderName();

}  // namespace veyrant::posix
