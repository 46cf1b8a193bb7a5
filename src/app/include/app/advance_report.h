// The window's first report, built in a child forked before the toolkit
// starts, so that the report and the toolkit's start overlap. A process,
// not a thread: QApplication sets the locale while it starts, which would
// race a report thread's use of it, and a fork while the toolkit holds the
// loader's lock could leave a helper's dlopen waiting for ever.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "collectors/collector.h"
#include "platform/platform.h"

namespace veyrant {

// The report's slow sources end 2 s after its start whatever they do; the
// rest takes milliseconds. Three times that leaves room for a machine busy
// enough to slow everything, and a child that hangs anyway holds the window
// back no longer than this before the window builds its own.
inline constexpr std::chrono::seconds kAdvanceReportDeadline{6};

class AdvanceReport {
public:
  // Forks now; `build` runs in the child. Made while the process has one
  // thread.
  explicit AdvanceReport(const std::function<ReportState()>& build,
                         std::chrono::steady_clock::duration deadline = kAdvanceReportDeadline);

  // Waits for the report; nothing when the child could not start, died, or
  // sent nothing whole by the deadline. Ends the child: asked once.
  std::optional<ReportState> Take();

private:
  std::unique_ptr<ChildWork> child_;
};

}  // namespace veyrant
