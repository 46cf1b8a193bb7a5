// Starting the window: only when a display may be there, and only by
// loading the window module, so that the report alone loads no toolkit.
#pragma once

#include <optional>
#include <string>

#include "qt_window/window_entry.h"

namespace veyrant {

// DISPLAY or WAYLAND_DISPLAY names a display.
bool DisplayNamed();

class AdvanceReport;

// Loads veyrant-qt.so from this program's folder, else from the installed
// library folder, and runs its window, which shows `advance`'s report when
// it comes whole (may be null), and then openFile unless it is empty; with
// details, File > Details checked, `advance` built with the details too.
// Nothing, and why in `error`, when the module cannot be loaded.
std::optional<int> RunWindowModule(int argc, char** argv, VeyrantNoDisplay noDisplay,
                                   AdvanceReport* advance, const std::string& openFile,
                                   bool details, std::string& error);

}  // namespace veyrant
