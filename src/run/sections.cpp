#include "run/sections.h"

#include <stdexcept>

#include "collectors/collectors.h"
#include "rules/application.h"
#include "rules/labels.h"

namespace veyrant {

const std::vector<Section>& ReportSections() {
  using namespace labels;
  static const std::vector<Section> sections = {
      {kGeneral,
       false,
       ApplicationLine,
       {{"Get_DateTime", Get_DateTime},
        {"Get_ComputerName", Get_ComputerName},
        {"Get_UserName", Get_UserName}},
       {},
       {}},
      {"System",
       true,
       nullptr,
       {{"Get_OperatingSystem", Get_OperatingSystem}, {"Get_LastBootState", Get_LastBootState}},
       {},
       {}},
      {kDirectories,
       true,
       nullptr,
       {{"Get_SysDirectory", Get_SysDirectory}, {"Get_SpecialFolder", Get_SpecialFolder}},
       {},
       {}},
      {kEnvironment, true, nullptr, {{"Get_Environment", Get_Environment}}, {}, {}},
      {"Region Locale",
       false,
       nullptr,
       {{"Get_RegionLocale", Get_RegionLocale}},
       {},
       {kMonths, kDays}},
      {"Resources", true, nullptr, {{"Get_FreeResources", Get_FreeResources}}, {}, {}},
      {"CPU", true, nullptr, {{"Get_SystemInfo", Get_SystemInfo}}, {}, {}},
      {"Memory", true, nullptr, {{"Get_TotalMemory", Get_TotalMemory}}, {}, {}},
      {kDrives, true, nullptr, {{"Get_DriveInfo", Get_DriveInfo}}, {}, {kHardDisk}},
      {"Screen", true, nullptr, {{"Get_Screen", Get_Screen}}, {}, {}},
      {"Sound", true, nullptr, {{"Get_SoundDevice", Get_SoundDevice}}, {}, {}},
      {kPorts, true, nullptr, {{"Get_Ports", Get_Ports}}, {}, {}},
      {kNetwork,
       true,
       nullptr,
       {{"Get_Networked", Get_Networked}},
       {{"Get_IPAddress", Get_IPAddress}, {"Get_NetUserName", Get_NetUserName}},
       {}},
      {kPrinters, true, nullptr, {{"Get_Printers", Get_Printers}}, {}, {}},
  };
  return sections;
}

void RunTrapped(Collector& c, CollectorFn collector) {
  for (const Section& section : ReportSections()) {
    for (const auto* list : {&section.collectors, &section.nested}) {
      for (const NamedCollector& named : *list) {
        if (named.run != collector) continue;
        c.trap = RunTrapped;
        Collect(c, named.name, [&] { named.run(c); });
        return;
      }
    }
  }
  throw std::logic_error("a collector that is not in the section table");
}

}  // namespace veyrant
