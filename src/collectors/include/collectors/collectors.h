// Every collector: appends its lines to the report and traps its own errors.
// Helpers without a trap (their errors end the calling collector) sit beside
// the collector that uses them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/collector.h"

namespace veyrant {

// [General]
void Get_DateTime(Collector& c);
void Get_ComputerName(Collector& c);
void Get_UserName(Collector& c);

// [System]
void Get_OperatingSystem(Collector& c);
void Get_LastBootState(Collector& c);

// [Directories]
void Get_SysDirectory(Collector& c);
void Get_SpecialFolder(Collector& c);
std::string Get_SpecialFolderPath(Collector& c, int32_t csidl);

// [Environment], [Region Locale]
void Get_Environment(Collector& c);
void Get_RegionLocale(Collector& c);
std::string Get_LocaleItem(Collector& c, int32_t lctype);

// [Resources], [CPU], [Memory]
void Get_FreeResources(Collector& c);
void Get_SystemInfo(Collector& c);
void Get_TotalMemory(Collector& c);

// [Drives]
void Get_DriveInfo(Collector& c);

// [Screen], [Sound]
void Get_Screen(Collector& c);
void Get_SoundDevice(Collector& c);

// [Ports]
void Get_Ports(Collector& c);
struct PortEntry {
  std::string Name;
  std::string Description;
  uint32_t Type = 0;
};
// The spooler's ports of a server ("" the local one), in its order.
std::vector<PortEntry> Get_PortList(Collector& c, std::string_view serverName);
std::string PtrToString(Collector& c, const char* address);

// [Network]
void Get_Networked(Collector& c);
void Get_IPAddress(Collector& c);
void Get_NetUserName(Collector& c);
std::string Get_HostIP(Collector& c);
std::string Get_HostName(Collector& c);

// [Printers]
void Get_Printers(Collector& c);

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
