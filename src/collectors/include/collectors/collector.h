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

// A collector under the name its error line shows ("Error Get_...").
struct NamedCollector {
  std::string_view name;
  CollectorFn run;

  // Without a trap: its errors reach the caller.
  void operator()(Collector& c) const { run(c); }
};

// What a collector works on.
struct Collector {
  Platform& os;
  ReportState& state;

  void Append(std::string_view text) { state.ReportText.append(text); }
  // Line(label, value) appended where it goes, for the long lists.
  void AppendLine(std::string_view label, std::string_view value);
  // The details' lines: "Label = value", TAB-indented inside an item's block,
  // and none at all for a value the system does not tell (empty).
  void AppendFact(std::string_view label, std::string_view value);
  void AppendItemFact(std::string_view label, std::string_view value);
  // An item's block opens with "Word name:", as "Drive C:" does.
  void AppendItem(std::string_view word, std::string_view name);
  // Runs a collector behind the error trap, under its name: the run does so
  // for every collector of a section, and a collector for those it runs
  // inside its own lines ([Network]).
  void Run(const NamedCollector& collector);
};

// The collector error trap: runs body; on any exception appends
// "Error <name>" and CR LF after whatever body already appended.
void Collect(Collector& c, std::string_view name, const std::function<void()>& body);

}  // namespace veyrant
