// The section table: the one list of the report's sections, in their order,
// each with the collectors that fill it under the names their error lines
// show. The run, the fuzzer's rules and the benchmark all read it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "collectors/collector.h"

namespace veyrant {

struct NamedCollector {
  std::string_view name;  // "Get_...", shown as "Error Get_..."
  CollectorFn run;
};

struct Section {
  std::string_view name;  // the header without its brackets
  // "[Region Locale]" gets its blank line from the environment list.
  bool blankLineBefore;
  // Lines the run writes itself after the header, without a trap.
  std::string (*leadingLines)();
  // Called by the run, in this order.
  std::vector<NamedCollector> collectors;
  // Called by a collector of the section (Collector::Run) inside its own
  // lines, each behind its own trap: their error lines come before the
  // caller's last lines.
  std::vector<NamedCollector> nested;
  // Headers a collector writes inside the section.
  std::vector<std::string_view> innerHeaders;
};

const std::vector<Section>& ReportSections();

// Runs one collector of the table behind the error trap, under its name.
void RunTrapped(Collector& c, CollectorFn collector);

}  // namespace veyrant
