// [Disks] and [Battery] of the Linux backend: on this machine against lsblk
// and the files of sys, and on fixture trees for the disks and batteries it
// does not have.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "linux/battery_readers.h"
#include "linux/disks_readers.h"
#include "linux/linux_platform.h"
#include "run_program.h"
#include "shell.h"

namespace veyrant {
namespace {

using testing::Shell;
using Kind = DiskFacts::Kind;
using State = BatteryFacts::State;

std::string Fixture(const std::string& name) { return std::string(VEYRANT_FIXTURES "/") + name; }

std::string KindName(Kind kind) {
  switch (kind) {
    case Kind::Nvme:
      return "NVMe";
    case Kind::Ssd:
      return "SSD";
    case Kind::Rotating:
      return "Rotating";
    case Kind::Usb:
      return "USB";
    case Kind::Virtual:
      return "Virtual";
    case Kind::Unknown:
      break;
  }
  return "Unknown";
}

// One disk as a line, so that a list compares and prints whole.
std::string Line(const DiskFacts& d) {
  std::ostringstream line;
  line << d.device << " model=" << d.model
       << " size=" << (d.sizeBytes ? std::to_string(*d.sizeBytes) : "-")
       << " kind=" << KindName(d.kind) << " serial=" << d.serial;
  return line.str();
}

std::vector<std::string> Lines(const std::vector<DiskFacts>& disks) {
  std::vector<std::string> lines;
  lines.reserve(disks.size());
  for (const DiskFacts& d : disks) lines.push_back(Line(d));
  return lines;
}

// ---- [Disks] ----

TEST(Disks, FixtureTrees) {
  struct Case {
    const char* tree;
    std::vector<std::string> expected;
  } cases[] = {
      {"disks-nvme-beside-usb-stick-and-rotating-sata",
       {// The NVMe disk's serial from its controller; the loop, mapped,
        // compressed-memory and optical devices are no disks.
        "/dev/nvme0n1 model=Samsung SSD 970 EVO Plus 500GB size=512110190592 kind=NVMe "
        "serial=S4EVNX0R812345K",
        // udev's serial, as lsblk shows it, over the drive's own page.
        "/dev/sda model=WDC WD10EZEX-08W size=1000204886016 kind=Rotating "
        "serial=WD-WCC6Y3KJ1234",
        // A USB stick says it rotates; its serial is the USB device's.
        "/dev/sdb model=Cruzer Blade size=30752636928 kind=USB serial=4C530001230101117282"}},
      {"disks-virtual-machine-with-only-a-virtio-disk",
       {"/dev/vda model= size=274877906944 kind=Virtual serial=overlayblk"}},
      {"disks-emulated-by-hypervisors",
       {// Emulated disks are virtual whatever bus or medium they claim.
        "/dev/nvme0n1 model=VMware Virtual NVMe Disk size=21474836480 kind=Virtual "
        "serial=VMware NVME_0000",
        "/dev/sda model=QEMU HARDDISK size=34359738368 kind=Virtual serial=",
        "/dev/sdb model=Virtual Disk size=137438953472 kind=Virtual serial="}},
      {"disks-card-reader-without-medium",
       {"/dev/sda model=CT500MX500SSD1 size=500107862016 kind=SSD serial="}},
      // The chip's boot areas are no disks of their own.
      {"disks-emmc-laptop-with-boot-areas",
       {"/dev/mmcblk0 model= size=62537072640 kind=SSD serial=0x5a1b2c3d"}},
      {"disks-named-past-nine-and-z",
       {"/dev/nvme2n1 model= size=1048576 kind=NVMe serial=",
        "/dev/nvme10n1 model= size=1048576 kind=NVMe serial=",
        "/dev/sdb model= size=1048576 kind=Unknown serial=",
        "/dev/sdz model= size=1048576 kind=Unknown serial=",
        "/dev/sdaa model= size=1048576 kind=Unknown serial=",
        "/dev/vda model= size=1048576 kind=Unknown serial="}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Lines(lx::ListDisks(Fixture(c.tree))), c.expected) << c.tree;
  EXPECT_THROW(lx::ListDisks(Fixture("no-such-tree")), RuntimeError);
}

TEST(Disks, SerialsOfUdevRecordsAndVpdPages) {
  const std::string record = "E:ID_SERIAL=Maker_Model_123\nE:ID_SERIAL_SHORT=123\n";
  EXPECT_EQ(lx::UdevProperty(record, "ID_SERIAL_SHORT"), "123");
  EXPECT_EQ(lx::UdevProperty(record, "ID_SERIAL"), "Maker_Model_123");
  EXPECT_EQ(lx::UdevProperty("S:disk/by-id/x\n", "ID_SERIAL"), "");
  using namespace std::string_literals;
  struct Case {
    std::string page;
    const char* expected;
    const char* why;
  } cases[] = {
      {"\0\x80\0\x08  ABC123"s, "ABC123", "padded"},
      {"\0\x80\0\x03"
       "ABCDEF"s,
       "ABC", "its length, not the file's"},
      {"\0\x80\0\x20"
       "ABC"s,
       "ABC", "a length beyond the file"},
      {"\0\x83\0\x03"
       "ABC"s,
       "", "another page"},
      {"\0\x80"s, "", "no header"},
  };
  for (const Case& c : cases) EXPECT_EQ(lx::SerialOfVpdPage(c.page), c.expected) << c.why;
}

// lsblk's whole disks: NAME, MODEL, SIZE, ROTA, TRAN, SERIAL, TYPE.
std::map<std::string, std::map<std::string, std::string>> LsblkDisks() {
  const auto r = Shell("lsblk -d -b -n -P -o NAME,MODEL,SIZE,ROTA,TRAN,SERIAL,TYPE");
  std::map<std::string, std::map<std::string, std::string>> disks;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    std::map<std::string, std::string> fields;
    for (std::size_t at = 0; (at = line.find("=\"", at)) != std::string::npos;) {
      const std::size_t start =
          line.rfind(' ', at) == std::string::npos ? 0 : line.rfind(' ', at) + 1;
      const std::size_t end = line.find('"', at + 2);
      fields[line.substr(start, at - start)] = line.substr(at + 2, end - at - 2);
      at = end;
    }
    // Compressed memory and an eMMC chip's boot areas are "disks" to lsblk;
    // an empty drive has size 0.
    const std::string& name = fields["NAME"];
    if (fields["TYPE"] == "disk" && fields["SIZE"] != "0" && !name.starts_with("zram") &&
        !(name.starts_with("mmcblk") && name.find("boot") != std::string::npos))
      disks["/dev/" + fields["NAME"]] = fields;
  }
  return disks;
}

TEST(Disks, ThisMachineAgreesWithLsblk) {
  LinuxPlatform os;
  const std::vector<DiskFacts> disks = os.ReadDisks();
  auto expected = LsblkDisks();
  ASSERT_FALSE(expected.empty()) << "lsblk lists no disk";
  for (const DiskFacts& disk : disks) {
    SCOPED_TRACE(Line(disk));
    ASSERT_TRUE(expected.contains(disk.device)) << "not a disk to lsblk";
    auto& tool = expected[disk.device];
    EXPECT_EQ(disk.model, tool["MODEL"]);
    ASSERT_TRUE(disk.sizeBytes);
    EXPECT_EQ(std::to_string(*disk.sizeBytes), tool["SIZE"]);
    // What lsblk says of the transport and the medium, where the disk is
    // not one a hypervisor makes (which says nothing true of either).
    const std::string name = disk.device.substr(5);
    const bool virtio = testing::Output("readlink -f /sys/block/" + name + "/device/driver")
                            .ends_with("/virtio_blk");
    if (virtio) {
      EXPECT_EQ(disk.kind, Kind::Virtual);
    } else if (tool["TRAN"] == "usb") {
      EXPECT_EQ(disk.kind, Kind::Usb);
    } else if (tool["TRAN"] == "nvme") {
      EXPECT_EQ(disk.kind, Kind::Nvme);
    } else if (disk.kind == Kind::Rotating || disk.kind == Kind::Ssd) {
      EXPECT_EQ(tool["ROTA"], disk.kind == Kind::Rotating ? "1" : "0");
    }
    // Without udev's database lsblk shows no serial; sys has virtio's.
    const std::string sysSerial = testing::Output("cat /sys/block/" + name + "/serial 2>/dev/null");
    if (!tool["SERIAL"].empty()) {
      EXPECT_EQ(disk.serial, tool["SERIAL"]);
    } else if (!sysSerial.empty()) {
      EXPECT_EQ(disk.serial, sysSerial);
    }
    expected.erase(disk.device);
  }
  for (const auto& [device, fields] : expected) ADD_FAILURE() << device << " missing";
}

TEST(Disks, TheReportShowsThem) {
  const auto r = testing::RunProgram({VEYRANT_EXE, "--report", "--details", "--section", "disks"});
  ASSERT_TRUE(r.finished);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Error Get_Disks"), std::string::npos) << r.out;
  for (const auto& [device, fields] : LsblkDisks())
    EXPECT_NE(r.out.find("Disk " + device + ":"), std::string::npos) << r.out;
}

// ---- [Battery] ----

std::string Line(const BatteryFacts& b) {
  const auto number = [](const auto& value) {
    return value ? std::to_string(*value) : std::string("-");
  };
  const char* unit = b.capacityInMilliampHours ? "mAh" : "mWh";
  return b.name + " charge=" + number(b.chargePercent) +
         " state=" + std::to_string(static_cast<int>(b.state)) + " full=" + number(b.fullCapacity) +
         unit + " design=" + number(b.designCapacity) + unit;
}

std::string Line(const PowerFacts& p) {
  std::string line = "adapter=";
  line += p.adapterOnline ? (*p.adapterOnline ? "online" : "offline") : "-";
  for (const BatteryFacts& b : p.batteries) line += "; " + Line(b);
  return line;
}

TEST(Battery, FixtureTrees) {
  const auto state = [](State s) { return std::to_string(static_cast<int>(s)); };
  struct Case {
    const char* tree;
    std::string expected;
  } cases[] = {
      // BAT0 counts energy and says its charge, BAT1 counts charge and
      // leaves the share to be worked out; the mouse's battery is not one.
      {"battery-laptop-with-two-batteries",
       "adapter=offline; BAT0 charge=76 state=" + state(State::Discharging) +
           " full=45900mWh design=57000mWh; BAT1 charge=90 state=" + state(State::NotCharging) +
           " full=2100mAh design=2200mAh"},
      {"battery-desktop-with-mains-and-a-wireless-mouse", "adapter=online"},
      // Design 0 is not told; the empty bay is no battery; one adapter of
      // two online is online.
      {"battery-without-design-capacity-two-adapters-empty-bay",
       "adapter=online; BAT0 charge=100 state=" + state(State::Full) +
           " full=41000mWh design=-mWh"},
      {"battery-none-on-a-server", "adapter=-"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Line(lx::ReadPowerSupplies(Fixture(c.tree))), c.expected) << c.tree;
  EXPECT_THROW(lx::ReadPowerSupplies(Fixture("no-such-tree")), RuntimeError);
}

TEST(Battery, ThisMachineAgreesWithSys) {
  LinuxPlatform os;
  const PowerFacts power = os.ReadPower();
  std::vector<std::string> names;
  for (const BatteryFacts& b : power.batteries) names.push_back(b.name);
  std::vector<std::string> expected;
  std::istringstream in(
      Shell(
          "cd /sys/class/power_supply 2>/dev/null && for s in *; do "
          "[ -e \"$s\" ] && [ \"$(cat $s/type)\" = Battery ] && [ \"$(cat $s/scope 2>/dev/null)\" "
          "!= Device ] && [ \"$(cat $s/present 2>/dev/null)\" != 0 ] && "
          "echo $s; done")
          .out);
  for (std::string name; std::getline(in, name);) expected.push_back(name);
  EXPECT_EQ(names, expected);
  const std::string mains = Shell("cat /sys/class/power_supply/*/type 2>/dev/null").out;
  EXPECT_EQ(power.adapterOnline.has_value(), mains.find("Mains") != std::string::npos);
}

}  // namespace
}  // namespace veyrant
