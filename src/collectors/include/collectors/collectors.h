// Every collector, under the name its error line shows: appends its lines to
// the report; the run puts it behind the error trap. Helpers without a trap
// (their errors end the calling collector) sit beside the collector that uses
// them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/collector.h"

namespace veyrant {

// [General]
extern const NamedCollector Get_DateTime;
extern const NamedCollector Get_ComputerName;
extern const NamedCollector Get_UserName;

// [System]
extern const NamedCollector Get_OperatingSystem;
extern const NamedCollector Get_LastBootState;

// [Directories]
extern const NamedCollector Get_SysDirectory;
extern const NamedCollector Get_SpecialFolder;
std::string Get_SpecialFolderPath(Collector& c, int32_t csidl);

// [Environment], [Region Locale]
extern const NamedCollector Get_Environment;
extern const NamedCollector Get_RegionLocale;
std::string Get_LocaleItem(Collector& c, int32_t lctype);

// [Resources], [CPU], [Memory]
extern const NamedCollector Get_FreeResources;
extern const NamedCollector Get_SystemInfo;
extern const NamedCollector Get_TotalMemory;

// [Drives]
extern const NamedCollector Get_DriveInfo;

// [Screen], [Sound]
extern const NamedCollector Get_Screen;
extern const NamedCollector Get_SoundDevice;

// [Ports]
extern const NamedCollector Get_Ports;
struct PortEntry {
  std::string Name;
  std::string Description;
  uint32_t Type = 0;
};
// The spooler's ports of a server ("" the local one), in its order.
std::vector<PortEntry> Get_PortList(Collector& c, std::string_view serverName);
std::string PtrToString(Collector& c, const char* address);

// [Network]; Get_Networked runs the two after it inside its own lines.
extern const NamedCollector Get_Networked;
extern const NamedCollector Get_IPAddress;
extern const NamedCollector Get_NetUserName;
std::string Get_HostIP(Collector& c);
std::string Get_HostName(Collector& c);

// [Printers]
extern const NamedCollector Get_Printers;

// The details: [Processor], [Graphics], [Disks], [Battery], [Machine],
// [Session].
extern const NamedCollector Get_Processor;
extern const NamedCollector Get_Graphics;
extern const NamedCollector Get_Disks;
extern const NamedCollector Get_Battery;
extern const NamedCollector Get_Machine;
extern const NamedCollector Get_Session;

// Runs body, then release, also when body raises: what a call took is given
// back on every path. An error of release itself still reaches the trap.
template <typename Body, typename Release>
auto ThenRelease(Body body, Release release) -> decltype(body()) {
  decltype(body()) result;
  try {
    result = body();
  } catch (...) {
    release();
    throw;
  }
  release();
  return result;
}

}  // namespace veyrant
