#include "run/report.h"

#include "platform/platform.h"
#include "rules/labels.h"
#include "rules/text_rules.h"
#include "run/sections.h"

namespace veyrant {

namespace {

// Tells the platform where the run begins and ends, also when it ends early.
class RunScope {
public:
  explicit RunScope(Platform& os) : os_(os) { os_.ReportRunStarts(); }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  ~RunScope() { os_.ReportRunEnds(); }

private:
  Platform& os_;
};

}  // namespace

const std::string& BuildReport(Platform& os, ReportState& state) {
  const RunScope run(os);
  Collector c{os, state};
  state.ReportText.clear();
  for (const Section& section : ReportSections()) {
    if (section.blankLineBefore) c.Append(kCrLf);
    c.Append(labels::Header(section.name));
    c.Append(kCrLf);
    if (section.leadingLines != nullptr) c.Append(section.leadingLines());
    for (const NamedCollector& collector : section.collectors) c.Run(collector);
  }
  c.Append(kCrLf);
  return state.ReportText;
}

}  // namespace veyrant
