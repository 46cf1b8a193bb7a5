// The names of the report's sections and the labels that the tools reading
// finished reports look for: written by the collectors and the run, matched
// by parsing, redaction and compare, from these constants alone.
#pragma once

#include <string>
#include <string_view>

namespace veyrant::labels {

// The sections that readers look into (the section table holds them all) and
// the headers inside two sections.
inline constexpr std::string_view kGeneral = "General";
inline constexpr std::string_view kDirectories = "Directories";
inline constexpr std::string_view kEnvironment = "Environment";
inline constexpr std::string_view kDrives = "Drives";
inline constexpr std::string_view kPorts = "Ports";
inline constexpr std::string_view kNetwork = "Network";
inline constexpr std::string_view kPrinters = "Printers";
inline constexpr std::string_view kMonths = "Months";
inline constexpr std::string_view kDays = "Days";
inline constexpr std::string_view kHardDisk = "Hard Disk";
inline constexpr std::string_view kSystem = "System";
inline constexpr std::string_view kRegionLocale = "Region Locale";
inline constexpr std::string_view kCpu = "CPU";
inline constexpr std::string_view kScreen = "Screen";
// The details, after [Printers] when asked for.
inline constexpr std::string_view kProcessor = "Processor";
inline constexpr std::string_view kGraphics = "Graphics";
inline constexpr std::string_view kDisks = "Disks";
inline constexpr std::string_view kBattery = "Battery";
inline constexpr std::string_view kMachine = "Machine";
inline constexpr std::string_view kSession = "Session";
// The words that open an item's block in a section ("Drive C:", "Disk
// /dev/sda:"): the item's name follows, and its lines are indented.
inline constexpr std::string_view kDriveBlock = "Drive";
inline constexpr std::string_view kAdapterBlock = "Adapter";
inline constexpr std::string_view kOutputBlock = "Output";
inline constexpr std::string_view kDiskBlock = "Disk";
inline constexpr std::string_view kBatteryBlock = "Battery";

// Labels of value lines.
inline constexpr std::string_view kDate = "Date";
inline constexpr std::string_view kTime = "Time";
inline constexpr std::string_view kComputerName = "Computer Name";
inline constexpr std::string_view kUserName = "User Name";
inline constexpr std::string_view kTimeSinceReboot = "Time since reboot";
inline constexpr std::string_view kUserProfileDirectory = "User PROFILE Directory";
inline constexpr std::string_view kFileSerialNumber = "File Serial Number";
inline constexpr std::string_view kIpAddress = "IP Addres";
inline constexpr std::string_view kIpHostName = "IP Host Name";
inline constexpr std::string_view kNetUserName = "Net User Name";
inline constexpr std::string_view kUserDomain = "User Domain";
inline constexpr std::string_view kLogonServer = "Logon Server";
inline constexpr std::string_view kApplication = "Application";
inline constexpr std::string_view kOperatingSystem = "Operating System";
inline constexpr std::string_view kVersion = "Version";
inline constexpr std::string_view kWindowsDirectory = "WINDOWS Directory";
inline constexpr std::string_view kSystemDirectory = "SYSTEM Directory";
inline constexpr std::string_view kProgramFilesDirectory = "PROGRAM FILES Directory";
inline constexpr std::string_view kCommonFilesDirectory = "COMMON FILES Directory";
inline constexpr std::string_view kDriveType = "Drive Type";
inline constexpr std::string_view kFileSystemType = "File System Type";
inline constexpr std::string_view kDevice = "Device";
inline constexpr std::string_view kLanguageId = "Language ID";
inline constexpr std::string_view kDateFormat = "Date Format";
inline constexpr std::string_view kTimeFormat = "Time Format";
// The details' labels. Their identities, which redaction hides, are Serial,
// Serial Number, UUID and Asset Tag.
// [Processor]
inline constexpr std::string_view kModel = "Model";
inline constexpr std::string_view kVendor = "Vendor";
inline constexpr std::string_view kPackages = "Packages";
inline constexpr std::string_view kCores = "Cores";
inline constexpr std::string_view kLogicalProcessors = "Logical Processors";
inline constexpr std::string_view kBaseClock = "Base Clock";
inline constexpr std::string_view kMaximumClock = "Maximum Clock";
inline constexpr std::string_view kVirtualization = "Virtualization";
// A cache's label is "L", its level, its kind and this: "L1 Data Cache".
inline constexpr std::string_view kCacheSuffix = " Cache";
// [Graphics]: an adapter's Vendor and Model, and these.
inline constexpr std::string_view kDriver = "Driver";
inline constexpr std::string_view kVideoMemory = "Video Memory";
inline constexpr std::string_view kResolution = "Resolution";
inline constexpr std::string_view kRefreshRate = "Refresh Rate";
inline constexpr std::string_view kScale = "Scale";
inline constexpr std::string_view kDisplayServer = "Display Server";
// [Disks]: a disk's Model, and these.
inline constexpr std::string_view kSize = "Size";
inline constexpr std::string_view kKind = "Kind";
inline constexpr std::string_view kSerial = "Serial";
// [Battery]
inline constexpr std::string_view kCharge = "Charge";
inline constexpr std::string_view kState = "State";
inline constexpr std::string_view kFullCapacity = "Full Capacity";
inline constexpr std::string_view kDesignCapacity = "Design Capacity";
inline constexpr std::string_view kHealth = "Health";
inline constexpr std::string_view kPowerAdapter = "Power Adapter";
inline constexpr std::string_view kNoBattery = "No battery";
// [Machine]
inline constexpr std::string_view kMaker = "Maker";
inline constexpr std::string_view kProduct = "Product";
inline constexpr std::string_view kSerialNumber = "Serial Number";
inline constexpr std::string_view kUuid = "UUID";
inline constexpr std::string_view kAssetTag = "Asset Tag";
inline constexpr std::string_view kFirmwareVendor = "Firmware Vendor";
inline constexpr std::string_view kFirmwareVersion = "Firmware Version";
inline constexpr std::string_view kFirmwareDate = "Firmware Date";
inline constexpr std::string_view kBootMode = "Boot Mode";
inline constexpr std::string_view kSecureBoot = "Secure Boot";
inline constexpr std::string_view kChassis = "Chassis";
inline constexpr std::string_view kVirtualMachine = "Virtual Machine";
inline constexpr std::string_view kContainer = "Container";
inline constexpr std::string_view kWine = "Wine";
// [Session]
inline constexpr std::string_view kDesktop = "Desktop";
inline constexpr std::string_view kWindowManager = "Window Manager";
inline constexpr std::string_view kSessionType = "Session Type";
inline constexpr std::string_view kEdition = "Edition";
inline constexpr std::string_view kShell = "Shell";
// A printer's label is this, its number and ")".
inline constexpr std::string_view kPrinterPrefix = "Printer(";

// "[name]", a section's header line without its line end.
inline std::string Header(std::string_view name) { return "[" + std::string(name) + "]"; }
// "Label = ", how a value line starts.
inline std::string Assigned(std::string_view label) { return std::string(label) + " = "; }

}  // namespace veyrant::labels
