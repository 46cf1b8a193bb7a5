#include "app/advance_report.h"

#include <utility>

#include "platform/linux/run_sources.h"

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
    : helper_([&build](int fd) { posix::WriteAll(fd, EncodeReportState(build())); }, deadline) {}

std::optional<ReportState> AdvanceReport::Take() {
  const auto& answer = helper_.Answer();
  if (!answer) return std::nullopt;
  return DecodeReportState(*answer);
}

}  // namespace veyrant
