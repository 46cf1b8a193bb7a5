// [Machine]: the maker's names, the firmware, and what the machine runs in.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "common/cpuid.h"
#include "common/hardware_names.h"
#include "win32/hardware.h"
#include "win32/registry_values.h"
#include "win32/win32_internal.h"
#include "win32/win32_platform.h"

namespace veyrant {

namespace win32 {

namespace {

// The SMBIOS strings of a structure, its formatted part's string numbers
// counting from 1.
class Structure {
public:
  Structure(std::span<const uint8_t> formatted, std::vector<std::string_view> strings)
      : formatted_(formatted), strings_(std::move(strings)) {}
  std::optional<uint8_t> Byte(std::size_t offset) const {
    if (offset >= formatted_.size()) return std::nullopt;
    return formatted_[offset];
  }
  std::string String(std::size_t offset) const {
    const auto number = Byte(offset);
    if (!number || *number == 0 || *number > strings_.size()) return {};
    return hardware::FirmwareText(strings_[*number - 1]);
  }
  std::span<const uint8_t> Bytes(std::size_t offset, std::size_t n) const {
    if (offset + n > formatted_.size()) return {};
    return formatted_.subspan(offset, n);
  }

private:
  std::span<const uint8_t> formatted_;
  std::vector<std::string_view> strings_;
};

// SMBIOS 2.6 on stores the UUID's first three fields little-endian, as
// Windows and dmidecode print it; before, all in the order written.
std::string UuidText(std::span<const uint8_t> u, bool littleEndianFields) {
  static constexpr int kLittle[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    const uint8_t byte = u[static_cast<std::size_t>(littleEndianFields ? kLittle[i] : i)];
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return hardware::FirmwareUuid(text);
}

}  // namespace

std::optional<std::string> MachineRegistryText(const wchar_t* key, const wchar_t* name) {
  const auto text = RegistryText(HKEY_LOCAL_MACHINE, key, name);
  if (!text) return std::nullopt;
  return Utf8Of(text->c_str(), text->size());
}

std::optional<DWORD> MachineRegistryNumber(const wchar_t* key, const wchar_t* name) {
  const auto value = ReadRegistryValue(HKEY_LOCAL_MACHINE, key, name);
  if (!value || value->type != REG_DWORD || value->bytes.size() != sizeof(DWORD))
    return std::nullopt;
  DWORD number = 0;
  std::memcpy(&number, value->bytes.data(), sizeof number);
  return number;
}

SmbiosFacts ParseSmbios(std::span<const uint8_t> raw) {
  SmbiosFacts facts;
  if (raw.size() < 8) return facts;
  const uint8_t major = raw[1];
  const uint8_t minor = raw[2];
  const uint32_t length = static_cast<uint32_t>(raw[4]) | static_cast<uint32_t>(raw[5]) << 8 |
                          static_cast<uint32_t>(raw[6]) << 16 | static_cast<uint32_t>(raw[7]) << 24;
  const std::span<const uint8_t> table =
      raw.subspan(8, std::min<std::size_t>(length, raw.size() - 8));
  bool seenBios = false;
  bool seenSystem = false;
  bool seenChassis = false;
  for (std::size_t at = 0; at + 4 <= table.size();) {
    const uint8_t type = table[at];
    const uint8_t size = table[at + 1];
    if (size < 4 || at + size > table.size()) break;
    // The strings follow the formatted part, each ended by a NUL, the
    // list by a second one (two NULs when there are none).
    std::vector<std::string_view> strings;
    std::size_t next = at + size;
    const auto text = [&](std::size_t from) {
      std::size_t end = from;
      while (end < table.size() && table[end] != 0) ++end;
      return std::string_view(reinterpret_cast<const char*>(table.data()) + from, end - from);
    };
    if (next + 1 < table.size() && table[next] == 0 && table[next + 1] == 0) {
      next += 2;
    } else {
      while (next < table.size() && table[next] != 0) {
        strings.push_back(text(next));
        next += strings.back().size() + 1;
      }
      ++next;  // the list's NUL
    }
    const Structure s(table.subspan(at, size), std::move(strings));
    if (type == 0 && !seenBios) {
      seenBios = true;
      facts.firmwareVendor = s.String(0x04);
      facts.firmwareVersion = s.String(0x05);
      facts.firmwareDate = s.String(0x08);
    } else if (type == 1 && !seenSystem) {
      seenSystem = true;
      facts.maker = s.String(0x04);
      facts.product = hardware::ProductName(facts.maker, s.String(0x05), s.String(0x06));
      facts.serialNumber = s.String(0x07);
      if (const auto uuid = s.Bytes(0x08, 16); !uuid.empty())
        facts.uuid = UuidText(uuid, major > 2 || (major == 2 && minor >= 6));
    } else if (type == 3 && !seenChassis) {
      seenChassis = true;
      if (const auto chassis = s.Byte(0x05))
        facts.chassis = hardware::ChassisName(*chassis & 0x7Fu);
      facts.assetTag = s.String(0x08);
    } else if (type == 127) {
      break;
    }
    at = next;
  }
  return facts;
}

}  // namespace win32

namespace {

class Win32Machine final : public MachineTopic {
public:
  MachineFacts ReadMachine() override;
};

// The SMBIOS table Windows keeps (Vista, and XP x64 and Server 2003 SP1);
// empty where it cannot give one.
std::vector<uint8_t> SmbiosTable() {
  using FirmwareTable = UINT WINAPI(DWORD, DWORD, PVOID, DWORD);
  static FirmwareTable* const firmwareTable =
      win32::FindEntry<FirmwareTable>(L"kernel32.dll", "GetSystemFirmwareTable");
  if (firmwareTable == nullptr) return {};
  constexpr DWORD kRsmb = 'R' << 24 | 'S' << 16 | 'M' << 8 | 'B';
  std::vector<uint8_t> table;
  // The table may change between the two calls; then ask again.
  for (int tries = 0; tries < 3; ++tries) {
    const UINT needed = firmwareTable(kRsmb, 0, table.data(), static_cast<DWORD>(table.size()));
    if (needed == 0) return {};
    if (needed <= table.size()) {
      table.resize(needed);
      return table;
    }
    table.resize(needed);
  }
  return {};
}

// Wine's version, from its ntdll; empty on Windows.
std::string WineVersion() {
  using GetVersion = const char* CDECL();
  GetVersion* const wineVersion = win32::FindEntry<GetVersion>(L"ntdll.dll", "wine_get_version");
  const char* version = wineVersion != nullptr ? wineVersion() : nullptr;
  return version != nullptr ? std::string(version) : std::string();
}

// How Windows booted. GetFirmwareType from Windows 8 on; before it, the
// firmware variable call, which on a BIOS fails with ERROR_INVALID_FUNCTION
// and on UEFI otherwise. Wine has neither firmware (its variable call
// fails as on a BIOS): untold there.
std::string BootMode(bool wine) {
  using FirmwareType = BOOL WINAPI(FIRMWARE_TYPE*);
  static FirmwareType* const firmwareType =
      win32::FindEntry<FirmwareType>(L"kernel32.dll", "GetFirmwareType");
  if (firmwareType != nullptr) {
    FIRMWARE_TYPE type = FirmwareTypeUnknown;
    if (firmwareType(&type) == 0) return {};
    return type == FirmwareTypeUefi ? "UEFI" : type == FirmwareTypeBios ? "BIOS" : "";
  }
  if (wine) return {};
  using Variable = DWORD WINAPI(LPCSTR, LPCSTR, PVOID, DWORD);
  static Variable* const variable =
      win32::FindEntry<Variable>(L"kernel32.dll", "GetFirmwareEnvironmentVariableA");
  if (variable == nullptr) return {};
  if (variable("", "{00000000-0000-0000-0000-000000000000}", nullptr, 0) != 0) return "UEFI";
  return GetLastError() == ERROR_INVALID_FUNCTION ? "BIOS" : "UEFI";
}

MachineFacts Win32Machine::ReadMachine() {
  const std::vector<uint8_t> table = SmbiosTable();
  const win32::SmbiosFacts smbios = win32::ParseSmbios(table);
  MachineFacts facts;
  facts.maker = smbios.maker;
  facts.product = smbios.product;
  facts.serialNumber = smbios.serialNumber;
  facts.uuid = smbios.uuid;
  facts.assetTag = smbios.assetTag;
  facts.firmwareVendor = smbios.firmwareVendor;
  facts.firmwareVersion = smbios.firmwareVersion;
  facts.firmwareDate = smbios.firmwareDate;
  facts.chassis = smbios.chassis;
  facts.wineVersion = WineVersion();
  facts.bootMode = BootMode(!facts.wineVersion.empty());
  // Windows 8 on; a BIOS has no Secure Boot.
  if (const auto enabled = win32::MachineRegistryNumber(
          L"SYSTEM\\CurrentControlSet\\Control\\SecureBoot\\State", L"UEFISecureBootEnabled")) {
    facts.secureBoot = *enabled != 0;
  } else if (facts.bootMode == "BIOS") {
    facts.secureBoot = false;
  }
  // Under Wine the processor is the host's: its hypervisor is the host's.
  facts.virtualMachine = hardware::VirtualMachineOf(
      cpuid::PresentHypervisor(),
      hardware::VirtualMachineOfFirmware(smbios.maker, smbios.product, smbios.firmwareVendor));
  if (facts.virtualMachine.empty()) facts.virtualMachine = "None";
  return facts;
}

}  // namespace

std::unique_ptr<MachineTopic> win32::MakeMachine(Win32Platform& /*os*/) {
  return std::make_unique<Win32Machine>();
}

}  // namespace veyrant
