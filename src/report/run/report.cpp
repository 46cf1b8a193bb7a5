/*
 * Builds the report from the table of ReportSections: for each section the header, any leading
 * lines, then its collectors, each run through Collect under its own name.
 */
#include "report/run/report.h"

#include "report/rules/labels.h"
#include "report/rules/text_rules.h"
#include "report/run/sections.h"

namespace veyrant {

const std::string& BuildReport(Platform& os, ReportState& state) {
  Collector c{os, state, RunTrapped};
  state.ReportText.clear();
  for (const Section& section : ReportSections()) {
    if (section.blankLineBefore) c.Append(kCrLf);
    c.Append(labels::Header(section.name));
    c.Append(kCrLf);
    // Leading lines are optional; a null pointer means the collectors follow the header directly.
    if (section.leadingLines != nullptr) c.Append(section.leadingLines());
    for (const NamedCollector& collector : section.collectors)
      Collect(c, collector.name, [&] { collector.run(c); });
  }
  c.Append(kCrLf);
  return state.ReportText;
}

}  // namespace veyrant
