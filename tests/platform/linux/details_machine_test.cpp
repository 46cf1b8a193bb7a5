// [Machine] on Linux: this machine against systemd-detect-virt and
// dmidecode, the containers systemd would see made in mount namespaces, and
// on fixture trees the machines this one cannot be (a laptop with Secure
// Boot, a self-built desktop, a Raspberry Pi).
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "common/hardware_names.h"
#include "linux/linux_platform.h"
#include "linux/machine_readers.h"
#include "run_program.h"
#include "shell.h"

namespace veyrant {
namespace {

namespace fs = std::filesystem;
using testing::Output;
using testing::Shell;

// Joined at compile time: VEYRANT_FIXTURES has to be a string literal, since it stands right
// beside "/".
std::string Fixture(const std::string& name) { return std::string(VEYRANT_FIXTURES "/") + name; }

// Flattens the record into one labelled line per fact, so that a single comparison covers them all
// and a failure shows which line differs. An empty fact keeps its label and the space after it
// ("serial "), so expected texts need that trailing space too. wineVersion is not part of the
// text; the test of this machine checks it by itself.
std::string Shown(const MachineFacts& f) {
  // Three states: the optional is asked for a value before it is dereferenced, so "-" (nothing
  // told) stays distinct from "off".
  const std::string secure = f.secureBoot ? (*f.secureBoot ? "on" : "off") : "-";
  return "maker " + f.maker + "\nproduct " + f.product + "\nserial " + f.serialNumber + "\nuuid " +
         f.uuid + "\nasset " + f.assetTag + "\nfirmware " + f.firmwareVendor + " | " +
         f.firmwareVersion + " | " + f.firmwareDate + "\nboot " + f.bootMode + "\nsecure " +
         secure + "\nchassis " + f.chassis + "\nvm " + f.virtualMachine + "\ncontainer " +
         f.container + "\n";
}

// systemd-detect-virt's names for ours.
std::string SystemdName(const std::string& ours) {
  static const std::map<std::string, std::string> kNames = {
      {"None", "none"},
      {"KVM", "kvm"},
      {"QEMU", "qemu"},
      {"VMware", "vmware"},
      {"Hyper-V", "microsoft"},
      {"VirtualBox", "oracle"},
      {"Xen", "xen"},
      {"Parallels", "parallels"},
      {"Bochs", "bochs"},
      {"bhyve", "bhyve"},
      {"Amazon EC2", "amazon"},
      {"ACRN", "acrn"},
      {"Other", "vm-other"},
      {"Docker", "docker"},
      {"Podman", "podman"},
      {"LXC", "lxc"},
      {"systemd-nspawn", "systemd-nspawn"},
      {"WSL", "wsl"},
      {"OpenVZ", "openvz"},
  };
  const auto known = kNames.find(ours);
  // A name missing from the table, an empty one included, becomes "container-other" even when it
  // came from virtualMachine. A new virtual machine name therefore needs an entry above, or the
  // comparison with --vm fails.
  return known != kNames.end() ? known->second : "container-other";
}

TEST(MachineDetails, ThisMachineAsSystemdAndDmidecodeSeeIt) {
  LinuxPlatform os;
  const MachineFacts facts = os.ReadMachine();
  EXPECT_EQ(SystemdName(facts.virtualMachine), Output("systemd-detect-virt --vm"));
  EXPECT_EQ(SystemdName(facts.container), Output("systemd-detect-virt --container"));
  EXPECT_EQ(facts.wineVersion, "");

  // dmidecode reads the tables themselves (as root); without them (no DMI,
  // as on a virtual machine started without firmware) nothing is told.
  struct Field {
    // Points into facts, which must outlive the array.
    const std::string* value;
    const char* keyword;
  } fields[] = {
      {&facts.maker, "system-manufacturer"},    {&facts.serialNumber, "system-serial-number"},
      {&facts.assetTag, "chassis-asset-tag"},   {&facts.firmwareVendor, "bios-vendor"},
      {&facts.firmwareVersion, "bios-version"}, {&facts.firmwareDate, "bios-release-date"},
  };
  // The exit status of this one query decides for all the fields: if it fails, each of them is
  // expected to be empty.
  const bool tables = Shell("dmidecode -s system-manufacturer >/dev/null 2>&1").status == 0;
  for (const Field& field : fields) {
    // dmidecode prints placeholders as they are, so its text goes through the same filter:
    // "Default string" is expected as an empty field.
    const std::string expected =
        tables ? hardware::FirmwareText(Output(std::string("dmidecode -s ") + field.keyword)) : "";
    EXPECT_EQ(*field.value, expected) << field.keyword;
  }
  if (tables) {
    // Normalized before comparing, because FirmwareUuid changes the case to upper and turns an
    // unset UUID into an empty text.
    EXPECT_EQ(facts.uuid, hardware::FirmwareUuid(Output("dmidecode -s system-uuid")));
  } else if (!fs::exists("/sys/class/dmi/id")) {
    // The joined text is empty only if all four facts are.
    EXPECT_EQ(facts.maker + facts.product + facts.uuid + facts.chassis, "");
  }
  if (fs::exists("/sys/firmware/efi")) {
    EXPECT_EQ(facts.bootMode, "UEFI");
  } else {
    // Not compared with "BIOS": a board without any PC firmware, such as the Raspberry Pi fixture,
    // reports an empty boot mode.
    EXPECT_NE(facts.bootMode, "UEFI");
  }
}

// The identities DMI gives root only (mode 0400): another user gets the
// rest, and no error.
TEST(MachineDetails, IdentitiesRootAloneMayReadStayUntold) {
  if (geteuid() != 0) GTEST_SKIP() << "another user needs root";
  const fs::path tree = testing::TempFolder("dmi-modes");
  // Works on a copy, so the modes can change without touching the fixture; the copies belong to
  // root, who runs this test.
  fs::copy(Fixture("details-laptop-uefi-secure-boot"), tree, fs::copy_options::recursive);
  // The other user must be able to enter the tree, or it could read none of the files and the test
  // would prove nothing about the three below.
  fs::permissions(tree, fs::perms(0755));
  for (const char* file : {"product_serial", "product_uuid", "chassis_asset_tag"})
    fs::permissions(tree / "sys/class/dmi/id" / file, fs::perms::owner_read);
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  // The change of user happens in a child, because a process that has given up root cannot take it
  // back for the tests that follow. The child sends its result through the pipe.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe[0]);
    // Stays the answer if either call below fails, so the parent's comparison then shows the
    // reason.
    std::string text = "could not become another user";
    // The group goes first: after setuid the process no longer has the privilege to change it.
    if (setgid(43210) == 0 && setuid(43210) == 0) {
      try {
        text = Shown(lx::ReadMachineFacts(tree.string(), std::nullopt));
      } catch (const std::exception& e) {
        // An exception becomes the text sent, so it shows in the parent's comparison and does not
        // unwind into the test framework inside the child.
        text = e.what();
      }
    }
    const ssize_t written = write(pipe[1], text.data(), text.size());
    // _exit skips the exit handlers and the stdio buffers inherited from the parent, whose pending
    // output would otherwise appear twice.
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  // While the parent holds a write end open, read never reports the end of the pipe and the loop
  // below would not finish.
  close(pipe[1]);
  std::string shown;
  char chunk[4096];
  // Reads to the end before waiting for the child, so a child with much to write cannot block on a
  // full pipe while the parent waits for it.
  for (ssize_t n; (n = read(pipe[0], chunk, sizeof chunk)) > 0;)
    shown.append(chunk, static_cast<std::size_t>(n));
  close(pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  fs::remove_all(tree);
  // The same laptop as in the fixture test below, except that its serial PF1ABCDE and its UUID are
  // now empty. The asset tag is empty in both, being a placeholder.
  EXPECT_EQ(shown,
            "maker LENOVO\nproduct ThinkPad T480\nserial \nuuid \nasset \n"
            "firmware LENOVO | N24ET56W (1.31 ) | 01/29/2019\nboot UEFI\nsecure on\n"
            "chassis Notebook\nvm None\ncontainer None\n");
}

TEST(MachineDetails, MachinesOfFixtureTrees) {
  // The length is given because the signature is 12 bytes with three trailing NULs; built from the
  // bare literal, the string would stop after 9.
  const cpuid::Hypervisor kvm{std::string("KVMKVMKVM\0\0\0", 12), false};
  struct Case {
    const char* fixture;
    std::optional<cpuid::Hypervisor> hypervisor;
    const char* expected;
  } cases[] = {
      {"details-laptop-uefi-secure-boot", std::nullopt,
       // Lenovo's model is its version; "No Asset Information" is none.
       "maker LENOVO\nproduct ThinkPad T480\nserial PF1ABCDE\n"
       "uuid 3A7C6F0E-2B1D-11B2-A85C-C4E7D1A3B9F2\nasset \n"
       "firmware LENOVO | N24ET56W (1.31 ) | 01/29/2019\nboot UEFI\nsecure on\n"
       "chassis Notebook\nvm None\ncontainer None\n"},
      {"details-desktop-bios-placeholders", std::nullopt,
       // The system's fields hold the board vendor's placeholders: the
       // board names the machine.
       "maker ASUSTeK COMPUTER INC.\nproduct PRIME B450M-A\nserial \nuuid \nasset \n"
       "firmware American Megatrends Inc. | 3211 | 08/10/2021\nboot BIOS\nsecure off\n"
       "chassis Desktop\nvm None\ncontainer None\n"},
      {"details-raspberry-pi-4", std::nullopt,
       // No DMI and no EFI: the device tree names the board, and no
       // firmware tells how it booted.
       "maker \nproduct Raspberry Pi 4 Model B Rev 1.4\nserial 10000000e3f5c5a8\nuuid \nasset \n"
       "firmware  |  | \nboot \nsecure -\nchassis \nvm None\ncontainer None\n"},
      {"details-vm-without-dmi", kvm,
       // Started by its hypervisor without firmware, in a Docker container.
       "maker \nproduct \nserial \nuuid \nasset \nfirmware  |  | \nboot \nsecure -\nchassis \n"
       "vm KVM\ncontainer Docker\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shown(lx::ReadMachineFacts(Fixture(c.fixture), c.hypervisor)), c.expected)
        << c.fixture;
}

// The container the report names, in a mount namespace that shows a
// container manager's marks, against systemd-detect-virt in the same one.
TEST(MachineDetails, ContainersAsSystemdSeesThem) {
  if (geteuid() != 0) GTEST_SKIP() << "a mount namespace needs root";
  const fs::path dir = testing::TempFolder("containers");
  std::ofstream(dir / "osrelease") << "5.15.153.1-microsoft-standard-WSL2\n";
  // Wraps marks in a function that first builds a namespace with an empty /run. marks is captured
  // by value, since the wrapper runs after this call has returned.
  auto inRun = [](const std::function<void()>& marks) {
    return [marks] {
      testing::Check(unshare(CLONE_NEWNS), "unshare");
      // Must precede the next mount: where "/" is shared, a new namespace still passes its mounts
      // back to the one it came from.
      testing::Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "private mounts");
      // Hides the marks this machine may carry itself, and keeps those of the test out of the real
      // /run.
      testing::Check(mount("tmpfs", "/run", "tmpfs", 0, "size=1m"), "an empty /run");
      // The new tmpfs has no directories, and an ofstream does not create the parents of its file.
      fs::create_directories("/run/systemd");
      fs::create_directories("/run/host");
      marks();
    };
  };
  // The temporary stream closes at the end of the statement, so the file is complete on return. An
  // empty text still creates the file, which is all the .containerenv case needs.
  auto write = [](const char* path, const char* text) { std::ofstream(path) << text; };
  struct Case {
    std::function<void()> prepare;
    const char* expected;
  } cases[] = {
      {inRun([&] { write("/run/.containerenv", ""); }), "Podman"},
      {inRun([&] { write("/run/systemd/container", "lxc\n"); }), "LXC"},
      {inRun([&] { write("/run/systemd/container", "systemd-nspawn\n"); }), "systemd-nspawn"},
      {inRun([&] {
         write("/run/systemd/container", "lxc\n");
         // With both marks present the container-manager file wins: "Podman" is expected, not
         // "LXC".
         write("/run/host/container-manager", "podman\n");
       }),
       "Podman"},
      {[&] {
         testing::Check(unshare(CLONE_NEWNS), "unshare");
         testing::Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr),
                        "private mounts");
         // A file in /proc cannot be replaced, so the prepared one is bound over it, visible in
         // this namespace only.
         testing::Check(mount((dir / "osrelease").c_str(), "/proc/sys/kernel/osrelease", nullptr,
                              MS_BIND, nullptr),
                        "WSL's kernel");
       },
       "WSL"},
  };
  for (const Case& c : cases) {
    const testing::Outcome report = testing::RunProgram(
        {VEYRANT_EXE, "--report", "--details", "--section", "Machine"}, c.prepare);
    // The second run repeats the same preparation, so both programs look at the same marks.
    const testing::Outcome systemd =
        testing::RunProgram({"/usr/bin/systemd-detect-virt", "--container"}, c.prepare);
    ASSERT_TRUE(report.finished && systemd.finished) << c.expected;
    // The line breaks on both sides make it match a whole line, not the beginning of a longer
    // value.
    EXPECT_NE(report.out.find("\r\nContainer = " + std::string(c.expected) + "\r\n"),
              std::string::npos)
        << report.out << report.err;
    EXPECT_EQ(systemd.out, SystemdName(c.expected) + "\n") << c.expected;
  }
  fs::remove_all(dir);
}

TEST(MachineDetails, PlaceholdersChassisAndHypervisors) {
  struct Text {
    std::string raw;
    const char* shown;
  } texts[] = {
      {"To Be Filled By O.E.M.", ""},
      {"Default string\n", ""},
      {"  Not Specified ", ""},
      {"0123456789", ""},
      {"00000000", ""},
      {"   ", ""},
      {std::string(6, '\xFF'), ""},
      {"Dell Inc. ", "Dell Inc."},
      {"Caf\xC3\xA9", "Caf.."},  // not ASCII: shown as dmidecode shows it
  };
  // Blanks and newlines at the ends go, placeholders become empty, and each byte outside ASCII
  // becomes a dot: the two bytes of the UTF-8 "é" give "Caf..".
  for (const Text& t : texts) EXPECT_EQ(hardware::FirmwareText(t.raw), t.shown) << t.raw;
  EXPECT_EQ(hardware::FirmwareUuid("4c4c4544-0042-3510-8051-b4c04f4a4d32"),
            "4C4C4544-0042-3510-8051-B4C04F4A4D32");
  // All zeros, and all Fs below, mean that no UUID was set.
  EXPECT_EQ(hardware::FirmwareUuid("00000000-0000-0000-0000-000000000000"), "");
  EXPECT_EQ(hardware::FirmwareUuid("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"), "");

  // SMBIOS's table of chassis types, at its ends and the common ones.
  const std::pair<uint32_t, const char*> chassis[] = {
      {0, ""},
      {1, "Other"},
      {2, "Unknown"},
      {3, "Desktop"},
      {9, "Laptop"},
      {10, "Notebook"},
      {17, "Main Server Chassis"},
      {23, "Rack Mount Chassis"},
      {30, "Tablet"},
      {35, "Mini PC"},
      {36, "Stick PC"},
      {37, ""},
  };
  // Types 0 and 37 lie just outside the table of 1 to 36 and have no name.
  for (const auto& [type, name] : chassis) EXPECT_EQ(hardware::ChassisName(type), name) << type;

  const auto hv = [](std::string signature, bool root = false) {
    return std::optional<cpuid::Hypervisor>(cpuid::Hypervisor{std::move(signature), root});
  };
  struct Vm {
    std::optional<cpuid::Hypervisor> hypervisor;
    // The name already derived from the firmware's texts, not the raw vendor string.
    std::string_view firmware;
    const char* expected;
    const char* why;
  } vms[] = {
      {hv(std::string("KVMKVMKVM\0\0\0", 12)), "QEMU", "KVM", "the processor's signature first"},
      {hv("TCGTCGTCGTCG"), "QEMU", "QEMU", "QEMU emulating"},
      {hv("Microsoft Hv"), "Hyper-V", "Hyper-V", "a Hyper-V guest"},
      {hv("Microsoft Hv", true), "", "", "Hyper-V's root partition is the machine"},
      {hv("Microsoft Hv", true), "VMware", "VMware", "Windows with VBS inside VMware"},
      {hv(std::string("KVMKVMKVM\0\0\0", 12)), "VirtualBox", "VirtualBox",
       "VirtualBox with KVM's interface"},
      {hv("ZZZZZZZZZZZZ"), "", "Other", "a hypervisor not known here"},
      {std::nullopt, "VMware", "VMware", "a hidden hypervisor bit"},
      {std::nullopt, "", "", "bare metal"},
  };
  // The signature outranks the firmware (KVM under QEMU's firmware is "KVM"), except that
  // VirtualBox's firmware outranks KVM's signature. A root partition counts as no hypervisor,
  // which leaves the answer to the firmware: "VMware" there, or nothing.
  for (const Vm& vm : vms)
    EXPECT_EQ(hardware::VirtualMachineOf(vm.hypervisor, vm.firmware), vm.expected) << vm.why;
  EXPECT_EQ(hardware::VirtualMachineOfFirmware("Microsoft Corporation", "Virtual Machine", ""),
            "Hyper-V");
  // The maker alone does not decide: Microsoft also builds real machines, so only the product
  // "Virtual Machine" above makes it Hyper-V.
  EXPECT_EQ(hardware::VirtualMachineOfFirmware("Microsoft Corporation", "Surface Laptop 4", ""),
            "");
  EXPECT_EQ(hardware::VirtualMachineOfFirmware("innotek GmbH", "VirtualBox", ""), "VirtualBox");
}

}  // namespace
}  // namespace veyrant
