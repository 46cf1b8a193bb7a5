// The Wayland compositor's outputs: their current modes (wl_output) and
// where each lies on the desktop (xdg-output). libwayland-client is opened
// only when a session names a compositor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "posix/x11_display.h"

namespace veyrant::posix {

struct WaylandOutput {
  int32_t x = 0;  // position on the desktop: xdg-output's, else wl_output's
  int32_t y = 0;
  int32_t modeWidth = 0;  // the current mode, in the panel's own orientation
  int32_t modeHeight = 0;
  int32_t transform = 0;     // WL_OUTPUT_TRANSFORM_*
  int32_t logicalWidth = 0;  // xdg-output's size on the desktop, 0 when not told
  int32_t logicalHeight = 0;
  // For the details: the current mode's refresh in millihertz and the
  // output's scale (0 when not told), and what names it.
  int32_t refreshMillihertz = 0;
  int32_t scale = 0;
  std::string name;  // wl_output's (version 4), else xdg-output's
  std::string description;
  std::string makeAndModel;  // of wl_output's geometry
};

struct OutputSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The output Windows would call primary, the one at the desktop's origin,
// else the first the compositor announced: its current mode as it is shown
// (turned by a quarter turn where the output is), else its size on the desktop.
std::optional<OutputSize> PrimaryOutputSize(const std::vector<WaylandOutput>& outputs);

// Wayland tells no depth: every compositor takes frame buffers of 8 bits
// per colour (XRGB8888), the depth X reports for the same screens.
inline constexpr uint32_t kWaylandBitsPerPixel = 24;

// True when the session names a compositor (WAYLAND_DISPLAY or WAYLAND_SOCKET).
bool WaylandSessionNamed();

// The mode of the compositor's primary output; nothing when no compositor
// is named or reached, or it tells no size.
std::optional<ScreenMode> CompositorScreenMode();
// The same of outputs read already.
std::optional<ScreenMode> ScreenModeOf(const std::vector<WaylandOutput>& outputs);

// An output as the details show it: its name (else its description, else
// its make and model), its mode as it stands, refresh and scale.
DisplayOutputFacts OutputFactsOf(const WaylandOutput& output);

// The outputs of the compositor WAYLAND_DISPLAY (or WAYLAND_SOCKET) names,
// in the order it announced them; nothing when no session names one or it
// cannot be reached.
std::optional<std::vector<WaylandOutput>> CompositorOutputs();

}  // namespace veyrant::posix
