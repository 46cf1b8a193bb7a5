// What every collector works on: the platform it asks and the report state it
// appends to, and the error trap the run puts each collector behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veyrant {

class Platform;

// What lives as long as the main window (or one headless run).
struct ReportState {
  std::string ReportText;
  std::string LastComputerName;
};

struct Collector;
using CollectorFn = void (*)(Collector&);

// What a collector works on.
struct Collector {
  Platform& os;
  ReportState& state;
  // Runs a collector behind the error trap under its name; the run sets it.
  void (*trap)(Collector&, CollectorFn) = nullptr;

  void Append(std::string_view text) { state.ReportText.append(text); }
  // Line(label, value) appended where it goes, for the long lists.
  void AppendLine(std::string_view label, std::string_view value);
  // For a collector that runs others inside its own lines ([Network]): each
  // behind its own trap.
  void Run(CollectorFn collector) {
    if (trap != nullptr) {
      trap(*this, collector);
    } else {
      collector(*this);
    }
  }
};

// The collector error trap: runs body; on any exception appends
// "Error <name>" and CR LF after whatever body already appended.
void Collect(Collector& c, std::string_view name, const std::function<void()>& body);

}  // namespace veyrant
