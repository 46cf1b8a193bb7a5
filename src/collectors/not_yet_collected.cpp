// Sections whose collectors are still to come: they write nothing yet.
#include "collectors/collectors.h"

namespace veyrant {

void Get_OperatingSystem(Collector&) {}
void Get_LastBootState(Collector&) {}
void Get_SysDirectory(Collector&) {}
void Get_SpecialFolder(Collector&) {}
void Get_RegionLocale(Collector&) {}
void Get_FreeResources(Collector&) {}
void Get_SystemInfo(Collector&) {}
void Get_TotalMemory(Collector&) {}
void Get_DriveInfo(Collector&) {}
void Get_Screen(Collector&) {}
void Get_SoundDevice(Collector&) {}
void Get_Ports(Collector&) {}
void Get_Networked(Collector&) {}
void Get_Printers(Collector&) {}

}  // namespace veyrant
