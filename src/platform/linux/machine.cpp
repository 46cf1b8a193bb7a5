// [Machine]: the maker, the firmware and what the machine runs in.
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "common/hardware_names.h"
#include "linux/linux_platform.h"
#include "linux/machine_readers.h"

namespace veyrant {

namespace lx {

namespace {

// The variable of EFI's global variables that says whether the firmware
// boots only signed loaders: four bytes of attributes, then the value.
constexpr const char* kSecureBootVariable =
    "/sys/firmware/efi/efivars/SecureBoot-8be4dfc1-bdb2-11d1-a4e3-bc3a4b5da839";

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A property of the device tree: text ended by a NUL, several of them for
// a list.
std::string DeviceTreeText(const std::string& root, const char* property) {
  std::string text = ReadSmallFile(root + "/proc/device-tree/" + property).value_or("");
  return text.substr(0, text.find('\0'));
}

// The virtual machine the device tree and Xen's files tell, for a machine
// whose processor and firmware told none.
std::string VirtualMachineOfBoard(const std::string& root) {
  const std::string hypervisor = DeviceTreeText(root, "hypervisor/compatible");
  if (hypervisor.starts_with("xen")) return "Xen";
  if (hypervisor.starts_with("linux,kvm")) return "KVM";
  if (hypervisor.starts_with("vmware")) return "VMware";
  const std::string compatible = ReadSmallFile(root + "/proc/device-tree/compatible").value_or("");
  if (compatible.find("linux,dummy-virt") != std::string::npos) return "QEMU";
  if (ReadFirstLine(root + "/sys/hypervisor/type").value_or("") == "xen" ||
      IsFolder(root + "/proc/xen"))
    return "Xen";
  return {};
}

}  // namespace

std::string ContainerName(std::string_view manager) {
  struct Known {
    std::string_view manager;
    std::string_view name;
  };
  static constexpr Known kKnown[] = {
      {"docker", "Docker"},
      {"podman", "Podman"},
      {"lxc", "LXC"},
      {"lxc-libvirt", "LXC"},
      {"systemd-nspawn", "systemd-nspawn"},
      {"openvz", "OpenVZ"},
      {"wsl", "WSL"},
      {"rkt", "rkt"},
      {"proot", "proot"},
      {"pouch", "Pouch"},
  };
  for (const Known& known : kKnown)
    if (manager == known.manager) return std::string(known.name);
  return std::string(manager);
}

std::string ContainerOf(const std::string& root) {
  // In the order systemd asks: the specific marks before the files that an
  // image may carry by mistake.
  if (IsFolder(root + "/proc/vz") && !IsFolder(root + "/proc/bc")) return "OpenVZ";
  // WSL's kernels are Microsoft's ("5.15.153.1-microsoft-standard-WSL2").
  std::string release = ReadFirstLine(root + "/proc/sys/kernel/osrelease").value_or("");
  const bool wsl = release.find("WSL") != std::string::npos;
  std::transform(release.begin(), release.end(), release.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  if (wsl || release.find("microsoft") != std::string::npos) return "WSL";
  for (const char* file : {"/run/host/container-manager", "/run/systemd/container"}) {
    const std::string manager = ReadFirstLine(root + file).value_or("");
    if (!manager.empty()) return ContainerName(manager);
  }
  // The first process's environment, which only its user may read.
  const std::string environment = ReadSmallFile(root + "/proc/1/environ").value_or("");
  for (std::size_t at = 0; at < environment.size();) {
    const std::size_t end = std::min(environment.find('\0', at), environment.size());
    const std::string_view entry = std::string_view(environment).substr(at, end - at);
    if (entry.starts_with("container=") && entry.size() > 10)
      return ContainerName(entry.substr(10));
    at = end + 1;
  }
  if (Exists(root + "/run/.containerenv")) return "Podman";
  if (Exists(root + "/.dockerenv")) return "Docker";
  return "None";
}

MachineFacts ReadMachineFacts(const std::string& root,
                              const std::optional<cpuid::Hypervisor>& hypervisor) {
  const std::string dmi = root + "/sys/class/dmi/id/";
  // The serial number, UUID and asset tag only root may read: unread, they
  // stay untold.
  const auto raw = [&](const char* name) { return ReadFirstLine(dmi + name).value_or(""); };
  const auto text = [&](const char* name) { return hardware::FirmwareText(raw(name)); };

  MachineFacts facts;
  facts.maker = text("sys_vendor");
  const std::string productName = text("product_name");
  facts.product = hardware::ProductName(facts.maker, productName, text("product_version"));
  if (facts.maker.empty() && facts.product.empty()) {
    // A self-built machine names only its board.
    facts.maker = text("board_vendor");
    facts.product = text("board_name");
  }
  facts.serialNumber = text("product_serial");
  facts.uuid = hardware::FirmwareUuid(raw("product_uuid"));
  facts.assetTag = text("chassis_asset_tag");
  facts.firmwareVendor = text("bios_vendor");
  facts.firmwareVersion = text("bios_version");
  facts.firmwareDate = text("bios_date");
  if (const auto type = ReadFirstLine(dmi + "chassis_type")) {
    uint32_t number = 0;
    const auto [end, error] = std::from_chars(type->data(), type->data() + type->size(), number);
    if (error == std::errc()) facts.chassis = hardware::ChassisName(number & 0x7F);
  }
  // A board without DMI (a Raspberry Pi) names itself in the device tree.
  if (facts.product.empty()) facts.product = hardware::FirmwareText(DeviceTreeText(root, "model"));
  if (facts.serialNumber.empty())
    facts.serialNumber = hardware::FirmwareText(DeviceTreeText(root, "serial-number"));

  // The firmware that started the machine leaves its tables: EFI's, else
  // the BIOS's SMBIOS. A virtual machine started without firmware, or a
  // board's boot loader, leaves neither, and a container may hide both.
  const bool uefi = IsFolder(root + "/sys/firmware/efi");
  if (uefi) {
    facts.bootMode = "UEFI";
    const auto variable = ReadSmallFile(root + kSecureBootVariable);
    if (variable && variable->size() >= 5) {
      facts.secureBoot = (*variable)[4] == 1;
    } else if (!variable && !FolderEntries(root + "/sys/firmware/efi/efivars").empty()) {
      facts.secureBoot = false;  // firmware without Secure Boot
    }
  } else if (IsFolder(root + "/sys/firmware/dmi")) {
    facts.bootMode = "BIOS";
    facts.secureBoot = false;
  }

  // Xen's domain 0 runs the machine: it is none of the virtual ones.
  if (ReadSmallFile(root + "/proc/xen/capabilities").value_or("").find("control_d") !=
      std::string::npos) {
    facts.virtualMachine = "None";
  } else {
    facts.virtualMachine = hardware::VirtualMachineOf(
        hypervisor, hardware::VirtualMachineOfFirmware(raw("sys_vendor"), raw("product_name"),
                                                       raw("bios_vendor")));
    if (facts.virtualMachine.empty()) facts.virtualMachine = VirtualMachineOfBoard(root);
    if (facts.virtualMachine.empty()) facts.virtualMachine = "None";
  }
  facts.container = ContainerOf(root);
  return facts;
}

}  // namespace lx

namespace {

class LinuxMachine final : public lx::Answers<MachineTopic> {
public:
  using Answers::Answers;
  MachineFacts ReadMachine() override {
    return lx::ReadMachineFacts("", cpuid::PresentHypervisor());
  }
};

}  // namespace

std::unique_ptr<MachineTopic> lx::MakeMachine(LinuxPlatform& os) {
  return std::make_unique<LinuxMachine>(os);
}

}  // namespace veyrant
