// The readers of the Linux backend on texts and on fixture trees: the cases
// a real machine cannot be made to show. The POSIX readers it shares are in
// posix_readers_test.cpp.
#include "linux/readers.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_values.h"
#include "posix/helper_process.h"

namespace veyrant::lx {
namespace {

std::string Fixture(const std::string& name) { return std::string(VEYRANT_FIXTURES "/") + name; }

// ---- [System] ----

TEST(KernelRelease, MajorMinorAndPatch) {
  struct Case {
    const char* release;
    KernelVersion expected;
  } cases[] = {
      {"6.1.0-18-amd64", {6, 1, 0}},      // Debian
      {"6.18.44-fc-v5701", {6, 18, 44}},  // a patch level of two digits
      {"5.15.153.1-microsoft-standard-WSL2", {5, 15, 153}},
      {"4.19", {4, 19, 0}},  // no patch level
      {"6.9.0+", {6, 9, 0}},
      {"", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const KernelVersion v = ParseKernelRelease(c.release);
    EXPECT_EQ(v.major, c.expected.major) << c.release;
    EXPECT_EQ(v.minor, c.expected.minor) << c.release;
    EXPECT_EQ(v.patch, c.expected.patch) << c.release;
  }
}

TEST(BootMode, FromTheKernelCommandLine) {
  struct Case {
    const char* cmdline;
    std::optional<int32_t> expected;
    const char* why;
  } cases[] = {
      {"root=/dev/sda1 ro quiet splash", std::nullopt, "no target named"},
      {"root=/dev/sda1 systemd.unit=rescue.target", 1, "rescue"},
      {"root=/dev/sda1 systemd.unit=emergency", 1, "emergency without suffix"},
      {"root=/dev/sda1 single", 1, "the old single-user word"},
      {"root=/dev/sda1 ro 1\n", 1, "runlevel 1"},
      {"root=/dev/sda1 systemd.unit=multi-user.target", 0, "another target is normal"},
      {"root=/dev/sda1 S systemd.unit=graphical.target", 0, "the last word wins"},
      {"root=/dev/sda1 rd.systemd.unit=emergency.target", std::nullopt, "the initrd's target"},
  };
  for (const Case& c : cases) EXPECT_EQ(BootModeFromCommandLine(c.cmdline), c.expected) << c.why;
}

TEST(BootMode, CommandLineBeforeDefaultTarget) {
  EXPECT_EQ(CleanBootMode(Fixture("boot-rescue-on-command-line")), 1);
  EXPECT_EQ(CleanBootMode(Fixture("boot-default-target-rescue")), 1);
  EXPECT_EQ(CleanBootMode(Fixture("boot-command-line-overrides-default-target")), 0);
  EXPECT_EQ(CleanBootMode(Fixture("boot-graphical-default")), 0);
}

TEST(Processor, WindowsCodeOfTheArchitecture) {
  struct Case {
    const char* machine;
    int32_t type;
  } cases[] = {{"x86_64", 8664}, {"i686", 586},  {"i586", 586},    {"i486", 486},
               {"i386", 386},    {"ia64", 2200}, {"mips64", 4000}, {"aarch64", 0}};
  for (const Case& c : cases) EXPECT_EQ(ProcessorTypeFor(c.machine), c.type) << c.machine;
}

// ---- [Memory] ----

TEST(Memory, MemInfoInBytes) {
  const char* modern =
      "MemTotal:       16318460 kB\nMemFree:         1092368 kB\nMemAvailable:   11223344 kB\n"
      "Buffers:          413756 kB\nCached:          9010100 kB\nSwapTotal:       2097148 kB\n"
      "SwapFree:        2097000 kB\n";
  const PhysicalMemory m = ParseMemInfo(modern);
  EXPECT_EQ(m.total, 16318460ull * 1024);
  EXPECT_EQ(m.available, 11223344ull * 1024);
  EXPECT_EQ(m.swapTotal, 2097148ull * 1024);
  EXPECT_EQ(m.swapFree, 2097000ull * 1024);
  // Kernels before 3.14 have no MemAvailable.
  const char* old = "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 300 kB\n";
  EXPECT_EQ(ParseMemInfo(old).available, 420u * 1024);
  EXPECT_EQ(ParseMemInfo("").total, 0u);
  EXPECT_EQ(ProcBytes("VmSize:\t   12345 kB\nVmRSS: 1 kB\n", "VmSize"), 12345u * 1024);
  EXPECT_FALSE(ProcBytes("VmSizeX: 5 kB\n", "VmSize"));
}

TEST(Memory, AddressSpaceUpToThePowerOfTwoAboveTheStack) {
  const uint64_t stack47 = 0x7ffc12345678;  // x86_64, 47 bits
  EXPECT_EQ(UserAddressSpace(stack47, 1 << 20, UINT64_MAX).total, uint64_t{1} << 47);
  EXPECT_EQ(UserAddressSpace(stack47, 1 << 20, UINT64_MAX).available,
            (uint64_t{1} << 47) - (1 << 20));
  EXPECT_EQ(UserAddressSpace(0xffffd000, 0, UINT64_MAX).total,
            uint64_t{1} << 32);  // 32-bit process
  // An address-space limit is what the process may use.
  EXPECT_EQ(UserAddressSpace(stack47, 3u << 30, 2u << 30).total, 2u << 30);
  EXPECT_EQ(UserAddressSpace(stack47, 3u << 30, 2u << 30).available, 0u);
}

// ---- [Directories] ----

TEST(TempDirectory, TmpdirWhenAbsoluteWithItsClosingSeparator) {
  struct Case {
    const char* tmpdir;
    const char* path;
    const char* why;
  } cases[] = {
      {nullptr, "/tmp/", "unset"},
      {"", "/tmp/", "empty"},
      {"relative/dir", "/tmp/", "not absolute"},
      {"/var/tmp/user", "/var/tmp/user/", "the separator added"},
      {"/var/tmp/", "/var/tmp/", "already there: not doubled"},
      {"/var/tmp//", "/var/tmp//", "two: left as they are"},
      {"/", "/", "the root"},
  };
  for (const Case& c : cases) EXPECT_EQ(TempDirectory(c.tmpdir), c.path) << c.why;
}

// ---- [Region Locale] ----

TEST(Pictures, StrftimeInTheWindowsForm) {
  struct Case {
    const char* format;
    const char* expected;
    const char* why;
  } cases[] = {
      {"%m/%d/%Y", "MM/dd/yyyy", "en_US"},
      {"%d.%m.%Y", "dd.MM.yyyy", "de_DE, ru_RU"},
      {"%d/%m/%y", "dd/MM/yy", "two-digit year"},
      {"%Y-%m-%d", "yyyy-MM-dd", "ISO"},
      {"%e.%-m.%Y", "d.M.yyyy", "unpadded day and month"},
      {"%Y年%m月%d日", "yyyy'年'MM'月'dd'日'", "letters of a script stay literal"},
      {"%F", "yyyy-MM-dd", "a composite"},
      {"%T", "HH:mm:ss", "de_DE, ru_RU time"},
      {"%r", "hh:mm:ss tt", "en_US time through its 12-hour picture"},
      {"%H h %M", "HH' h 'mm", "a letter among the blanks is quoted"},
      {"%I:%M:%S %p %Z", "hh:mm:ss tt", "en_IN: no picture for the zone, nor its blank"},
      {"%Z %I:%M:%S %p", "hh:mm:ss tt", "ar_EG: the zone first, and the blank after it"},
      {"%H:%M %Z %p", "HH:mm tt", "between two fields: one blank stays"},
      {"%H:%M:%S%Z", "HH:mm:ss", "no blank to take"},
      {"%d'%m", "dd''''MM", "a quote is doubled inside quotes"},
      {"%Ey/%Om/%Od", "yyyy/MM/dd", "alternative digits; the era's year whole, as %x shows it"},
      {"%d/%m/%Ey", "dd/MM/yyyy", "th_TH: the Buddhist era's four-digit year"},
      {"100%%", "100%", "a percent sign"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowsPicture(c.format, "%I:%M:%S %p"), c.expected) << c.why;
}

TEST(Pictures, LocaleNamesForIcu) {
  struct Case {
    const char* name;
    const char* id;
  } cases[] = {{"de_DE.UTF-8", "de_DE"},  {"en_US", "en_US"},
               {"ru_RU.KOI8-R", "ru_RU"}, {"sr_RS.UTF-8@latin", "sr_Latn_RS"},
               {"de_DE@euro", "de_DE"},   {"C", ""},
               {"C.UTF-8", ""},           {"POSIX", ""}};
  for (const Case& c : cases) EXPECT_EQ(IcuLocaleId(c.name), c.id) << c.name;
}

// ---- [Drives] ----

TEST(Drives, MountInfoFieldsAndEscapes) {
  const auto mounts = ParseMountInfo(
      "39 22 8:17 / /media/alice/USB\\040STICK rw shared:44 master:1 - vfat /dev/sdb1 rw\n"
      "30 22 0:31 /@home /home rw - btrfs /dev/sda1 rw\n"
      "broken line\n");
  ASSERT_EQ(mounts.size(), 2u);
  EXPECT_EQ(mounts[0].major, 8u);
  EXPECT_EQ(mounts[0].minor, 17u);
  EXPECT_EQ(mounts[0].mountPoint, "/media/alice/USB STICK");
  EXPECT_EQ(mounts[0].fsType, "vfat");
  EXPECT_EQ(mounts[0].source, "/dev/sdb1");
  EXPECT_EQ(mounts[1].root, "/@home");
  EXPECT_EQ(mounts[0].superOptions, "rw");
}

TEST(Drives, MountInfoEscapesInEveryNameField) {
  // The kernel writes a blank, tab, line end or backslash of a name as \ooo.
  struct Case {
    const char* written;
    const char* name;
    const char* why;
  } cases[] = {
      {"/mnt/two\\040words", "/mnt/two words", "a blank"},
      {"/mnt/tab\\011stop", "/mnt/tab\tstop", "a tab"},
      {"/mnt/line\\012end", "/mnt/line\nend", "a line end"},
      {"/mnt/back\\134slash", "/mnt/back\\slash", "a backslash"},
      {"/mnt/trailing\\040", "/mnt/trailing ", "an escape that ends the field"},
      {"/mnt/a\\134040b", "/mnt/a\\040b", "a backslash written before digits"},
      {"/mnt/not\\08", "/mnt/not\\08", "no three octal digits: as written"},
  };
  for (const Case& c : cases) {
    // The same text as root, mount point, source and super options.
    std::string line = "40 22 0:41 ";
    line.append(c.written).append(" ").append(c.written).append(" rw - tmpfs ");
    line.append(c.written).append(" ").append(c.written);
    const auto mounts = ParseMountInfo(line);
    ASSERT_EQ(mounts.size(), 1u) << c.why;
    EXPECT_EQ(mounts[0].root, c.name) << c.why;
    EXPECT_EQ(mounts[0].mountPoint, c.name) << c.why;
    EXPECT_EQ(mounts[0].source, c.name) << c.why;
    EXPECT_EQ(mounts[0].superOptions, c.name) << c.why;
  }
}

TEST(Drives, ATreeIsAVolumesRootOrABtrfsSubvolume) {
  struct Case {
    const char* line;
    bool tree;
    const char* why;
  } cases[] = {
      {"1 0 8:1 / /data rw - ext4 /dev/sda1 rw", true, "a volume's root"},
      {"1 0 8:1 /photos /srv/photos rw - ext4 /dev/sda1 rw", false, "a folder bound elsewhere"},
      {"1 0 0:31 /@home /home rw - btrfs /dev/sda2 rw,subvolid=257,subvol=/@home", true,
       "a subvolume"},
      {"1 0 0:31 /@home/alice /srv/alice rw - btrfs /dev/sda2 rw,subvolid=257,subvol=/@home", false,
       "a folder of a subvolume"},
      {"1 0 0:31 /@home /home rw - btrfs /dev/sda2 rw,subvol=/@home,ssd", true,
       "subvol= among other options"},
      {"1 0 8:1 /@home /home rw - ext4 /dev/sda1 rw,subvol=/@home", false,
       "only btrfs has subvolumes"},
  };
  for (const Case& c : cases) {
    const auto mounts = ParseMountInfo(c.line);
    ASSERT_EQ(mounts.size(), 1u) << c.why;
    EXPECT_EQ(IsTreeRoot(mounts[0]), c.tree) << c.why;
  }
}

TEST(Drives, AVolumeOfABtrfsLaptopOncePerTree) {
  struct Expected {
    const char* name;
    const char* fsType;
    int32_t type;
    const char* volume;
  } expected[] = {
      {"/", "btrfs", kDriveFixed, "btrfs:5e1fd1c6-4d0b-4f8e-9a3a-7b2c1d0e9f8a"},
      {"/home", "btrfs", kDriveFixed, "btrfs:5e1fd1c6-4d0b-4f8e-9a3a-7b2c1d0e9f8a"},
      {"/boot", "ext4", kDriveFixed, "dev:259:2"},  // its own partition, its own volume
      {"/boot/efi", "vfat", kDriveFixed, "dev:259:1"},
      {"/var/lib/data", "ext4", kDriveFixed, "dev:253:0"},  // LVM on the laptop's disk
      {"/mnt/nas", "nfs4", kDriveNetwork, "net:nas.local:/export"},
      {"/media/alice/Secret", "ext4", kDriveRemovable, "dev:253:1"},  // LUKS on a stick
      {"/.snapshots", "btrfs", kDriveFixed, "btrfs:5e1fd1c6-4d0b-4f8e-9a3a-7b2c1d0e9f8a"},
  };
  // Left out: the snap (squashfs) and the erofs image, a folder of /home
  // bound at /srv/photos, /home mounted again, a container's overlay, the
  // same export over NFS 3, and a folder of /boot bound at /mnt/grub.
  const std::string root = Fixture("drives-btrfs-laptop-with-lvm-luks-stick-binds-and-snaps");
  const auto drives = ListDrives(root);
  ASSERT_EQ(drives.size(), std::size(expected));
  for (std::size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].name, expected[i].name) << i;
    EXPECT_EQ(drives[i].type, expected[i].type) << expected[i].name;
    EXPECT_EQ(drives[i].fsType, expected[i].fsType) << expected[i].name;
    EXPECT_EQ(drives[i].volume, expected[i].volume) << expected[i].name;
    EXPECT_TRUE(drives[i].mounted) << expected[i].name;
  }
  // A mapped device lies on the disk below it.
  EXPECT_EQ(drives[4].diskFolder, root + "/sys/block/nvme0n1");
  EXPECT_EQ(drives[6].diskFolder, root + "/sys/block/sdb");
}

TEST(Drives, AContainerShowsFoldersOfAHostVolumeAsOneVolume) {
  // Only folders of the host's volume are bound in: each one is listed
  // (nothing else shows the volume) and all name the same volume.
  const auto drives = ListDrives(Fixture("drives-container-sees-only-folders-of-host-volumes"));
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].name, "/var/lib/mysql");
  // Not /src-again, the same folder, nor the files bound over /etc/hostname
  // and /etc/resolv.conf.
  EXPECT_EQ(drives[1].name, "/src");
  for (const auto& drive : drives) {
    EXPECT_EQ(drive.type, kDriveFixed) << drive.name;
    EXPECT_EQ(drive.volume, "dev:259:2") << drive.name;
  }
}

TEST(Drives, WhatAUserCallsDrivesInMountOrder) {
  struct Expected {
    const char* name;
    const char* fsType;
    int32_t type;
    bool mounted;
  } expected[] = {
      {"/", "ext4", kDriveFixed, true},
      {"/boot/efi", "vfat", kDriveFixed, true},
      {"/home", "btrfs", kDriveFixed, true},  // no major number, found by its device
      {"/tmp", "tmpfs", kDriveRamDisk, true},
      {"/mnt/nas", "nfs4", kDriveNetwork, true},
      {"/media/alice/USB STICK", "vfat", kDriveRemovable, true},
      {"/mnt/cdrom", "iso9660", kDriveCdRom, true},
      {"/mnt/zram", "ext4", kDriveRamDisk, true},
      {"/mnt/old", "tmpfs", kDriveRamDisk, true},  // the second mount, which hides the first
      {"/mnt/iso", "iso9660", kDriveCdRom, true},  // a disc image on a loop device
      {"/dev/sdc", "", kDriveRemovable, false},    // a card reader without a card
      {"/dev/sr0", "", kDriveCdRom, false},        // an empty optical drive
  };
  // Left out: proc, sys, devtmpfs, cgroup, the system's tmpfs under /dev and
  // /run, a snap package, a file bound over /etc/hostname, a second mount of
  // the root volume, the gvfs bridge and an automount point.
  const auto drives = ListDrives(Fixture("drives-desktop-with-usb-stick-nas-and-empty-cd"));
  ASSERT_EQ(drives.size(), std::size(expected));
  for (std::size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].name, expected[i].name) << i;
    EXPECT_EQ(drives[i].type, expected[i].type) << expected[i].name;
    EXPECT_EQ(drives[i].fsType, expected[i].fsType) << expected[i].name;
    EXPECT_EQ(drives[i].mounted, expected[i].mounted) << expected[i].name;
  }
  EXPECT_EQ(drives[0].device, "/dev/nvme0n1p2");
  EXPECT_TRUE(drives[4].device.empty()) << "a network drive has no device to probe";
  EXPECT_TRUE(MediumPresent(drives[6].diskFolder)) << "the mounted CD";
  EXPECT_FALSE(MediumPresent(drives[10].diskFolder)) << "the empty drive";
}

TEST(Drives, SerialAsWindowsShowsIt) {
  struct Case {
    const char* fsType;
    const char* uuid;
    uint32_t serial;
    const char* why;
  } cases[] = {
      {"vfat", "D4E8-3A1B", 0xD4E83A1B, "FAT: the volume id itself"},
      {"exfat", "1A2B-3C4D", 0x1A2B3C4D, "exFAT: the same form"},
      {"ntfs", "0123456789ABCDEF", 0x89ABCDEF, "NTFS: the low half of the 64-bit serial"},
      {"fuseblk", "0123456789ABCDEF", 0x89ABCDEF, "NTFS through ntfs-3g"},
      {"ext4", "e925ecb7-ead8-467d-8873-545499f0ee5c", 0xE925ECB7, "the first 32 bits of a UUID"},
      {"xfs", "1234", 0x1234, "a short id"},
      {"ext4", "", 0, "no id"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SerialFromUuid(c.fsType, c.uuid), static_cast<int32_t>(c.serial)) << c.why;
  EXPECT_EQ(SerialFromUuid("vfat", "D4E8-3A1B"), -722978277) << "a top bit set is negative";
}

// A probe that never returns, as statfs of a dead server: the caller has its
// answer (none) at the deadline, and the helper is ended behind it.
TEST(Drives, AProbeThatNeverAnswersGivesNothingAtItsDeadline) {
  const auto start = std::chrono::steady_clock::now();
  HelperProcess hung(
      [](int /*fd*/) {
        for (;;) ::pause();
      },
      std::chrono::milliseconds(200));
  EXPECT_FALSE(hung.Answer());
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_LT(waited, std::chrono::seconds(10)) << "bounded by the deadline, not by the probe";
}

TEST(Drives, AProbeThatAnswersInTimeGivesItsWholeAnswer) {
  HelperProcess space(
      [](int fd) {
        struct statvfs info {};
        if (::statvfs("/", &info) != 0) return;
        const VolumeSpace v = SpaceOf(info);
        WriteAll(fd, std::to_string(v.total) + " " + std::string(70000, 'x'));
      },
      std::chrono::seconds(30));
  ASSERT_TRUE(space.Answer());
  EXPECT_GT(std::stod(*space.Answer()), 0) << "the answer is longer than a pipe holds";
  EXPECT_EQ(space.Answer()->size() - space.Answer()->find(' ') - 1, 70000u);
}

TEST(Drives, AProbeThatFailsGivesNothing) {
  HelperProcess failing(
      [](int fd) {
        WriteAll(fd, "half an answer");
        throw std::runtime_error("lost");
      },
      std::chrono::seconds(30));
  EXPECT_FALSE(failing.Answer());
  EXPECT_EQ(failing.Received(), "half an answer");
}

// ---- [Screen], [Sound] ----

TEST(Screen, TheDrmCardsPciDevice) {
  const auto intel = FirstDrmPciDevice(Fixture("drm-intel-adapter-on-pci"));
  ASSERT_TRUE(intel);
  EXPECT_EQ(intel->card, "card0");
  EXPECT_EQ(intel->pci.vendor, 0x8086);
  EXPECT_EQ(intel->pci.device, 0x1916);
  // virtio-gpu: the DRM device is a virtio device below its PCI function.
  const auto virtio = FirstDrmPciDevice(Fixture("drm-virtio-gpu-below-pci"));
  ASSERT_TRUE(virtio);
  EXPECT_EQ(virtio->pci.vendor, 0x1af4);
  EXPECT_EQ(virtio->pci.device, 0x1050);
  EXPECT_FALSE(FirstDrmPciDevice(Fixture("no-such-tree")));
}

TEST(Screen, TheWaylandOutputWindowsWouldCallPrimary) {
  auto Output = [](int32_t x, int32_t y, int32_t w, int32_t h, int32_t transform = 0) {
    WaylandOutput o;
    o.x = x;
    o.y = y;
    o.modeWidth = w;
    o.modeHeight = h;
    o.transform = transform;
    return o;
  };
  WaylandOutput logicalOnly;
  logicalOnly.logicalWidth = 1440;
  logicalOnly.logicalHeight = 900;
  struct Case {
    std::vector<WaylandOutput> outputs;
    const char* size;
    const char* why;
  } cases[] = {
      {{Output(0, 0, 1920, 1080)}, "1920x1080", "one output"},
      {{Output(1920, 0, 2560, 1440), Output(0, 0, 1920, 1080)},
       "1920x1080",
       "the one at the desktop's origin, not the first announced"},
      {{Output(100, 0, 2560, 1440), Output(2660, 0, 1920, 1080)},
       "2560x1440",
       "none at the origin: the first"},
      {{Output(0, 0, 1920, 1080, 1)}, "1080x1920", "turned 90 degrees"},
      {{Output(0, 0, 1920, 1080, 2)}, "1920x1080", "turned 180 degrees"},
      {{Output(0, 0, 1920, 1080, 7)}, "1080x1920", "mirrored and turned 270 degrees"},
      {{logicalOnly}, "1440x900", "no current mode: its size on the desktop"},
      {{WaylandOutput{}}, "none", "nothing told"},
      {{}, "none", "no outputs"},
  };
  for (const Case& c : cases) {
    const auto size = PrimaryOutputSize(c.outputs);
    EXPECT_EQ(size ? std::to_string(size->width) + "x" + std::to_string(size->height) : "none",
              c.size)
        << c.why;
  }
}

TEST(Sound, CardsAreControlDevices) {
  EXPECT_TRUE(HasSoundCards(Fixture("sound-one-card")));
  EXPECT_FALSE(HasSoundCards(Fixture("sound-only-sequencer")));
  EXPECT_FALSE(HasSoundCards(Fixture("no-such-tree")));
}

// ---- [Ports] ----

TEST(Ports, LocalPortsWithHardwareBehindThem) {
  struct Case {
    const char* tree;
    std::vector<std::string> names;
    const char* why;
  } cases[] = {
      {"ports-parallel-usb-printer-and-serial",
       {"/dev/lp0 Parallel Port", "/dev/usb/lp0 USB Printer Port", "/dev/ttyS0 Serial Port",
        "/dev/ttyS2 Serial Port", "/dev/ttyS10 Serial Port", "/dev/ttyUSB0 Serial Port"},
       "ttyS1 has no UART; ttyS10 comes after ttyS2"},
      {"ports-container-with-a-private-dev",
       {"/dev/ttyUSB0 Serial Port"},
       "sys shows the host's ports; only the one passed in has a node here"},
  };
  for (const Case& c : cases) {
    const auto ports = LocalPrinterPorts(Fixture(c.tree));
    std::vector<std::string> names;
    names.reserve(ports.size());
    for (const PortRecord& p : ports) names.push_back(p.name + " " + p.description);
    EXPECT_EQ(names, c.names) << c.why;
    for (const PortRecord& p : ports) EXPECT_EQ(p.type, kPortTypeWrite);
  }
}

TEST(Ports, QueueUris) {
  struct Case {
    const char* uri;
    const char* name;
    bool network;
  } cases[] = {
      {"socket://192.168.1.20:9100", "socket://192.168.1.20:9100", true},
      {"ipps://printer.local/ipp/print", "ipps://printer.local/ipp/print", true},
      {"smb://alice:secret@server/LaserJet", "smb://alice@server/LaserJet", true},  // no password
      {"lpd://queue@host/raw", "lpd://queue@host/raw", true},
      {"usb://HP/LaserJet%201020?serial=00CNB", "usb://HP/LaserJet%201020?serial=00CNB", false},
      {"hp:/net/Officejet?ip=10.0.0.9", "hp:/net/Officejet?ip=10.0.0.9", true},
      {"hp:/usb/Deskjet?serial=1", "hp:/usb/Deskjet?serial=1", false},
      {"file:/dev/null", "file:/dev/null", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UriWithoutPassword(c.uri), c.name) << c.uri;
    EXPECT_EQ(IsNetworkUri(c.uri), c.network) << c.uri;
  }
}

TEST(Ports, OnePortPerDeviceUri) {
  const auto ports = QueuePorts({{"Office", "HP LaserJet", "socket://10.0.0.5:9100"},
                                 {"Office_Duplex", "HP LaserJet", "socket://10.0.0.5:9100"},
                                 {"PDF", "Generic PDF", "cups-pdf:/"},
                                 {"Class", "", ""}});
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].description, "CUPS queues Office, Office_Duplex");
  EXPECT_EQ(ports[0].type, kPortTypeNetAttached);
  EXPECT_EQ(ports[1].description, "CUPS queue PDF");
  EXPECT_EQ(ports[1].type, kPortTypeWrite);
}

TEST(Ports, RecordsFirstTheirStringsBehind) {
  const std::vector<PortRecord> ports = {{"/dev/lp0", "Local Port", "Parallel Port", 1},
                                         {"socket://h:9100", "CUPS socket", "", 8}};
  const std::vector<PortTexts> texts = TextsOf(ports);
  const std::size_t size = PortBufferSize(texts);
  EXPECT_EQ(size, 2 * sizeof(PortInfo2) + 9 + 11 + 14 + 16 + 12 + 1);
  std::vector<PortInfo2> storage(size / sizeof(PortInfo2) + 1);  // aligned as the heap's block
  const std::span<std::byte> buffer(reinterpret_cast<std::byte*>(storage.data()), size);
  LayOutPorts(texts, buffer.data());
  const auto* records = reinterpret_cast<const PortInfo2*>(buffer.data());
  EXPECT_STREQ(records[0].pPortName, "/dev/lp0");
  EXPECT_STREQ(records[0].pDescription, "Parallel Port");
  EXPECT_EQ(records[0].fPortType, 1u);
  EXPECT_STREQ(records[1].pMonitorName, "CUPS socket");
  EXPECT_STREQ(records[1].pDescription, "");
  EXPECT_EQ(records[1].fPortType, 8u);
  for (const PortInfo2* r = records; r != records + 2; ++r) {
    for (const char* s : {r->pPortName, r->pMonitorName, r->pDescription}) {
      EXPECT_GE(reinterpret_cast<const std::byte*>(s), buffer.data() + 2 * sizeof(PortInfo2));
      EXPECT_LT(reinterpret_cast<const std::byte*>(s), buffer.data() + size);
    }
  }
}

// ---- [Network] ----

TEST(Network, HostsFile) {
  const char* hosts =
      "127.0.0.1\tlocalhost\n"
      "127.0.1.1\tdesk.example.org desk   # Debian's own line\n"
      "::1 localhost ip6-localhost\n"
      "fe80::1 router\n"
      "10.1.2.3 nas NAS-Box\n";
  struct Case {
    const char* name;
    std::optional<Ipv4> address;
  } cases[] = {{"desk", Ipv4{127, 0, 1, 1}},
               {"DESK.example.org", Ipv4{127, 0, 1, 1}},  // case does not count
               {"nas-box", Ipv4{10, 1, 2, 3}},
               {"router", std::nullopt},  // IPv6 only
               {"example", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(HostsFileAddress(hosts, c.name), c.address) << c.name;
}

TEST(Network, TheAddressOthersReach) {
  const std::vector<InterfaceAddress> interfaces = {
      {"lo", IFF_UP | IFF_LOOPBACK, Ipv4{127, 0, 0, 1}},
      {"eth0", IFF_UP, std::nullopt},       // its link entry
      {"docker0", 0, Ipv4{172, 17, 0, 1}},  // down
      {"wlan0", IFF_UP | IFF_RUNNING, Ipv4{192, 168, 0, 5}},
  };
  EXPECT_EQ(LocalHostAddress(Ipv4{10, 0, 0, 9}, interfaces), (Ipv4{10, 0, 0, 9}));
  EXPECT_EQ(LocalHostAddress(Ipv4{127, 0, 1, 1}, interfaces), (Ipv4{192, 168, 0, 5}));
  EXPECT_EQ(LocalHostAddress(std::nullopt, interfaces), (Ipv4{192, 168, 0, 5}));
  const std::vector<InterfaceAddress> alone = {{"lo", IFF_UP | IFF_LOOPBACK, Ipv4{127, 0, 0, 1}}};
  EXPECT_EQ(LocalHostAddress(Ipv4{127, 0, 1, 1}, alone), (Ipv4{127, 0, 1, 1}));
  EXPECT_EQ(LocalHostAddress(std::nullopt, alone), std::nullopt);
  EXPECT_TRUE(NetworkPresent(interfaces));
  EXPECT_FALSE(NetworkPresent(alone));
  EXPECT_FALSE(NetworkPresent({{"eth0", 0, Ipv4{10, 0, 0, 2}}})) << "an interface that is down";
}

}  // namespace
}  // namespace veyrant::lx
