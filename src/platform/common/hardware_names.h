// The words of the firmware (SMBIOS) and of the hypervisor, as the report
// shows them; both backends read the same tables, by different means.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/cpuid.h"

namespace veyrant::hardware {

namespace detail {

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool SameWords(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameWords(text.substr(0, prefix.size()), prefix);
}

// What vendors leave in the fields they did not fill.
inline constexpr std::string_view kPlaceholders[] = {"To be filled by O.E.M.",
                                                     "To be filled by OEM",
                                                     "Default string",
                                                     "System Product Name",
                                                     "System manufacturer",
                                                     "System Version",
                                                     "System Serial Number",
                                                     "Chassis Serial Number",
                                                     "Base Board Serial Number",
                                                     "Not Specified",
                                                     "Not Applicable",
                                                     "Not Available",
                                                     "None",
                                                     "N/A",
                                                     "0123456789",
                                                     "OEM",
                                                     "O.E.M.",
                                                     "No Asset Tag",
                                                     "No Asset Information",
                                                     "Asset-1234567890",
                                                     "Type1ProductConfigId"};

}  // namespace detail

// A firmware string as the report shows it: without the blanks and NULs
// around it, a byte outside printable ASCII as '.', and empty when it
// identifies nothing (a vendor's placeholder, all blanks, all 0xFF, all
// zeros).
inline std::string FirmwareText(std::string_view raw) {
  if (!raw.empty() && std::all_of(raw.begin(), raw.end(),
                                  [](char c) { return static_cast<unsigned char>(c) == 0xFF; }))
    return {};
  constexpr std::string_view kAround = std::string_view(" \t\r\n\0", 5);
  const auto start = raw.find_first_not_of(kAround);
  if (start == std::string_view::npos) return {};
  const std::string_view text = raw.substr(start, raw.find_last_not_of(kAround) + 1 - start);
  if (std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; })) return {};
  for (const std::string_view placeholder : detail::kPlaceholders)
    if (detail::SameWords(text, placeholder)) return {};
  std::string shown(text);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '.';
  return shown;
}

// A UUID in the upper case that SMBIOS tools print it in; empty when its
// digits are all 0 (no UUID) or all F (one not set).
inline std::string FirmwareUuid(std::string_view raw) {
  std::string uuid = FirmwareText(raw);
  for (char& c : uuid)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const auto digits = static_cast<std::size_t>(std::count_if(uuid.begin(), uuid.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
  }));
  if (digits == 0) return {};
  for (const char same : {'0', 'F'})
    if (static_cast<std::size_t>(std::count(uuid.begin(), uuid.end(), same)) == digits) return {};
  return uuid;
}

// The product as its maker names it to users: Lenovo keeps the machine type
// ("20L5CTO1WW") in the product name and the model ("ThinkPad T480") in the
// version.
inline std::string ProductName(std::string_view maker, std::string product, std::string version) {
  if (detail::SameWords(maker, "LENOVO") && !version.empty()) return version;
  return product;
}

// The chassis types of SMBIOS (the type byte without its lock bit); empty
// for a number it does not define.
inline std::string_view ChassisName(uint32_t type) {
  static constexpr std::array<std::string_view, 37> kNames = {"",
                                                              "Other",
                                                              "Unknown",
                                                              "Desktop",
                                                              "Low Profile Desktop",
                                                              "Pizza Box",
                                                              "Mini Tower",
                                                              "Tower",
                                                              "Portable",
                                                              "Laptop",
                                                              "Notebook",
                                                              "Hand Held",
                                                              "Docking Station",
                                                              "All in One",
                                                              "Sub Notebook",
                                                              "Space-saving",
                                                              "Lunch Box",
                                                              "Main Server Chassis",
                                                              "Expansion Chassis",
                                                              "SubChassis",
                                                              "Bus Expansion Chassis",
                                                              "Peripheral Chassis",
                                                              "RAID Chassis",
                                                              "Rack Mount Chassis",
                                                              "Sealed-case PC",
                                                              "Multi-system chassis",
                                                              "Compact PCI",
                                                              "Advanced TCA",
                                                              "Blade",
                                                              "Blade Enclosure",
                                                              "Tablet",
                                                              "Convertible",
                                                              "Detachable",
                                                              "IoT Gateway",
                                                              "Embedded PC",
                                                              "Mini PC",
                                                              "Stick PC"};
  return type < kNames.size() ? kNames[type] : std::string_view();
}

// The hypervisor that CPUID's vendor signature names; "Other" for one not
// known here.
inline std::string_view HypervisorOfSignature(std::string_view signature) {
  struct Known {
    std::string_view signature;
    std::string_view name;
  };
  static constexpr std::array<Known, 11> kKnown = {{
      {std::string_view("KVMKVMKVM\0\0\0", 12), "KVM"},
      {"Linux KVM Hv", "KVM"},  // KVM speaking Hyper-V's interface
      {"Microsoft Hv", "Hyper-V"},
      {"VMwareVMware", "VMware"},
      {"XenVMMXenVMM", "Xen"},
      {"TCGTCGTCGTCG", "QEMU"},  // QEMU without KVM
      {"VBoxVBoxVBox", "VirtualBox"},
      {" lrpepyh  vr", "Parallels"},
      {"bhyve bhyve ", "bhyve"},
      {"ACRNACRNACRN", "ACRN"},
      {std::string_view("Jailhouse\0\0\0", 12), "Jailhouse"},
  }};
  for (const Known& known : kKnown)
    if (signature == known.signature) return known.name;
  return "Other";
}

// The virtual machine a firmware string (the system's maker, its product,
// the firmware's vendor) names; empty for one that names none.
inline std::string_view HypervisorOfFirmware(std::string_view text) {
  struct Known {
    std::string_view prefix;
    std::string_view name;
  };
  static constexpr std::array<Known, 15> kKnown = {{
      {"KVM", "KVM"},
      {"OpenStack", "KVM"},
      {"KubeVirt", "KVM"},
      {"Amazon EC2", "Amazon EC2"},
      {"QEMU", "QEMU"},
      {"VMware", "VMware"},
      {"VMW", "VMware"},
      {"innotek GmbH", "VirtualBox"},
      {"VirtualBox", "VirtualBox"},
      {"Xen", "Xen"},
      {"Bochs", "Bochs"},
      {"Parallels", "Parallels"},
      {"BHYVE", "bhyve"},
      {"Hyper-V", "Hyper-V"},
      {"Apple Virtualization", "Apple Virtualization"},
  }};
  for (const Known& known : kKnown)
    if (detail::StartsWith(text, known.prefix)) return known.name;
  return {};
}

// The virtual machine the firmware's strings name, in the order that tells
// most: the system's maker, its product, the firmware's vendor. Hyper-V's
// machines are Microsoft's "Virtual Machine".
inline std::string_view VirtualMachineOfFirmware(std::string_view maker, std::string_view product,
                                                 std::string_view firmwareVendor) {
  for (const std::string_view text : {maker, product, firmwareVendor})
    if (const std::string_view name = HypervisorOfFirmware(text); !name.empty()) return name;
  if (detail::StartsWith(maker, "Microsoft Corporation") &&
      detail::SameWords(product, "Virtual Machine"))
    return "Hyper-V";
  return {};
}

// The virtual machine CPUID and the firmware tell together; empty when
// neither tells one. CPUID comes first, except for the machines whose
// firmware names them while their processor shows another hypervisor's
// signature (VirtualBox's and Amazon's on KVM's, Xen's on Hyper-V's).
inline std::string VirtualMachineOf(const std::optional<cpuid::Hypervisor>& hypervisor,
                                    std::string_view firmwareName) {
  if (firmwareName == "VirtualBox" || firmwareName == "Amazon EC2" || firmwareName == "Xen")
    return std::string(firmwareName);
  // Hyper-V's own host is the machine itself: only its firmware can tell
  // that the machine is a virtual one all the same.
  if (hypervisor && !hypervisor->rootPartition)
    return std::string(HypervisorOfSignature(hypervisor->signature));
  return std::string(firmwareName);
}

// Whether a disk's vendor or model names a hypervisor's emulated disk.
inline bool NamedVirtualDisk(std::string_view vendor, std::string_view model) {
  static constexpr std::string_view kNames[] = {
      "qemu",                 // QEMU and KVM: "QEMU HARDDISK", "QEMU NVMe Ctrl"
      "vmware",               // "VMware Virtual S", "VMware Virtual NVMe Disk"
      "vbox",                 // VirtualBox: "VBOX HARDDISK"
      "virtual disk",         // Hyper-V and Azure: "Msft Virtual Disk"
      "elastic block store",  // AWS
      "persistentdisk",       // Google Cloud
  };
  std::string both = std::string(vendor) + " " + std::string(model);
  for (char& c : both) c = detail::Lower(c);
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](std::string_view name) { return both.find(name) != std::string::npos; });
}

}  // namespace veyrant::hardware
