// The window module's one entry, shared by the module and the program that
// loads it. Plain C types only: the two sides keep their own copies of
// everything else.
#pragma once

extern "C" {

// Called when the toolkit cannot open a display. Prints the report
// instead and ends the process; it does not return.
using VeyrantNoDisplay = void (*)(const char* reason);

// Runs the window until it closes; returns the exit code.
using VeyrantWindowMain = int (*)(int argc, char** argv, VeyrantNoDisplay noDisplay);
}

namespace veyrant {
inline constexpr const char* kWindowModuleFile = "veyrant-qt.so";
inline constexpr const char* kWindowEntry = "veyrant_window_main";
}  // namespace veyrant
