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
  return BuildReport(os, state, InPlainReport);
}

const std::string& BuildReport(Platform& os, ReportState& state,
                               const std::function<bool(const Section&)>& chosen) {
  const RunScope run(os);
  Collector c{os, state};
  state.ReportText.clear();
  const std::vector<Section>& sections = ReportSections();
  std::size_t previous = sections.size();  // the last section written
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Section& section = sections[i];
    if (!chosen(section)) continue;
    // A section whose empty line comes from the one before it needs its own
    // when that one was left out; the first has none.
    const bool after = previous < sections.size();
    if (after && (section.blankLineBefore || previous + 1 != i)) c.Append(kCrLf);
    previous = i;
    c.Append(labels::Header(section.name));
    c.Append(kCrLf);
    if (section.leadingLines != nullptr) c.Append(section.leadingLines());
    for (const NamedCollector& collector : section.collectors) c.Run(collector);
  }
  c.Append(kCrLf);
  return state.ReportText;
}

}  // namespace veyrant
