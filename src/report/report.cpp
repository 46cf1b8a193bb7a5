/*
 * Builds the whole report as one text by running the collectors in a fixed order. BuildReport
 * writes the [General] part itself, then walks the table from Sections, writing each header and
 * calling its collectors with one shared Collector. Collect runs a body and turns an exception
 * from it into an error line.
 */
#include "report/report.h"

#include "collectors/collectors.h"
#include "report/application.h"
#include "report/text_rules.h"

namespace veyrant {

// Nothing is rolled back: what the body appended before it threw stays in the report, and the
// error text follows directly after it.
void Collect(Collector& c, std::string_view name, const std::function<void()>& body) {
  try {
    body();
  } catch (...) {  // every run-time error ends the collector, never the report
    c.Append("Error ");
    c.Append(name);
    c.Append(kCrLf);
  }
}

namespace {

using CollectorFn = void (*)(Collector&);

struct Section {
  std::string_view header;
  bool blankLineBefore;  // "[Region Locale]" gets its blank line from the environment list
  std::vector<CollectorFn> collectors;
};

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid. Its order is the order of the report.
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

}  // namespace

std::string VersionNumber() {
  return PlainDecimal(kApplication.major) + "." + PlainDecimal(kApplication.minor) + "." +
         PlainDecimal(kApplication.revision);
}

std::string ApplicationLine() {
  return Line("Application = ", std::string(kApplication.title) + ", Version " + VersionNumber());
}

const std::string& BuildReport(Platform& os, ReportState& state) {
  Collector c{os, state};
  // The text lives in state, so the reference returned below shows the new text once another
  // report is built with the same state.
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
