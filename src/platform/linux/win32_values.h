// The Win32 numbers the seam's callers pass and expect, as this backend
// answers them.
#pragma once

#include <cstdint>

namespace veyrant::lx {

// GetSystemMetrics
inline constexpr int32_t SM_NETWORK = 63;
inline constexpr int32_t SM_CLEANBOOT = 67;

// SHGetSpecialFolderLocation
inline constexpr int32_t CSIDL_PROGRAMS = 2;
inline constexpr int32_t CSIDL_PERSONAL = 5;
inline constexpr int32_t CSIDL_FAVORITES = 6;
inline constexpr int32_t CSIDL_STARTUP = 7;
inline constexpr int32_t CSIDL_RECENT = 8;
inline constexpr int32_t CSIDL_SENDTO = 9;
inline constexpr int32_t CSIDL_STARTMENU = 11;
inline constexpr int32_t CSIDL_DESKTOPDIRECTORY = 16;
inline constexpr int32_t CSIDL_FONTS = 20;
inline constexpr int32_t CSIDL_TEMPLATES = 21;
inline constexpr int32_t CSIDL_APPDATA = 26;
inline constexpr int32_t CSIDL_PROGRAM_FILES = 38;
inline constexpr int32_t CSIDL_PROFILE = 40;
inline constexpr int32_t CSIDL_PROGRAM_FILES_COMMON = 43;

// GetLocaleInfoA
inline constexpr int32_t LOCALE_SNATIVELANGNAME = 4;
inline constexpr int32_t LOCALE_SNATIVECTRYNAME = 8;
inline constexpr int32_t LOCALE_SDECIMAL = 14;
inline constexpr int32_t LOCALE_STHOUSAND = 15;
inline constexpr int32_t LOCALE_SCURRENCY = 20;
inline constexpr int32_t LOCALE_SSHORTDATE = 31;
inline constexpr int32_t LOCALE_SDAYNAME1 = 42;        // Monday
inline constexpr int32_t LOCALE_SABBREVDAYNAME1 = 49;  // Monday
inline constexpr int32_t LOCALE_SMONTHNAME1 = 56;
inline constexpr int32_t LOCALE_SABBREVMONTHNAME1 = 68;
inline constexpr int32_t LOCALE_SPOSITIVESIGN = 80;
inline constexpr int32_t LOCALE_SNEGATIVESIGN = 81;
inline constexpr int32_t LOCALE_SENGLANGUAGE = 4097;
inline constexpr int32_t LOCALE_SENGCOUNTRY = 4098;
inline constexpr int32_t LOCALE_STIMEFORMAT = 4099;
// The language of the invariant locale, which "C" and "POSIX" stand for.
inline constexpr uint16_t LANG_INVARIANT = 0x007F;

// FileSystemObject drive types
inline constexpr int32_t kDriveUnknown = 0;
inline constexpr int32_t kDriveRemovable = 1;
inline constexpr int32_t kDriveFixed = 2;
inline constexpr int32_t kDriveNetwork = 3;
inline constexpr int32_t kDriveCdRom = 4;
inline constexpr int32_t kDriveRamDisk = 5;

// EnumDisplaySettingsA, EnumDisplayDevicesA
inline constexpr uint32_t ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;
inline constexpr uint32_t DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x1;
inline constexpr uint32_t DISPLAY_DEVICE_PRIMARY_DEVICE = 0x4;

// EnumPortsA
inline constexpr uint32_t PORT_TYPE_WRITE = 1;
inline constexpr uint32_t PORT_TYPE_NET_ATTACHED = 8;

// WNetGetUserA
inline constexpr int32_t NO_ERROR = 0;
inline constexpr int32_t ERROR_MORE_DATA = 234;

// SYSTEM_INFO.dwProcessorType
inline constexpr int32_t PROCESSOR_INTEL_386 = 386;
inline constexpr int32_t PROCESSOR_INTEL_486 = 486;
inline constexpr int32_t PROCESSOR_INTEL_PENTIUM = 586;
inline constexpr int32_t PROCESSOR_INTEL_IA64 = 2200;
inline constexpr int32_t PROCESSOR_AMD_X8664 = 8664;
inline constexpr int32_t PROCESSOR_MIPS_R4000 = 4000;
inline constexpr int32_t PROCESSOR_ALPHA_21064 = 21064;
inline constexpr int32_t PROCESSOR_PPC_601 = 601;

}  // namespace veyrant::lx
