/*
 * Builds a report in child work begun by the constructor; Take turns the strings it returns into a
 * ReportState, once, as child_ is then reset.
 */
#include "app/advance_report.h"

#include <utility>

namespace veyrant {

AdvanceReport::AdvanceReport(const std::function<ReportState()>& build,
                             std::chrono::steady_clock::duration deadline)
    : child_(StartChildWork(
          [&build] {
            ReportState state = build();
            // Take reads these by position: report text first, computer name second.
            return std::vector<std::string>{std::move(state.ReportText),
                                            std::move(state.LastComputerName)};
          },
          deadline)) {}

std::optional<ReportState> AdvanceReport::Take() {
  if (!child_) return std::nullopt;
  auto texts = child_->Take();
  child_.reset();  // the toolkit is connected by now
  if (!texts || texts->size() != 2) return std::nullopt;
  return ReportState{std::move((*texts)[0]), std::move((*texts)[1])};
}

}  // namespace veyrant
