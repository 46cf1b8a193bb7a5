// [Disks] and [Battery] of the Win32 backend under Wine, against what the
// drivers answer this test and the Linux host behind Wine; and what the
// answers of a laptop's drivers, which Wine cannot be made to give, come to.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "win32/disks_battery.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"
#include "wine_host.h"

namespace veyrant {
namespace {

using Kind = DiskFacts::Kind;
using State = BatteryFacts::State;

// The escapes leave \\.\PhysicalDrive0 for n = 0, the path form by which CreateFileW opens a
// device and not a file. The tests compare this same text, narrowed, with DiskFacts::device.
std::wstring DrivePath(int n) { return L"\\\\.\\PhysicalDrive" + std::to_wstring(n); }

// A disk opened as any user may; closed with the object.
class Disk {
public:
  // An access of 0 asks for neither reading nor writing, which is enough to query the device's
  // properties. Sharing both ways lets the open succeed while others hold the disk.
  explicit Disk(const std::wstring& path, DWORD access = 0)
      : h_(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr)),
        error_(GetLastError()) {}
  // A copy would hold the same handle, and the second destructor would close it again.
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;
  ~Disk() {
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null, so that is the value to
    // test before closing.
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  bool Open() const { return h_ != INVALID_HANDLE_VALUE; }
  // Means something only while Open() is false: a successful open need not reset the thread's last
  // error.
  DWORD Error() const { return error_; }
  HANDLE Get() const { return h_; }

private:
  // Stays declared before error_: members are initialized in the order of declaration, so the
  // error is read just after CreateFileW. Swapped, error_ would hold what some earlier call left.
  HANDLE h_;
  DWORD error_;
};

// GoogleTest builds a new fixture for each TEST_F, so no test sees a Win32Platform that another
// one has used.
class Win32DetailsTest : public ::testing::Test {
protected:
  Win32Platform os;
};

// ---- [Disks] ----

TEST_F(Win32DetailsTest, DisksAreThePhysicalDrivesThatOpen) {
  const std::vector<DiskFacts> disks = os.ReadDisks();
  // An ASSERT, not an EXPECT: devices.front() below has no meaning on an empty list.
  ASSERT_FALSE(disks.empty()) << "Wine gives the prefix a disk";
  std::vector<std::string> devices;
  for (const DiskFacts& d : disks) devices.push_back(d.device);
  // Each drive number that opens, in order, up to a run of missing ones.
  std::vector<std::string> expected;
  // Tries the numbers 0 to 15 and passes over gaps. Each number that does not open must be missing
  // outright; a drive refused for another reason, such as a sharing violation, fails the test and
  // does not count as absent.
  for (int n = 0; n < 16; ++n) {
    const Disk disk(DrivePath(n));
    if (disk.Open()) {
      expected.push_back(win32::Narrow(DrivePath(n)));
    } else {
      EXPECT_EQ(disk.Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << n;
    }
  }
  // Comparing whole vectors checks order and count as well, so a drive listed twice or out of turn
  // fails.
  EXPECT_EQ(devices, expected);
  EXPECT_EQ(devices.front(), "\\\\.\\PhysicalDrive0");
}

// Asks each disk for its length through two handles, one without rights and one with GENERIC_READ,
// and derives from the second answer whether ReadDisks may report a size at all.
TEST_F(Win32DetailsTest, ASizeOnlyFromALengthThatIsTold) {
  for (const DiskFacts& d : os.ReadDisks()) {
    SCOPED_TRACE(d.device);
    const std::wstring path = win32::Widen(d.device);
    // Without rights the length is refused, as on Windows; with them Wine
    // does not know it, and its geometry is made up: no size then.
    const Disk any(path);
    GET_LENGTH_INFORMATION length{};
    DWORD received = 0;
    // The control code itself demands read access, so the handle opened with access 0 is turned
    // down before any length is looked up.
    EXPECT_EQ(DeviceIoControl(any.Get(), IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length,
                              sizeof length, &received, nullptr),
              FALSE);
    // Read straight after the call it belongs to, since another Win32 call in between could
    // overwrite the thread's last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    const Disk readable(path, GENERIC_READ);
    ASSERT_TRUE(readable.Open()) << "Wine's user may read its disks";
    if (DeviceIoControl(readable.Get(), IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length,
                        sizeof length, &received, nullptr) != 0) {
      // Stops here when the size is absent, because the next line dereferences the optional.
      ASSERT_TRUE(d.sizeBytes);
      EXPECT_EQ(*d.sizeBytes, static_cast<uint64_t>(length.Length.QuadPart));
    } else {
      // With read rights granted, a refusal would point to the handle and not to a driver that
      // lacks the answer.
      EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      // The streamed *d.sizeBytes is evaluated only when the expectation fails, which is just when
      // the optional holds a value.
      EXPECT_FALSE(d.sizeBytes) << *d.sizeBytes << " bytes: the geometry's, made up";
    }
  }
}

TEST_F(Win32DetailsTest, DiskNamesAndKindAsTheDriverTellsThem) {
  for (const DiskFacts& d : os.ReadDisks()) {
    SCOPED_TRACE(d.device);
    const Disk disk(win32::Widen(d.device));
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    // The answer has no fixed size: the descriptor comes first and its strings follow in the same
    // buffer, so there must be room for both.
    std::vector<char> buffer(4096);
    DWORD received = 0;
    ASSERT_NE(DeviceIoControl(disk.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query,
                              buffer.data(), static_cast<DWORD>(buffer.size()), &received, nullptr),
              FALSE);
    STORAGE_DEVICE_DESCRIPTOR descriptor{};
    // Copies the fixed part into a properly aligned object of its own; the strings stay behind in
    // the buffer, where the offsets point.
    std::memcpy(&descriptor, buffer.data(), sizeof descriptor);
    // Offsets count from the start of the buffer, and 0 means that the device gives no such
    // string. Without that check, 0 would read the descriptor's own first bytes as text.
    const auto text = [&](DWORD offset) {
      return offset == 0 ? std::string() : std::string(buffer.data() + offset);
    };
    // An empty text is no value; the record holds it empty, not blank.
    EXPECT_EQ(d.model.empty(),
              text(descriptor.ProductIdOffset).find_first_not_of(' ') == std::string::npos);
    // find_first_not_of gives npos for an empty text and for one of blanks alone, so a serial of
    // four blanks must be reported as empty. Only presence is compared here, not the wording.
    EXPECT_EQ(d.serial.empty(),
              text(descriptor.SerialNumberOffset).find_first_not_of(' ') == std::string::npos);
    // The same query is used again with another property; QueryType keeps its value from above.
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
    const bool told =
        DeviceIoControl(disk.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &penalty,
                        sizeof penalty, &received, nullptr) != 0;
    // Wine's disk is on a SCSI bus and tells no seek penalty: of unknown kind.
    if (!told && descriptor.BusType == BusTypeScsi) {
      EXPECT_EQ(d.kind, Kind::Unknown);
    }
  }
}

// Calls DiskKind directly, so no disk is needed. The rows also fix which sign wins: bus 0x11
// without penalty is Nvme for the Samsung but Virtual once the product names VMware, and a USB bus
// outweighs a seek penalty.
TEST(Win32DiskKind, FromBusSeekPenaltyAndNames) {
  const auto bus = [](int value) { return static_cast<STORAGE_BUS_TYPE>(value); };
  struct Case {
    STORAGE_BUS_TYPE bus;
    // Empty when the driver does not answer, which differs from false: the same CT500MX500SSD1 on
    // bus 0xB is Ssd with false and Unknown with nothing.
    std::optional<bool> seekPenalty;
    const char* vendor;
    const char* product;
    Kind expected;
    const char* why;
  } cases[] = {
      {bus(0x11), false, "", "Samsung SSD 970 EVO Plus 500GB", Kind::Nvme, "NVMe bus"},
      {BusTypeUsb, true, "SanDisk", "Cruzer Blade", Kind::Usb, "a stick claims to rotate"},
      {bus(0xB), true, "", "WDC WD10EZEX-08WN4A0", Kind::Rotating, "SATA with seek penalty"},
      {bus(0xB), false, "", "CT500MX500SSD1", Kind::Ssd, "SATA without"},
      {bus(0xB), std::nullopt, "", "CT500MX500SSD1", Kind::Unknown, "XP tells no penalty"},
      {BusTypeScsi, std::nullopt, "", "", Kind::Unknown, "as Wine answers"},
      {bus(0xE), false, "", "", Kind::Virtual, "a virtual bus"},
      {bus(0xF), false, "Msft", "Virtual Disk", Kind::Virtual, "a mounted VHD"},
      {BusTypeScsi, true, "VMware", "Virtual disk", Kind::Virtual, "VMware's SCSI disk"},
      {bus(0x11), false, "", "VMware Virtual NVMe Disk", Kind::Virtual, "VMware's NVMe disk"},
      {BusTypeAta, true, "", "QEMU HARDDISK", Kind::Virtual, "QEMU's"},
      {BusTypeAta, true, "", "VBOX HARDDISK", Kind::Virtual, "VirtualBox's"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win32::DiskKind(c.bus, c.seekPenalty, c.vendor, c.product), c.expected) << c.why;
}

// ---- [Battery] ----

// The host's system batteries, as Linux lists them.
int HostBatteries() {
  int count = 0;
  const std::wstring folder = wine::HostPath("/sys/class/power_supply");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  // A host without this folder counts as one without batteries.
  if (search == INVALID_HANDLE_VALUE) return 0;
  // FindFirstFileW has already delivered the first entry, so the body runs once before
  // FindNextFileW is asked.
  do {
    const std::wstring supply = folder + L"\\" + found.cFileName;
    // Sysfs values end in a newline, so prefixes are compared and not whole texts. The scope
    // Device marks the battery of a peripheral, such as a wireless mouse, which does not power the
    // host.
    if (wine::FileBytes(supply + L"\\type").starts_with("Battery") &&
        !wine::FileBytes(supply + L"\\scope").starts_with("Device"))
      ++count;
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
  return count;
}

TEST_F(Win32DetailsTest, NoBatteryOnAHostWithoutOneAndTheAdapterOnline) {
  ASSERT_EQ(HostBatteries(), 0) << "a host without a battery, as the tests' machines are";
  SYSTEM_POWER_STATUS status{};
  ASSERT_NE(GetSystemPowerStatus(&status), FALSE);
  EXPECT_EQ(status.BatteryFlag & 128, 128) << "no system battery";
  const PowerFacts power = os.ReadPower();
  EXPECT_TRUE(power.batteries.empty());
  // The optional keeps "not known" apart from "offline", so its presence is asserted before its
  // value is read.
  ASSERT_TRUE(power.adapterOnline);
  EXPECT_TRUE(*power.adapterOnline);
}

// Runs the built program as a process of its own, so the command line, the section filter and the
// layout with its CR LF line ends are checked along with the facts.
TEST_F(Win32DetailsTest, TheReportSaysSo) {
  const wine::Run r = wine::RunProgram(L"\"" + wine::VeyrantExe() +
                                       L"\" --report --details --section disks,battery");
  ASSERT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_NE(r.out.find("[Disks]\r\nDisk \\\\.\\PhysicalDrive0:\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[Battery]\r\nNo battery\r\nPower Adapter = Online\r\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Error Get_"), std::string::npos) << r.out;
}

// Puts all fields into one text, so that a single comparison covers the whole record and a failure
// prints it. An absent number shows as "-", which keeps it apart from a real 0; the unit is
// printed even when both capacities are absent.
std::string Line(const BatteryFacts& b) {
  const auto number = [](const auto& value) {
    return value ? std::to_string(*value) : std::string("-");
  };
  return b.name + " charge=" + number(b.chargePercent) +
         " state=" + std::to_string(static_cast<int>(b.state)) + " full=" + number(b.fullCapacity) +
         " design=" + number(b.designCapacity) + (b.capacityInMilliampHours ? " mAh" : " mWh");
}

// Expected texts take the number from the enum itself, so reordering State does not break them.
std::string StateNumber(State s) { return std::to_string(static_cast<int>(s)); }

TEST(Win32BatteryDevice, InformationAndStatus) {
  constexpr ULONG kSystem = BATTERY_SYSTEM_BATTERY;
  constexpr ULONG kUnknown = BATTERY_UNKNOWN_CAPACITY;
  struct Case {
    BATTERY_INFORMATION info;
    std::optional<BATTERY_STATUS> status;
    std::string expected;
    const char* why;
  };
  // Sets the three fields that the cases vary; the braces leave the rest of the structure zero.
  const auto info = [](ULONG capabilities, ULONG designed, ULONG full) {
    BATTERY_INFORMATION i{};
    i.Capabilities = capabilities;
    i.DesignedCapacity = designed;
    i.FullChargedCapacity = full;
    return i;
  };
  // Returns an optional so that a row can put std::nullopt in the same place for a battery that
  // gave no status.
  const auto status = [](ULONG powerState, ULONG capacity) {
    BATTERY_STATUS s{};
    s.PowerState = powerState;
    s.Capacity = capacity;
    return std::optional<BATTERY_STATUS>(s);
  };
  // The charge is a share of the full capacity, not of the designed one, and is rounded: 34884 of
  // 45900 is 76, and 20000 of 45900, or 43.57, is 44. On line without charging, 41000 of 41000 is
  // Full while 36720 of 45900, or 80, is NotCharging.
  const Case cases[] = {
      {info(kSystem, 57000, 45900), status(BATTERY_DISCHARGING, 34884),
       "B charge=76 state=" + StateNumber(State::Discharging) + " full=45900 design=57000 mWh",
       "discharging"},
      {info(kSystem, 57000, 45900), status(BATTERY_POWER_ON_LINE | BATTERY_CHARGING, 20000),
       "B charge=44 state=" + StateNumber(State::Charging) + " full=45900 design=57000 mWh",
       "charging on line"},
      {info(kSystem, 0, 41000), status(BATTERY_POWER_ON_LINE, 41000),
       "B charge=100 state=" + StateNumber(State::Full) + " full=41000 design=- mWh",
       "full, no design capacity told"},
      {info(kSystem, 57000, 45900), status(BATTERY_POWER_ON_LINE, 36720),
       "B charge=80 state=" + StateNumber(State::NotCharging) + " full=45900 design=57000 mWh",
       "held at 80 % on line"},
      {info(kSystem | BATTERY_CAPACITY_RELATIVE, 100, 100), status(BATTERY_DISCHARGING, 63),
       "B charge=63 state=" + StateNumber(State::Discharging) + " full=- design=- mWh",
       "relative capacities have no unit"},
      {info(kSystem, kUnknown, kUnknown), status(BATTERY_DISCHARGING, kUnknown),
       "B charge=- state=" + StateNumber(State::Discharging) + " full=- design=- mWh",
       "nothing known"},
      {info(kSystem, 57000, 45900), std::nullopt,
       "B charge=- state=" + StateNumber(State::Unknown) + " full=45900 design=57000 mWh",
       "no status"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Line(win32::BatteryOfDevice("B", c.info, c.status)), c.expected) << c.why;
}

// SYSTEM_POWER_STATUS sums up all batteries in one percentage, so the result has at most one
// entry, called "Battery", and no capacities.
TEST(Win32PowerStatus, AdapterAndAllBatteriesAsOne) {
  struct Case {
    BYTE acLine;
    BYTE flag;
    BYTE percent;
    std::string expected;
  };
  // 255 means unknown in each of the three fields. As a flag it has the bits of 128 and of 8 set
  // too, yet must yield neither a charging battery nor any other. With flag 4 the battery stays
  // listed although its percentage of 255 becomes "-".
  const Case cases[] = {
      {1, 128, 255, "adapter=1"},  // a desktop, and Wine on a host without a battery
      {255, 128, 255, "adapter=-"},
      {0, 2, 35,
       "adapter=0; Battery charge=35 state=" + StateNumber(State::Discharging) +
           " full=- design=- mWh"},
      {1, 8 | 1, 75,
       "adapter=1; Battery charge=75 state=" + StateNumber(State::Charging) +
           " full=- design=- mWh"},
      {1, 1, 100,
       "adapter=1; Battery charge=100 state=" + StateNumber(State::Full) + " full=- design=- mWh"},
      {1, 255, 255, "adapter=1"},  // the status is not known
      {0, 4, 255,
       "adapter=0; Battery charge=- state=" + StateNumber(State::Discharging) +
           " full=- design=- mWh"},
  };
  for (const Case& c : cases) {
    SYSTEM_POWER_STATUS status{};
    status.ACLineStatus = c.acLine;
    status.BatteryFlag = c.flag;
    status.BatteryLifePercent = c.percent;
    const PowerFacts power = win32::PowerOfStatus(status);
    std::string line = "adapter=";
    line += power.adapterOnline ? (*power.adapterOnline ? "1" : "0") : "-";
    // Adds a part for each battery, so one too many shows up in the comparison as clearly as one
    // missing.
    for (const BatteryFacts& b : power.batteries) line += "; " + Line(b);
    EXPECT_EQ(line, c.expected);
  }
}

}  // namespace
}  // namespace veyrant
