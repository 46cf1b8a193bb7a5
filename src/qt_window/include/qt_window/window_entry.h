// The window module's one entry, shared by the module and the program that
// loads it. Plain C types only: the two sides keep their own copies of
// everything else.
#pragma once

#include <cstddef>

extern "C" {

// Called when the toolkit cannot open a display. Prints the report
// instead and ends the process; it does not return.
using VeyrantNoDisplay = void (*)(const char* reason);

// A report the program built while the toolkit started.
struct VeyrantPreparedReport {
  const char* text;
  std::size_t textSize;
  const char* computerName;
  std::size_t computerNameSize;
};

// Waits for the prepared report: 1 with `report` filled (its bytes stay
// until the process ends), 0 when there is none whole; the window then
// builds its own.
using VeyrantTakeReport = int (*)(VeyrantPreparedReport* report);

// Runs the window until it closes; returns the exit code. `takeReport` may
// be null; `openFile`, when not null, is opened into the window once it is
// shown (veyrant FILE); `details` not 0: File > Details is checked from the
// start (veyrant --details), and the prepared report has the details.
using VeyrantWindowMain = int (*)(int argc, char** argv, VeyrantNoDisplay noDisplay,
                                  VeyrantTakeReport takeReport, const char* openFile, int details);
}

namespace veyrant {
inline constexpr const char* kWindowModuleFile = "veyrant-qt.so";
inline constexpr const char* kWindowEntry = "veyrant_window_main";
}  // namespace veyrant
