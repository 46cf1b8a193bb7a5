#include "report/run/report.h"

#include "collectors/collectors.h"
#include "platform/platform.h"
#include "report/rules/application.h"
#include "report/rules/text_rules.h"

namespace veyrant {

namespace {

using CollectorFn = void (*)(Collector&);

struct Section {
  std::string_view header;
  bool blankLineBefore;  // "[Region Locale]" gets its blank line from the environment list
  std::vector<CollectorFn> collectors;
};

const std::vector<Section>& Sections() {
  static const std::vector<Section> sections = {
      {"[System]", true, {Get_OperatingSystem, Get_LastBootState}},
      {"[Directories]", true, {Get_SysDirectory, Get_SpecialFolder}},
      {"[Environment]", true, {Get_Environment}},
      {"[Region Locale]", false, {Get_RegionLocale}},
      {"[Resources]", true, {Get_FreeResources}},
      {"[CPU]", true, {Get_SystemInfo}},
      {"[Memory]", true, {Get_TotalMemory}},
      {"[Drives]", true, {Get_DriveInfo}},
      {"[Screen]", true, {Get_Screen}},
      {"[Sound]", true, {Get_SoundDevice}},
      {"[Ports]", true, {Get_Ports}},
      {"[Network]", true, {Get_Networked}},
      {"[Printers]", true, {Get_Printers}},
  };
  return sections;
}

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
  c.Append("[General]");
  c.Append(kCrLf);
  c.Append(ApplicationLine());
  Get_DateTime(c);
  Get_ComputerName(c);
  Get_UserName(c);
  for (const Section& section : Sections()) {
    if (section.blankLineBefore) c.Append(kCrLf);
    c.Append(section.header);
    c.Append(kCrLf);
    for (CollectorFn collector : section.collectors) collector(c);
  }
  c.Append(kCrLf);
  return state.ReportText;
}

}  // namespace veyrant
