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
// A printer's label is this, its number and ")".
inline constexpr std::string_view kPrinterPrefix = "Printer(";

// "[name]", a section's header line without its line end.
inline std::string Header(std::string_view name) { return "[" + std::string(name) + "]"; }
// "Label = ", how a value line starts.
inline std::string Assigned(std::string_view label) { return std::string(label) + " = "; }

}  // namespace veyrant::labels
