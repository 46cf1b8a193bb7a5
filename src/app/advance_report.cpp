#include "app/advance_report.h"

#include <utility>

#include "platform/linux/run_sources.h"
#include "platform/posix/x11_display.h"

namespace veyrant {

std::string EncodeReportState(const ReportState& state) {
  std::string wire;
  lx::PutField(wire, state.ReportText);
  lx::PutField(wire, state.LastComputerName);
  return wire;
}

std::optional<ReportState> DecodeReportState(std::string_view wire) {
  auto text = lx::TakeField(wire);
  auto name = lx::TakeField(wire);
  if (!text || !name || !wire.empty()) return std::nullopt;
  return ReportState{std::move(*text), std::move(*name)};
}

AdvanceReport::AdvanceReport(const std::function<ReportState()>& build,
                             std::chrono::steady_clock::duration deadline)
    : helper_(std::make_unique<posix::HelperProcess>(
          [&build](int fd) {
            // A server that starts over when its last client goes would
            // otherwise do so as the report's display helper leaves, and the
            // toolkit's connection a moment later would wait some 50 ms for
            // it. The child holds a connection until the window has its own.
            posix::HoldDisplayOpen();
            posix::WriteAll(fd, EncodeReportState(build()));
          },
          deadline, posix::HelperProcess::Afterwards::kWaitsToBeEnded)) {}

std::optional<ReportState> AdvanceReport::Take() {
  if (!helper_) return std::nullopt;
  const auto& answer = helper_->Answer();
  std::optional<ReportState> state;
  if (answer) state = DecodeReportState(*answer);
  helper_.reset();  // the toolkit is connected by now
  return state;
}

}  // namespace veyrant
