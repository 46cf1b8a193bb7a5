// [Processor] and [Machine] of the Win32 backend: the SMBIOS parser on a
// laptop's table written out by hand, and under Wine what Wine presents of
// the Linux host (its processor, its hypervisor, its machine-id as the
// UUID), against the host's own files behind Z:.
#include <gtest/gtest.h>

#include "win32/win32_platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/hardware_names.h"
#include "win32/hardware.h"
#include "wine_host.h"

namespace veyrant {
namespace {

using Bytes = std::vector<uint8_t>;

// One SMBIOS structure: its header, the formatted bytes after it, and its
// strings, each ended by a NUL and the list by another.
Bytes Structure(uint8_t type, const Bytes& formatted, const std::vector<std::string>& strings) {
  Bytes s = {type, static_cast<uint8_t>(4 + formatted.size()), 0x00, type};
  s.insert(s.end(), formatted.begin(), formatted.end());
  for (const std::string& text : strings) {
    s.insert(s.end(), text.begin(), text.end());
    s.push_back(0);
  }
  if (strings.empty()) s.push_back(0);
  s.push_back(0);
  return s;
}

// What GetSystemFirmwareTable('RSMB') gives: RawSMBIOSData's header, then
// the table.
Bytes Rsmb(uint8_t major, uint8_t minor, const std::vector<Bytes>& structures) {
  Bytes raw = {0, major, minor, 0, 0, 0, 0, 0};
  for (const Bytes& s : structures) raw.insert(raw.end(), s.begin(), s.end());
  const auto n = static_cast<uint32_t>(raw.size() - 8);
  for (int i = 0; i < 4; ++i)
    raw[static_cast<std::size_t>(4 + i)] = static_cast<uint8_t>(n >> (8 * i));
  return raw;
}

// A ThinkPad T480's BIOS, system, board and chassis structures.
std::vector<Bytes> ThinkPadT480() {
  const Bytes bios = {1,    2,    0x00, 0xF0, 3,    0xFF, 0x80, 0x98, 0x8B, 0x3F, 0x01,
                      0x00, 0x00, 0x00, 0x03, 0x0D, 0x01, 0x1F, 0x01, 0x11, 0x00, 0x00};
  const Bytes system = {1,    2,    3,    4,    0x0E, 0x6F, 0x7C, 0x3A, 0x1D, 0x2B, 0xB2, 0x11,
                        0xA8, 0x5C, 0xC4, 0xE7, 0xD1, 0xA3, 0xB9, 0xF2, 0x06, 5,    6};
  const Bytes board = {1, 2, 3, 4, 0, 0x09, 0, 0x00, 0x00, 0x0A, 0};
  const Bytes chassis = {1, 0x0A, 2, 3, 4, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return {
      Structure(0, bios, {"LENOVO", "N24ET56W (1.31 )", "01/29/2019"}),
      Structure(1, system,
                {"LENOVO", "20L5CTO1WW", "ThinkPad T480", "PF1ABCDE",
                 "LENOVO_MT_20L5_BU_Think_FM_ThinkPad T480", "ThinkPad T480"}),
      Structure(2, board, {"LENOVO", "20L5CTO1WW", "SDK0J40697 WIN", "L1HF85X01AB"}),
      Structure(3, chassis, {"LENOVO", "None", "PF1ABCDE", "No Asset Information"}),
      Structure(127, {}, {}),
  };
}

std::string Shown(const win32::SmbiosFacts& f) {
  return "maker " + f.maker + "\nproduct " + f.product + "\nserial " + f.serialNumber + "\nuuid " +
         f.uuid + "\nasset " + f.assetTag + "\nfirmware " + f.firmwareVendor + " | " +
         f.firmwareVersion + " | " + f.firmwareDate + "\nchassis " + f.chassis + "\n";
}

TEST(SmbiosTable, ALaptopsTableGivesItsFacts) {
  const Bytes laptop = Rsmb(3, 0, ThinkPadT480());
  // Lenovo's model is the version; "No Asset Information" is none.
  EXPECT_EQ(Shown(win32::ParseSmbios(laptop)),
            "maker LENOVO\nproduct ThinkPad T480\nserial PF1ABCDE\n"
            "uuid 3A7C6F0E-2B1D-11B2-A85C-C4E7D1A3B9F2\nasset \n"
            "firmware LENOVO | N24ET56W (1.31 ) | 01/29/2019\nchassis Notebook\n");
  // Before 2.6 the UUID's fields are in the order written.
  EXPECT_EQ(win32::ParseSmbios(Rsmb(2, 4, ThinkPadT480())).uuid,
            "0E6F7C3A-1D2B-B211-A85C-C4E7D1A3B9F2");
  // A table cut in the chassis structure: what stands before the cut.
  const Bytes cut(laptop.begin(), laptop.end() - 60);
  const win32::SmbiosFacts before = win32::ParseSmbios(cut);
  EXPECT_EQ(before.product, "ThinkPad T480");
  EXPECT_EQ(before.chassis, "");
  EXPECT_EQ(Shown(win32::ParseSmbios(Bytes(laptop.begin(), laptop.begin() + 5))),
            Shown(win32::SmbiosFacts{}));
}

TEST(SmbiosTable, PlaceholdersLockBitAndMissingStrings) {
  Bytes system(23, 0xFF);  // a UUID not set: all FF
  system[0] = 1;
  system[1] = 2;
  system[2] = 0;  // no version
  system[3] = 9;  // past the strings
  const Bytes chassis = {1, 0x83, 0, 0, 0, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes raw = Rsmb(3, 4,
                         {Structure(1, system, {"System manufacturer", "System Product Name"}),
                          Structure(3, chassis, {"Default string"}), Structure(127, {}, {})});
  // The chassis type's top bit is its lock.
  EXPECT_EQ(Shown(win32::ParseSmbios(raw)),
            "maker \nproduct \nserial \nuuid \nasset \nfirmware  |  | \nchassis Desktop\n");
}

// The host's own files through Wine's Z: drive.
std::string Host(const std::string& path) {
  std::string text = wine::FileBytes(wine::HostPath(path));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  return text;
}

std::string CpuInfoField(const std::string& field) {
  std::istringstream lines(Host("/proc/cpuinfo"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(field)) continue;
    const auto colon = line.find(':');
    if (colon != std::string::npos && line.find_first_not_of(" \t", field.size()) == colon)
      return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return {};
}

std::vector<int> HostCpus() {
  std::vector<int> cpus;
  std::istringstream ranges(Host("/sys/devices/system/cpu/online"));
  for (std::string range; std::getline(ranges, range, ',');) {
    const auto dash = range.find('-');
    const int from = std::stoi(range.substr(0, dash));
    const int to = dash == std::string::npos ? from : std::stoi(range.substr(dash + 1));
    for (int cpu = from; cpu <= to; ++cpu) cpus.push_back(cpu);
  }
  return cpus;
}

TEST(Win32Details, TheProcessorIsTheHosts) {
  Win32Platform os;
  const ProcessorFacts facts = os.ReadProcessor();
  EXPECT_EQ(facts.model, CpuInfoField("model name"));
  EXPECT_EQ(facts.vendor, CpuInfoField("vendor_id"));
  const std::vector<int> cpus = HostCpus();
  EXPECT_EQ(facts.logicalProcessors, cpus.size());
  std::set<std::string> cores;
  std::set<std::string> packages;
  for (const int cpu : cpus) {
    const std::string topology = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    cores.insert(Host(topology + "core_cpus_list"));
    packages.insert(Host(topology + "physical_package_id"));
  }
  EXPECT_EQ(facts.cores, cores.size());
  EXPECT_EQ(facts.packages, packages.size());

  // Each cache of the host's first processor, as many times as distinct
  // sets of processors share one.
  std::string expected;
  for (int index = 0;; ++index) {
    const std::string folder = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index);
    const std::string level = Host(folder + "/level");
    if (level.empty()) break;
    std::set<std::string> shared;
    for (const int cpu : cpus)
      shared.insert(Host("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cache/index" +
                         std::to_string(index) + "/shared_cpu_list"));
    const std::string size = Host(folder + "/size");
    const uint64_t kib = std::stoull(size.substr(0, size.size() - 1));
    expected += "L" + level + " " + Host(folder + "/type") + " " + std::to_string(kib * 1024) +
                " x" + std::to_string(shared.size()) + "\n";
  }
  std::string caches;
  const char* kinds[] = {"Data", "Instruction", "Unified"};
  for (const CacheFacts& c : facts.caches)
    caches += "L" + std::to_string(c.level) + " " + kinds[static_cast<int>(c.kind)] + " " +
              std::to_string(c.bytes) + " x" + std::to_string(c.instances) + "\n";
  EXPECT_EQ(caches, expected);

  const std::string flags = " " + CpuInfoField("flags") + " ";
  EXPECT_EQ(facts.virtualization, flags.find(" vmx ") != std::string::npos   ? "VT-x"
                                  : flags.find(" svm ") != std::string::npos ? "AMD-V"
                                                                             : "None");
}

TEST(Win32Details, TheMachineIsWineOnTheHostsHypervisor) {
  Win32Platform os;
  const MachineFacts facts = os.ReadMachine();
  const std::string version = facts.wineVersion;
  EXPECT_TRUE(!version.empty() && version[0] >= '1' && version[0] <= '9' &&
              version.find('.') != std::string::npos)
      << version;
  // The processor, and so its hypervisor leaf, is the host's.
  const std::string flags = " " + CpuInfoField("flags") + " ";
  EXPECT_EQ(facts.virtualMachine == "None", flags.find(" hypervisor ") == std::string::npos)
      << facts.virtualMachine;
  // Wine builds its SMBIOS from the host's DMI, which root alone may read
  // in part, and gives the host's machine-id as the UUID.
  EXPECT_EQ(facts.maker, hardware::FirmwareText(Host("/sys/class/dmi/id/sys_vendor")));
  EXPECT_EQ(facts.firmwareVendor, hardware::FirmwareText(Host("/sys/class/dmi/id/bios_vendor")));
  const std::string id = Host("/etc/machine-id");
  if (id.size() == 32) {
    std::string uuid = id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" +
                       id.substr(16, 4) + "-" + id.substr(20);
    EXPECT_EQ(facts.uuid, hardware::FirmwareUuid(uuid));
  }
  // Wine has no firmware: no boot mode where it lacks GetFirmwareType, and
  // no Secure Boot.
  if (GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFirmwareType") == nullptr) {
    EXPECT_EQ(facts.bootMode, "");
  }
  EXPECT_EQ(facts.secureBoot, std::nullopt);
  EXPECT_EQ(facts.container, "") << "Windows tells no container";
}

TEST(Win32Details, TheReportShowsBothSections) {
  const wine::Run run = wine::RunProgram(L"\"" + wine::VeyrantExe() +
                                         L"\" --report --details --section Processor,Machine");
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out.find("Error Get_"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\r\nWine = " + Win32Platform().ReadMachine().wineVersion + "\r\n"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace veyrant
