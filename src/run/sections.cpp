#include "run/sections.h"

#include <algorithm>

#include "collectors/collectors.h"
#include "rules/application.h"
#include "rules/labels.h"

namespace veyrant {

// A name or label that a reader looks for is a constant of labels.h; one that
// only this table names is written here alone.
const std::vector<Section>& ReportSections() {
  using namespace labels;
  static const std::vector<Section> sections = {
      {.name = kGeneral,
       .blankLineBefore = false,
       .leadingLines = ApplicationLine,
       .collectors = {Get_DateTime, Get_ComputerName, Get_UserName},
       .changesByItself = {kDate, kTime}},
      {.name = kSystem,
       .collectors = {Get_OperatingSystem, Get_LastBootState},
       .changesByItself = {kTimeSinceReboot}},
      {.name = kDirectories, .collectors = {Get_SysDirectory, Get_SpecialFolder}},
      {.name = kEnvironment,
       .collectors = {Get_Environment},
       // What a shell sets for each process it starts.
       .changesByItself = {"_", "PWD", "OLDPWD", "SHLVL"}},
      {.name = kRegionLocale,
       .blankLineBefore = false,
       .collectors = {Get_RegionLocale},
       .innerHeaders = {kMonths, kDays}},
      {.name = "Resources",
       .collectors = {Get_FreeResources},
       .changesByItself = {"Free System Resources", "Free GDI Resources", "Free User Resources"}},
      {.name = kCpu, .collectors = {Get_SystemInfo}},
      {.name = "Memory",
       .collectors = {Get_TotalMemory},
       .changesByItself = {"Physical Memory Available", "Virtual Memory Available",
                           "Page File Available"}},
      {.name = kDrives,
       .collectors = {Get_DriveInfo},
       .innerHeaders = {kHardDisk},
       // Each drive's lines and the totals of [Hard Disk].
       .changesByItself = {"Used Space", "Free Space", "HDD Used Space", "HDD Free Space"}},
      {.name = kScreen, .collectors = {Get_Screen}},
      {.name = "Sound", .collectors = {Get_SoundDevice}},
      {.name = kPorts, .collectors = {Get_Ports}},
      {.name = kNetwork, .collectors = {Get_Networked}, .nested = {Get_IPAddress, Get_NetUserName}},
      {.name = kPrinters, .collectors = {Get_Printers}},
  };
  return sections;
}

bool IsInnerHeader(std::string_view name) {
  return std::ranges::any_of(ReportSections(), [&](const Section& section) {
    return std::ranges::find(section.innerHeaders, name) != section.innerHeaders.end();
  });
}

bool ChangesByItself(std::string_view section, std::string_view label) {
  for (const Section& row : ReportSections())
    if (row.name == section)
      return std::ranges::find(row.changesByItself, label) != row.changesByItself.end();
  return false;
}

}  // namespace veyrant
