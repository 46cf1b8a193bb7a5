// What [Processor] and [Machine] read on Windows beside the calls: the
// registry's values of the machine, and the firmware's SMBIOS table, read by
// a pure function so that a hand-made table tests it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace veyrant::win32 {

// A text or number value under HKEY_LOCAL_MACHINE; nothing when the key or
// the value is missing or of another type.
std::optional<std::string> MachineRegistryText(const wchar_t* key, const wchar_t* name);
std::optional<DWORD> MachineRegistryNumber(const wchar_t* key, const wchar_t* name);

// What SMBIOS's BIOS (type 0), system (type 1) and chassis (type 3)
// structures tell, as the report shows it: placeholders empty, the UUID in
// its printed form, the chassis named.
struct SmbiosFacts {
  std::string maker;
  std::string product;
  std::string serialNumber;
  std::string uuid;
  std::string assetTag;
  std::string firmwareVendor;
  std::string firmwareVersion;
  std::string firmwareDate;
  std::string chassis;
};
// `raw` is what GetSystemFirmwareTable('RSMB') gives: the RawSMBIOSData
// header (calling method, major and minor version, DMI revision, the
// table's length in 4 bytes) and the table. A table cut short gives what
// stands before the cut.
SmbiosFacts ParseSmbios(std::span<const uint8_t> raw);

}  // namespace veyrant::win32
