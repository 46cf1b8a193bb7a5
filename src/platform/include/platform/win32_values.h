// The Win32 numbers that cross the seam: what the collectors pass and what
// every backend must understand in its answers. Named kSomething, never as
// the SDK spells them, so this header can stand beside <windows.h>.
#pragma once

#include <cstdint>

namespace veyrant {

// GetSystemMetrics
inline constexpr int32_t kSmNetwork = 63;
inline constexpr int32_t kSmCleanBoot = 67;
inline constexpr int32_t kSmServerR2 = 89;

// OSVERSIONINFOA.dwPlatformId
inline constexpr int32_t kVerPlatformWin32Windows = 1;

// OSVERSIONINFOEXA.wProductType; any other type is a server's.
inline constexpr uint8_t kVerNtWorkstation = 1;

// SYSTEM_INFO.dwProcessorType
inline constexpr int32_t kProcessorIntel386 = 386;
inline constexpr int32_t kProcessorIntel486 = 486;
inline constexpr int32_t kProcessorIntelPentium = 586;
inline constexpr int32_t kProcessorIntelIa64 = 2200;
inline constexpr int32_t kProcessorAmdX8664 = 8664;
inline constexpr int32_t kProcessorMipsR4000 = 4000;
inline constexpr int32_t kProcessorAlpha21064 = 21064;
inline constexpr int32_t kProcessorPpc601 = 601;

// SHGetSpecialFolderLocation
inline constexpr int32_t kCsidlPrograms = 2;
inline constexpr int32_t kCsidlPersonal = 5;
inline constexpr int32_t kCsidlFavorites = 6;
inline constexpr int32_t kCsidlStartup = 7;
inline constexpr int32_t kCsidlRecent = 8;
inline constexpr int32_t kCsidlSendTo = 9;
inline constexpr int32_t kCsidlStartMenu = 11;
inline constexpr int32_t kCsidlDesktopDirectory = 16;
inline constexpr int32_t kCsidlFonts = 20;
inline constexpr int32_t kCsidlTemplates = 21;
inline constexpr int32_t kCsidlAppData = 26;
inline constexpr int32_t kCsidlProgramFiles = 38;
inline constexpr int32_t kCsidlProfile = 40;
inline constexpr int32_t kCsidlProgramFilesCommon = 43;

// GetSystemDefaultLangID: the invariant locale, which "C" and "POSIX" stand for
inline constexpr uint16_t kLangInvariant = 0x007F;

// GetLocaleInfoA
inline constexpr uint32_t kLocaleUserDefault = 1024;
inline constexpr int32_t kLocaleSNativeLangName = 4;
inline constexpr int32_t kLocaleSNativeCtryName = 8;
inline constexpr int32_t kLocaleSDecimal = 14;
inline constexpr int32_t kLocaleSThousand = 15;
inline constexpr int32_t kLocaleSCurrency = 20;
inline constexpr int32_t kLocaleSShortDate = 31;
inline constexpr int32_t kLocaleSDayName1 = 42;        // Monday
inline constexpr int32_t kLocaleSAbbrevDayName1 = 49;  // Monday
inline constexpr int32_t kLocaleSMonthName1 = 56;
inline constexpr int32_t kLocaleSAbbrevMonthName1 = 68;
inline constexpr int32_t kLocaleSPositiveSign = 80;
inline constexpr int32_t kLocaleSNegativeSign = 81;
inline constexpr int32_t kLocaleSEngLanguage = 4097;
inline constexpr int32_t kLocaleSEngCountry = 4098;
inline constexpr int32_t kLocaleSTimeFormat = 4099;

// Drive.DriveType
inline constexpr int32_t kDriveUnknown = 0;
inline constexpr int32_t kDriveRemovable = 1;
inline constexpr int32_t kDriveFixed = 2;
inline constexpr int32_t kDriveNetwork = 3;
inline constexpr int32_t kDriveCdRom = 4;
inline constexpr int32_t kDriveRamDisk = 5;

// DISPLAY_DEVICE.StateFlags
inline constexpr uint32_t kDisplayDeviceAttachedToDesktop = 0x1;
inline constexpr uint32_t kDisplayDevicePrimaryDevice = 0x4;

// EnumDisplaySettingsA
inline constexpr uint32_t kEnumCurrentSettings = 0xFFFFFFFF;

// WNetGetUserA
inline constexpr int32_t kNoError = 0;
inline constexpr int32_t kErrorMoreData = 234;

// PORT_INFO_2.fPortType, bits a port may combine
inline constexpr uint32_t kPortTypeWrite = 0x1;
inline constexpr uint32_t kPortTypeRead = 0x2;
inline constexpr uint32_t kPortTypeRedirected = 0x4;
inline constexpr uint32_t kPortTypeNetAttached = 0x8;

}  // namespace veyrant
