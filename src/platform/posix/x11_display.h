// The X display: whether it is reached without a name lookup, its current
// mode and its first XRandR provider, on this host or another; for the
// details its connected outputs, the desktop's scale and the window
// manager. xcb and its XRandR binding are opened when first asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/details.h"

namespace veyrant::posix {

// True when DISPLAY names a server reached without a name lookup.
bool DisplayIsLocal(std::string_view display);
// True when DISPLAY has the form host:N (a host that may need a lookup).
bool DisplayNamesAHost(std::string_view display);

struct ScreenMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;
};
struct DisplayFacts {
  // The mode of the primary output (else the first one lit), or the whole
  // screen when XRandR cannot tell; nothing when no display is reached.
  std::optional<ScreenMode> mode;
  // The name of the display's first XRandR provider.
  std::optional<std::string> provider;
  // The details. Whether the X server answered, and whether the Wayland
  // compositor did (set by the run's display helper).
  bool xAnswered = false;
  bool compositorAnswered = false;
  // The connected outputs of the screen DISPLAY names (or, where the
  // compositor answered, its outputs).
  std::vector<DisplayOutputFacts> outputs;
  // The _NET_WM_NAME of the EWMH check window; empty without a window
  // manager that tells it.
  std::string windowManager;
};
// Both over one connection: each connection a server sees as its only
// client ends in a reset that the next one waits for. A process that ends
// right after leaves the connection to its exit (`leaveOpen`): a server
// that starts over when its last client goes takes the core the closing
// process runs on for milliseconds.
// Nothing when DISPLAY names another host that cannot be reached: that is
// no answer, where a local display that is not there is no display.
std::optional<DisplayFacts> ReadDisplay(bool leaveOpen = false);
// The scale of the desktop as the resource manager's Xft.dpi tells it
// (96 dpi is 100 %); nothing when it tells none.
std::optional<uint32_t> XftScalePercent(std::string_view resources);

// A connection to the default display (a local X one) that stays open until
// the process ends: while it is held, a server whose other clients all
// leave does not start over.
void HoldDisplayOpen();

}  // namespace veyrant::posix
