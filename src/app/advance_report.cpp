#include "app/advance_report.h"

#include <sched.h>

#include <cstddef>
#include <utility>

#include "platform/linux/run_sources.h"

namespace veyrant {

namespace {

// A forked child starts on its parent's processor, and until the scheduler
// moves one of them the two take turns on it: measured, the window's start
// then lost about 4 ms while the toolkit loaded. The child leaves that
// processor at once, when there is another it may use.
void LeaveProcessor(int cpu) {
  cpu_set_t allowed;
  if (cpu < 0 || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  CPU_CLR(static_cast<std::size_t>(cpu), &allowed);
  if (CPU_COUNT(&allowed) > 0) ::sched_setaffinity(0, sizeof allowed, &allowed);
}

}  // namespace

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
    : helper_(
          [&build, parentCpu = ::sched_getcpu()](int fd) {
            LeaveProcessor(parentCpu);
            posix::WriteAll(fd, EncodeReportState(build()));
          },
          deadline) {}

std::optional<ReportState> AdvanceReport::Take() {
  const auto& answer = helper_.Answer();
  if (!answer) return std::nullopt;
  return DecodeReportState(*answer);
}

}  // namespace veyrant
