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
       .changesByItself = {kDate, kTime},
       .typed = {{kDate, ValueKind::Date}, {kTime, ValueKind::Time}}},
      {.name = kSystem,
       .collectors = {Get_OperatingSystem, Get_LastBootState},
       .changesByItself = {kTimeSinceReboot},
       .typed = {{kTimeSinceReboot, ValueKind::Duration}}},
      {.name = kDirectories, .collectors = {Get_SysDirectory, Get_SpecialFolder}},
      {.name = kEnvironment,
       .collectors = {Get_Environment},
       // What a shell sets for each process it starts.
       .changesByItself = {"_", "PWD", "OLDPWD", "SHLVL"}},
      {.name = kRegionLocale,
       .blankLineBefore = false,
       .collectors = {Get_RegionLocale},
       .innerHeaders = {kMonths, kDays},
       .typed = {{kLanguageId, ValueKind::Number}}},
      {.name = "Resources",
       .collectors = {Get_FreeResources},
       .changesByItself = {"Free System Resources", "Free GDI Resources", "Free User Resources"},
       .typed = {{"Free System Resources", ValueKind::Percent},
                 {"Free GDI Resources", ValueKind::Percent},
                 {"Free User Resources", ValueKind::Percent}}},
      {.name = kCpu,
       .collectors = {Get_SystemInfo},
       .typed = {{"Processor type", ValueKind::Number},
                 {"Number of procesors", ValueKind::Number}}},
      {.name = "Memory",
       .collectors = {Get_TotalMemory},
       .changesByItself = {"Physical Memory Available", "Virtual Memory Available",
                           "Page File Available"},
       .typed = {{"Physical Memory Total", ValueKind::Megabytes},
                 {"Physical Memory Available", ValueKind::Megabytes},
                 {"Virtual Memory Total", ValueKind::Megabytes},
                 {"Virtual Memory Available", ValueKind::Megabytes},
                 {"Page File Total", ValueKind::Megabytes},
                 {"Page File Available", ValueKind::Megabytes}}},
      {.name = kDrives,
       .collectors = {Get_DriveInfo},
       .innerHeaders = {kHardDisk},
       .blockWords = {kDriveBlock},
       // Each drive's lines and the totals of [Hard Disk].
       .changesByItself = {"Used Space", "Free Space", "HDD Used Space", "HDD Free Space"},
       .typed = {{kFileSerialNumber, ValueKind::Number},
                 {"Total Space", ValueKind::Megabytes},
                 {"Used Space", ValueKind::Megabytes},
                 {"Free Space", ValueKind::Megabytes},
                 {"HDD Total Size", ValueKind::Megabytes},
                 {"HDD Used Space", ValueKind::Megabytes},
                 {"HDD Free Space", ValueKind::Megabytes}}},
      {.name = kScreen,
       .collectors = {Get_Screen},
       .typed = {{"Bits per pixel", ValueKind::Number}}},
      {.name = "Sound",
       .collectors = {Get_SoundDevice},
       .typed = {{"Sound Out Device", ValueKind::YesNo}, {"Sound In Device", ValueKind::YesNo}}},
      {.name = kPorts, .collectors = {Get_Ports}},
      {.name = kNetwork,
       .collectors = {Get_Networked},
       .nested = {Get_IPAddress, Get_NetUserName},
       .typed = {{"Network present", ValueKind::YesNo}}},
      {.name = kPrinters, .collectors = {Get_Printers}},
      {.name = kProcessor,
       .collectors = {Get_Processor},
       .details = true,
       .typed = {{kPackages, ValueKind::Number},
                 {kCores, ValueKind::Number},
                 {kLogicalProcessors, ValueKind::Number},
                 {kBaseClock, ValueKind::Quantity},
                 {kMaximumClock, ValueKind::Quantity},
                 {"L1 Data Cache", ValueKind::Cache},
                 {"L1 Instruction Cache", ValueKind::Cache},
                 {"L2 Cache", ValueKind::Cache},
                 {"L3 Cache", ValueKind::Cache},
                 {"L4 Cache", ValueKind::Cache}}},
      {.name = kGraphics,
       .collectors = {Get_Graphics},
       .details = true,
       .blockWords = {kAdapterBlock, kOutputBlock},
       .typed = {{kVideoMemory, ValueKind::Size},
                 {kRefreshRate, ValueKind::Quantity},
                 {kScale, ValueKind::Percent}}},
      {.name = kDisks,
       .collectors = {Get_Disks},
       .details = true,
       .blockWords = {kDiskBlock},
       .typed = {{kSize, ValueKind::Size}}},
      {.name = kBattery,
       .collectors = {Get_Battery},
       .details = true,
       .blockWords = {kBatteryBlock},
       .changesByItself = {kCharge, kState, kFullCapacity, kHealth, kPowerAdapter},
       .typed = {{kCharge, ValueKind::Percent},
                 {kFullCapacity, ValueKind::Quantity},
                 {kDesignCapacity, ValueKind::Quantity},
                 {kHealth, ValueKind::Percent}}},
      {.name = kMachine,
       .collectors = {Get_Machine},
       .details = true,
       .typed = {{kSecureBoot, ValueKind::YesNo}}},
      {.name = kSession, .collectors = {Get_Session}, .details = true},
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

ValueKind KindOfValue(std::string_view section, std::string_view label) {
  for (const Section& row : ReportSections()) {
    if (row.name != section) continue;
    for (const TypedLabel& typed : row.typed)
      if (typed.label == label) return typed.kind;
  }
  return ValueKind::Text;
}

const Section* FindSection(std::string_view name) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (const Section& row : ReportSections())
    if (std::ranges::equal(row.name, name, {}, lower, lower)) return &row;
  return nullptr;
}

}  // namespace veyrant
