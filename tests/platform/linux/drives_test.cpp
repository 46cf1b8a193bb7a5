// [Drives] on volumes the test makes and mounts in a mount namespace of its
// own (as root), against findmnt, df and blkid.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "collectors/collectors.h"
#include "linux/linux_platform.h"
#include "linux/readers.h"
#include "platform/win32_values.h"
#include "rules/text_rules.h"
#include "shell.h"

namespace veyrant {
namespace {

namespace fs = std::filesystem;
using testing::Output;
using testing::Shell;

// What a mounted volume is expected to report, compared with the drive of the same mount point.
struct Volume {
  std::string mountPoint;
  std::string fsType;  // as the drive reports it
  int32_t type;
  std::optional<int32_t> serial;  // set by the test through the volume's id
};

// Gives each test a mount namespace and a folder of its own. Mounts are undone by two routes:
// steps made with Run and Mount leave a command in undo_, while volumes of MountImage and the RAM
// disk are listed in mounted_. TearDown goes through both.
class MountedDrives : public ::testing::Test {
protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    // Mounts made here vanish with this process and nobody else sees them.
    ASSERT_EQ(unshare(CLONE_NEWNS), 0);
    // A new namespace still passes mounts on to the old one where / is shared. Making the whole
    // tree private cuts that link, and it also allows mount --move, which the kernel refuses
    // beneath a shared mount.
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    // The process id keeps test processes that run side by side out of each other's folders.
    dir_ = fs::temp_directory_path() / ("veyrant-drives-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // gtest calls TearDown even after SetUp skipped or failed. An empty dir_ means nothing was
    // made yet.
    if (dir_.empty()) return;
    // The last step is undone first, because later steps rest on earlier ones: a LUKS volume is
    // unmounted, then closed, and only then is its loop device detached. Failures are ignored,
    // since a test may have unmounted something itself.
    for (auto undo = undo_.rbegin(); undo != undo_.rend(); ++undo)
      Shell("(" + *undo + ") >/dev/null 2>&1");
    for (const auto& [point, volume] : mounted_) Shell("umount '" + point + "' 2>/dev/null");
    // Comes after the unmounting, so that it removes empty mount points and image files and does
    // not walk through mounted volumes.
    fs::remove_all(dir_);
  }

  std::string Path(const std::string& name) { return (dir_ / name).string(); }
  std::string Quoted(const std::string& name) { return "'" + Path(name) + "'"; }

  // Runs a step of the setup; `undo` runs at the end, the last first.
  ::testing::AssertionResult Run(const std::string& command, const std::string& undo = {}) {
    const auto r = Shell("(" + command + ") 2>&1");
    // The undo is noted before the status is looked at. A command of several parts can fail
    // halfway, as when pvcreate succeeds and vgcreate does not, and what it did make must still
    // go.
    if (!undo.empty()) undo_.push_back(undo);
    if (r.status != 0)
      return ::testing::AssertionFailure() << command << " failed with " << r.status << ":\n"
                                           << r.out;
    return ::testing::AssertionSuccess();
  }
  // Mounts with the arguments before the point, `name` under the test's folder.
  ::testing::AssertionResult Mount(const std::string& arguments, const std::string& name) {
    // Makes missing parents too, so names such as "snap/squashfs/1" need no preparation. Where a
    // parent is itself a mounted volume, the folder is made inside that volume.
    fs::create_directories(Path(name));
    return Run("mount " + arguments + " " + Quoted(name), "umount " + Quoted(name));
  }

  // The drives under the test's folder, by name relative to it.
  std::map<std::string, std::unique_ptr<Drive>> OurDrives(LinuxPlatform& os) {
    std::map<std::string, std::unique_ptr<Drive>> ours;
    // The slash at the end keeps out the folder of another process: "veyrant-drives-12" is also
    // the beginning of "veyrant-drives-123".
    const std::string prefix = dir_.string() + "/";
    for (auto& drive : os.Drives()) {
      const std::string name = drive->DriveLetter();
      if (name.starts_with(prefix)) ours[name.substr(prefix.size())] = std::move(drive);
    }
    // The map is sorted by name, so NamesOf gives alphabetical order and not the order of
    // mounting. The expected lists in the tests are written that way.
    return ours;
  }
  std::vector<std::string> NamesOf(const std::map<std::string, std::unique_ptr<Drive>>& drives) {
    std::vector<std::string> names;
    names.reserve(drives.size());
    for (const auto& [name, drive] : drives) names.push_back(name);
    return names;
  }
  // The [Hard Disk] totals the collector makes of the drives under `name`.
  std::string TotalsOver(const std::string& name);

  fs::path dir_;
  // Keyed by mount point, which is also the name a drive reports, so a drive finds its expected
  // values directly.
  std::map<std::string, Volume> mounted_;
  std::vector<std::string> undo_;

  // Makes an image with `make`, in which IMG stands for its path, and
  // mounts it.
  void MountImage(const std::string& name, std::string make, const std::string& options,
                  Volume volume) {
    const std::string image = "'" + Path(name + ".img") + "'";
    // Each search starts again at the front, so the loop ends only because the path put in holds
    // no "IMG" itself; the ".img" at its end is in small letters and does not match.
    for (auto at = make.find("IMG"); at != std::string::npos; at = make.find("IMG"))
      make.replace(at, 3, image);
    ASSERT_EQ(Shell("(" + make + ") >/dev/null 2>&1").status, 0) << make;
    // The kernel writes a blank in a mount point as \040 in its mount tables, so this name shows
    // whether the backend turns it back.
    volume.mountPoint = Path(name == "ext4" ? "ext four" : name);  // a blank in a mount point
    fs::create_directories(volume.mountPoint);
    ASSERT_EQ(Shell("mount " + options + " " + image + " '" + volume.mountPoint + "'").status, 0);
    // Reached only when the mount succeeded, since a failing ASSERT returns before it. TearDown
    // unmounts what is listed here.
    mounted_[volume.mountPoint] = volume;
  }
};

// The backend's drives under one folder, for the collector.
class DrivesUnder : public Platform {
public:
  // Takes a full path and lets only the drives at or below it through, so that the disks of the
  // machine running the test do not enter the collector's totals.
  explicit DrivesUnder(std::string folder) : folder_(std::move(folder)) {}
  std::vector<std::unique_ptr<Drive>> Drives() override {
    std::vector<std::unique_ptr<Drive>> ours;
    for (auto& drive : machine_.Drives()) {
      const std::string name = drive->DriveLetter();
      // The folder itself counts here, unlike in OurDrives, because a test may name a single mount
      // point such as "root".
      if (name == folder_ || name.starts_with(folder_ + "/")) ours.push_back(std::move(drive));
    }
    return ours;
  }

private:
  std::string folder_;
  LinuxPlatform machine_;
};

// Runs the collector over the drives at or below one folder and cuts the report down to its
// totals. An empty name takes the test's whole folder. If the heading is missing the whole text is
// returned, so that a failed comparison shows what was there.
std::string MountedDrives::TotalsOver(const std::string& name) {
  DrivesUnder os(name.empty() ? dir_.string() : Path(name));
  ReportState state;
  Collector c{os, state};
  Get_DriveInfo(c);
  const auto at = state.ReportText.find("[Hard Disk]");
  return at == std::string::npos ? state.ReportText : state.ReportText.substr(at);
}

bool KernelHas(const std::string& fsType) {
  std::ifstream in("/proc/filesystems");
  // A line is either "nodev", a tab and the name, or just a tab and the name, so the name is what
  // follows the last tab. A file system whose module is not loaded is not listed and counts as
  // missing.
  for (std::string line; std::getline(in, line);)
    if (line.substr(line.rfind('\t') + 1) == fsType) return true;
  return false;
}

std::string BlkidUuid(const std::string& device) {
  return Output("blkid -p -o value -s UUID '" + device + "'");  // not the cache
}

// Serials are signed 32-bit numbers while the tests write them in hex: 0x89ABCDEF is 2309737967
// unsigned and becomes -1985229329.
int32_t SerialOf(uint32_t bits) { return static_cast<int32_t>(bits); }

TEST_F(MountedDrives, BlockVolumesAndRamDiskAsTheToolsSeeThem) {
  // The id is fixed when the file system is made, so the serial is known beforehand: the first
  // eight hex digits of the UUID, 12345678.
  MountImage("ext4",
             "truncate -s 24M IMG && mkfs.ext4 -q -F -U 12345678-9abc-4ef0-8123-456789abcdef IMG",
             "-o loop", {"", "ext4", veyrant::kDriveFixed, SerialOf(0x12345678)});
  // An NTFS serial has 64 bits, of which the lower half is expected: 0123456789ABCDEF gives
  // 89ABCDEF.
  MountImage(
      "ntfs",
      "truncate -s 16M IMG && mkntfs -F -Q -q IMG && ntfslabel --new-serial=0123456789ABCDEF IMG",
      "-t ntfs-3g -o loop", {"", "ntfs", veyrant::kDriveFixed, SerialOf(0x89ABCDEF)});
  const std::string ram = Path("ram");
  fs::create_directories(ram);
  ASSERT_EQ(Shell("mount -t tmpfs -o size=8m tmpfs '" + ram + "'").status, 0);
  // A tmpfs has no id on any device, so its serial is expected to be 0 and the comparison with
  // blkid below is left out for it.
  mounted_[ram] = {ram, "tmpfs", veyrant::kDriveRamDisk, 0};

  LinuxPlatform os;
  std::vector<std::string> order;
  for (const auto& drive : os.Drives()) {
    const std::string name = drive->DriveLetter();
    const auto it = mounted_.find(name);
    // Drives of the machine itself are passed over; only the three volumes made above are
    // compared.
    if (it == mounted_.end()) continue;
    order.push_back(name);
    const Volume& v = it->second;
    EXPECT_EQ(drive->DriveType(), v.type) << name;
    ASSERT_TRUE(drive->IsReady()) << name;
    EXPECT_EQ(drive->FileSystem(), v.fsType) << name;
    const std::string device = Output("findmnt -n -o SOURCE '" + name + "'");
    if (v.fsType != "tmpfs") {
      // blkid names the volume by the same id.
      const std::string uuid = BlkidUuid(device);
      EXPECT_EQ(drive->SerialNumber(), lx::SerialFromUuid(v.fsType, uuid)) << uuid;
    }
    EXPECT_EQ(drive->SerialNumber(), *v.serial) << name;
    std::istringstream df(Output("df -B1 --output=size,used '" + name + "' | tail -1"));
    // No volume has a size of -1, so if df prints nothing the values stay as they are and the
    // comparison fails.
    double size = -1;
    double used = -1;
    df >> size >> used;
    EXPECT_EQ(drive->TotalSize(), size) << name;
    // Free space is the size less what is used, not df's available column, which on ext4 leaves
    // out the blocks reserved for root.
    EXPECT_EQ(drive->FreeSpace(), size - used) << name;
  }
  // In mount order, as findmnt lists them.
  std::vector<std::string> listed;
  std::stringstream targets(Shell("findmnt -l -n -o TARGET").out);
  for (std::string line; std::getline(targets, line);)
    if (mounted_.contains(line)) listed.push_back(line);
  EXPECT_EQ(order, listed);
  // Two lists lacking the same volume would still be equal, so the count is checked as well.
  EXPECT_EQ(order.size(), 3u);
}

// Looks at whatever the machine has mounted. It goes one way only: each tree findmnt shows must be
// a drive, but further drives are no failure.
TEST_F(MountedDrives, EveryBlockDeviceTreeIsADrive) {
  LinuxPlatform os;
  std::set<std::string> drives;
  for (const auto& drive : os.Drives()) drives.insert(drive->DriveLetter());
  // A tree: a volume's root or a btrfs subvolume, at its first mount point.
  std::set<std::pair<std::string, std::string>> trees;
  // The -v drops the "[/folder]" that findmnt adds to the source of a subvolume or a bound folder,
  // so that the source is the bare device.
  std::stringstream mounts(Shell("findmnt -l -n -v -o TARGET,SOURCE,FSTYPE,FSROOT,FS-OPTIONS").out);
  for (std::string target, source, type, root, options;
       mounts >> target >> source >> type >> root >> options;) {
    // A target can be a single file bound from a disk, as containers do with /etc/hosts; that is
    // no drive. Squashfs and erofs hold packaged images, which another test covers.
    if (!source.starts_with("/dev/") || !fs::is_directory(target) || type == "squashfs" ||
        type == "erofs")
      continue;
    // Commas are put around the options so that the subvolume is compared whole: with
    // "subvol=/@home" the root "/@" does not match. A bound folder inside it, with the root
    // "/@home/alice", does not match either.
    const bool tree =
        root == "/" || (type == "btrfs" &&
                        ("," + options + ",").find(",subvol=" + root + ",") != std::string::npos);
    // insert tells whether the pair is new. For a tree mounted several times only the first target
    // has to be a drive.
    if (!tree || !trees.insert({source, root}).second) continue;
    EXPECT_TRUE(drives.contains(target)) << target << " on " << source;
  }
}

TEST_F(MountedDrives, BtrfsSubvolumesAreDrivesOfOneVolumeCountedOnce) {
  const std::string uuid = "5e1fd1c6-4d0b-4f8e-9a3a-7b2c1d0e9f8a";
  const std::string image = Quoted("btrfs.img");
  ASSERT_TRUE(Run("truncate -s 256M " + image + " && mkfs.btrfs -q -f -U " + uuid + " " + image));
  // The layout several distributions install: @ at /, @home at /home.
  ASSERT_TRUE(Mount("-o loop " + image, "pool"));
  ASSERT_TRUE(Run("btrfs -q subvolume create " + Quoted("pool/@") +
                  " && btrfs -q subvolume create " + Quoted("pool/@home") + " && mkdir -p " +
                  Quoted("pool/@home/alice/Photos")));
  // The top of the volume was needed only to make the subvolumes. The undo command Mount noted for
  // it will find nothing to unmount, which TearDown ignores.
  ASSERT_TRUE(Run("umount " + Quoted("pool")));
  ASSERT_TRUE(Mount("-o loop,subvol=@ " + image, "root"));
  // The second subvolume is mounted from the loop device the first mount set up. Both then share
  // one source, as subvolumes of one partition do.
  const std::string device = Output("findmnt -n -v -o SOURCE " + Quoted("root"));
  ASSERT_TRUE(Mount("-o subvol=@home " + device, "home"));
  // A folder bound elsewhere and the same subvolume again show no new tree.
  ASSERT_TRUE(Mount("--bind " + Quoted("home/alice/Photos"), "photos"));
  ASSERT_TRUE(Mount("--bind " + Quoted("home"), "home-again"));
  // Writes still pending could change the used space between the reading of df and that of the
  // drive.
  ASSERT_TRUE(Run("sync"));

  LinuxPlatform os;
  const auto drives = OurDrives(os);
  EXPECT_EQ(NamesOf(drives), (std::vector<std::string>{"home", "root"}));
  ASSERT_EQ(drives.size(), 2u);
  for (const auto& [name, drive] : drives) {
    EXPECT_EQ(drive->DriveType(), kDriveFixed) << name;
    ASSERT_TRUE(drive->IsReady()) << name;
    EXPECT_EQ(drive->FileSystem(), "btrfs") << name;
    EXPECT_EQ(drive->SerialNumber(), lx::SerialFromUuid("btrfs", BlkidUuid(device))) << name;
    EXPECT_EQ(drive->SerialNumber(), SerialOf(0x5e1fd1c6)) << name;
    // Both drives must name the volume by the same identity; it is what shows that their space is
    // one and the same.
    EXPECT_EQ(drive->VolumeIdentity(), "btrfs:" + uuid) << name;
    // Both see the whole volume's space.
    std::istringstream df(Output("df -B1 --output=size,used " + Quoted(name) + " | tail -1"));
    double size = -1;
    double used = -1;
    df >> size >> used;
    EXPECT_EQ(drive->TotalSize(), size) << name;
    EXPECT_EQ(drive->FreeSpace(), size - used) << name;
  }
  // The totals hold the volume once: as much as over the root alone.
  const std::string once = TotalsOver("root");
  // The comparison below would also hold if both totals were nothing, so the figure itself is
  // checked first: the image's 256 MiB.
  EXPECT_EQ(once.find("HDD Total Size =   0 Mb"), std::string::npos) << once;
  EXPECT_NE(once.find("HDD Total Size =   256 Mb"), std::string::npos) << once;
  // With the home subvolume added, the totals must not change.
  EXPECT_EQ(TotalsOver(""), once);
}

TEST_F(MountedDrives, AFolderBoundElsewhereIsNoDriveAndAnOverlayNeither) {
  ASSERT_TRUE(
      Run("truncate -s 24M " + Quoted("ext4.img") + " && mkfs.ext4 -q -F " + Quoted("ext4.img")));
  ASSERT_TRUE(Mount("-o loop " + Quoted("ext4.img"), "data"));
  ASSERT_TRUE(Run("mkdir -p " + Quoted("data/lower") + " " + Quoted("data/upper") + " " +
                  Quoted("data/work") + " " + Quoted("data/photos")));
  ASSERT_TRUE(Mount("--bind " + Quoted("data/photos"), "photos"));
  // What a container's root is made of: folders of the volume beneath.
  ASSERT_TRUE(Mount("-t overlay overlay -o lowerdir=" + Path("data/lower") +
                        ",upperdir=" + Path("data/upper") + ",workdir=" + Path("data/work"),
                    "merged"));
  // Makes sure the overlay is really there; otherwise its absence from the drives would prove
  // nothing.
  ASSERT_EQ(Output("findmnt -n -o FSTYPE " + Quoted("merged")), "overlay");
  LinuxPlatform os;
  const auto drives = OurDrives(os);
  EXPECT_EQ(NamesOf(drives), std::vector<std::string>{"data"});
  // The bound folder and the overlay lie on the ext4 volume, so counting either would add the same
  // space again.
  EXPECT_EQ(TotalsOver(""), TotalsOver("data"));
}

TEST_F(MountedDrives, PackagedImagesAreNoDrives) {
  ASSERT_TRUE(Run("mkdir -p " + Quoted("app/bin") + " && echo tool > " + Quoted("app/bin/tool")));
  // The command is kept whole for each type because the tools take their arguments in opposite
  // order: mksquashfs wants the folder first, mkfs.erofs the image.
  struct Image {
    const char* type;
    std::string make;
  } images[] = {
      {"squashfs", "mksquashfs " + Quoted("app") + " " + Quoted("squashfs.img") + " -quiet"},
      {"erofs", "mkfs.erofs --quiet " + Quoted("erofs.img") + " " + Quoted("app")},
  };
  for (const Image& image : images) {
    if (!KernelHas(image.type)) {
      std::cout << "this kernel has no " << image.type << ": not mounted\n";
      continue;
    }
    ASSERT_TRUE(Run(image.make));
    // Where snaps mount theirs and where nobody would look for one.
    const std::string file = Quoted(std::string(image.type) + ".img");
    ASSERT_TRUE(Mount("-o loop,ro -t " + std::string(image.type) + " " + file,
                      std::string("snap/") + image.type + "/1"));
    ASSERT_TRUE(Mount("-o loop,ro -t " + std::string(image.type) + " " + file,
                      std::string("opt/") + image.type));
  }
  LinuxPlatform os;
  // gtest builds the message only when the check fails, and then the list has a first element for
  // front() to return.
  EXPECT_TRUE(OurDrives(os).empty()) << "first: " << NamesOf(OurDrives(os)).front();
}

TEST_F(MountedDrives, ADiscImageIsACdRom) {
  if (!KernelHas("iso9660")) GTEST_SKIP() << "this kernel has no iso9660";
  ASSERT_TRUE(Run("mkdir -p " + Quoted("disc") + " && echo readme > " + Quoted("disc/README") +
                  " && xorriso -as mkisofs -quiet -o " + Quoted("disc.iso") + " " +
                  Quoted("disc")));
  ASSERT_TRUE(Mount("-o loop,ro " + Quoted("disc.iso"), "cdrom"));
  LinuxPlatform os;
  const auto drives = OurDrives(os);
  // An ASSERT and not an EXPECT, because at() below throws when the drive is missing.
  ASSERT_EQ(NamesOf(drives), std::vector<std::string>{"cdrom"});
  Drive& cd = *drives.at("cdrom");
  EXPECT_EQ(cd.DriveType(), kDriveCdRom);
  EXPECT_TRUE(cd.IsReady());
  EXPECT_EQ(cd.FileSystem(), "iso9660");
}

TEST_F(MountedDrives, BootOnItsOwnVolumeBesideTheRoot) {
  // The order counts: the folder for boot is made inside the root volume once that is mounted.
  // Mounted the other way round, root would cover boot.
  for (const char* name : {"root", "root/boot"}) {
    const std::string image =
        Quoted(std::string(name == std::string("root") ? "root" : "boot") + ".img");
    ASSERT_TRUE(Run("f=" + image + "; truncate -s 24M \"$f\" && mkfs.ext4 -q -F \"$f\""));
    ASSERT_TRUE(Mount("-o loop " + image, name));
  }
  LinuxPlatform os;
  const auto drives = OurDrives(os);
  ASSERT_EQ(NamesOf(drives), (std::vector<std::string>{"root", "root/boot"}));
  // Two volumes of the same type must not share an identity, or their space would look like that
  // of one.
  EXPECT_NE(drives.at("root")->VolumeIdentity(), drives.at("root/boot")->VolumeIdentity());
  for (const auto& [name, drive] : drives) {
    EXPECT_EQ(drive->DriveType(), kDriveFixed) << name;
    EXPECT_EQ(drive->FileSystem(), "ext4") << name;
  }
  EXPECT_NE(TotalsOver("root"), TotalsOver("root/boot")) << "both volumes count";
}

// A mount whose folder a later mount on a folder above it hides cannot be
// reached: statvfs of its mount point would measure the covering tmpfs.
// A mount moved into the tmpfs afterwards is reached, older as it is.
TEST_F(MountedDrives, AMountHiddenByOneAboveItIsNoDrive) {
  for (const char* image : {"disk.img", "deeper.img", "moved.img"})
    ASSERT_TRUE(Run("truncate -s 24M " + Quoted(image) + " && mkfs.ext4 -q -F " + Quoted(image)));
  ASSERT_TRUE(Mount("-o loop " + Quoted("disk.img"), "m/data/disk"));
  ASSERT_TRUE(Mount("-o loop " + Quoted("deeper.img"), "m/data/disk/deeper"));
  ASSERT_TRUE(Mount("-o loop " + Quoted("moved.img"), "elsewhere"));
  // Covers m/data with everything below it: from here on the paths of the two disks lead into the
  // tmpfs, though both disks are still mounted.
  ASSERT_TRUE(Mount("-t tmpfs -o size=8m tmpfs", "m/data"));
  // Folders of the same names in the tmpfs, where the old mount points were.
  fs::create_directories(Path("m/data/disk/deeper"));
  fs::create_directories(Path("m/data/moved"));
  // Moving keeps the mount and changes only where it hangs. The undo noted for "elsewhere" no
  // longer fits, so the new place gets its own, which runs earlier and frees the tmpfs for
  // unmounting.
  ASSERT_TRUE(Run("mount --move " + Quoted("elsewhere") + " " + Quoted("m/data/moved"),
                  "umount " + Quoted("m/data/moved")));
  LinuxPlatform os;
  const auto drives = OurDrives(os);
  EXPECT_EQ(NamesOf(drives), (std::vector<std::string>{"m/data", "m/data/moved"}));
  // The check above does not end the test when it fails, so the drive is looked for before at()
  // would throw.
  if (drives.contains("m/data/moved")) {
    EXPECT_EQ(drives.at("m/data/moved")->FileSystem(), "ext4");
    std::istringstream df(Output("df -B1 --output=size " + Quoted("m/data/moved") + " | tail -1"));
    double size = -1;
    df >> size;
    EXPECT_EQ(drives.at("m/data/moved")->TotalSize(), size);
  }
  // Only the tmpfs's and the moved disk's space; the RAM disk adds none.
  EXPECT_EQ(TotalsOver("m"), TotalsOver("m/data/moved"));
}

// 3 PiB: more megabytes than 32 bits hold. The image is sparse, on a tmpfs
// (its largest file is far above ext4's 16 TiB).
TEST_F(MountedDrives, APetabyteVolumeKeepsItsFiguresAndTheTotals) {
  // A file on a tmpfs takes memory only for the blocks written, so 64 MiB are enough for what mkfs
  // and the mount write into the 3 PiB image.
  ASSERT_TRUE(Mount("-t tmpfs -o size=64m tmpfs", "store"));
  ASSERT_TRUE(Run("truncate -s 3P " + Quoted("store/big.img") + " && mkfs.btrfs -q -f -K " +
                  Quoted("store/big.img")));
  ASSERT_TRUE(Mount("-o loop " + Quoted("store/big.img"), "big"));
  std::istringstream df(Output("df -B1 --output=size,used " + Quoted("big") + " | tail -1"));
  double size = -1;
  double used = -1;
  df >> size >> used;
  // 3 times 2 to the 50th. Divided by 1048576 this is 3221225472 megabytes, above the 2147483647 a
  // signed 32-bit number can hold. The byte count is below 2 to the 53rd, so a double holds it
  // exactly.
  ASSERT_EQ(size, 3377699720527872.0) << "3 PiB";
  // Used and free space depend on what mkfs.btrfs wrote, so their text is formed from df's figures
  // with the report's own rules. The total is fixed and is spelled out in the expected text.
  const std::string free = FormatPattern(Megabytes(size - used), kPatternMillions);
  const std::string usedText = FormatPattern(Megabytes(used), kPatternMillions);
  DrivesUnder os(Path("big"));
  ReportState state;
  Collector c{os, state};
  Get_DriveInfo(c);
  EXPECT_EQ(state.ReportText, "Drive " + Path("big") +
                                  ":\r\n\tDrive Type = Hard Disk\r\n\tFile System Type = btrfs\r\n"
                                  "\tFile Serial Number = " +
                                  PlainDecimal(os.Drives().front()->SerialNumber()) +
                                  "\r\n\tTotal Space = 3 221 225 472 Mb\r\n\tUsed Space = " +
                                  usedText + " Mb\r\n\tFree Space = " + free +
                                  " Mb\r\n\r\n[Hard Disk]\r\nHDD Total Size = 3 221 225 472 "
                                  "Mb\r\nHDD Used Space = " +
                                  usedText + " Mb\r\nHDD Free Space = " + free + " Mb\r\n");
}

TEST_F(MountedDrives, EfiSystemPartitionOfFat) {
  if (!KernelHas("vfat")) GTEST_SKIP() << "this kernel has no vfat";
  // -C makes the image file itself, with 32768 blocks of 1 KiB, which is 32 MiB. -i sets the
  // volume id that is expected back as the serial.
  ASSERT_TRUE(Run("mkfs.vfat -C -i 5A3C0E1F " + Quoted("efi.img") + " 32768"));
  ASSERT_TRUE(Mount("-o loop,fmask=0077,dmask=0077 " + Quoted("efi.img"), "boot/efi"));
  LinuxPlatform os;
  const auto drives = OurDrives(os);
  ASSERT_EQ(NamesOf(drives), std::vector<std::string>{"boot/efi"});
  Drive& efi = *drives.at("boot/efi");
  EXPECT_EQ(efi.DriveType(), kDriveFixed);
  EXPECT_EQ(efi.FileSystem(), "vfat");
  EXPECT_EQ(efi.SerialNumber(), SerialOf(0x5A3C0E1F));
}

TEST_F(MountedDrives, ExfatStick) {
  // The kernel's exFAT where it has one, else the FUSE driver, as ntfs-3g.
  const bool kernel = KernelHas("exfat");
  if (!kernel && !fs::exists("/dev/fuse")) GTEST_SKIP() << "no exfat in this kernel, no FUSE";
  ASSERT_TRUE(Run("truncate -s 16M " + Quoted("exfat.img") + " && mkfs.exfat -L STICK " +
                  Quoted("exfat.img") + " >/dev/null"));
  // mount hands the type "exfat-fuse" to the helper of that name. By either way the drive has to
  // report plain "exfat".
  ASSERT_TRUE(
      Mount("-o loop -t " + std::string(kernel ? "exfat " : "exfat-fuse ") + Quoted("exfat.img"),
            "stick"));
  LinuxPlatform os;
  const auto drives = OurDrives(os);
  ASSERT_EQ(NamesOf(drives), std::vector<std::string>{"stick"});
  Drive& stick = *drives.at("stick");
  ASSERT_TRUE(stick.IsReady());
  EXPECT_EQ(stick.FileSystem(), "exfat");
  const std::string device = Output("findmnt -n -v -o SOURCE " + Quoted("stick"));
  EXPECT_EQ(stick.SerialNumber(), lx::SerialFromUuid("exfat", BlkidUuid(device)));
  // The comparison above would also pass if both sides came out as 0, as they might for an id that
  // was not read.
  EXPECT_NE(stick.SerialNumber(), 0);
}

TEST_F(MountedDrives, LvmAndLuksVolumesOnTheDeviceMapper) {
  if (!fs::exists("/dev/mapper/control")) GTEST_SKIP() << "this kernel has no device mapper";
  // Without udev here: LVM makes its device nodes itself.
  const std::string lvm =
      " --config 'activation { udev_sync = 0 udev_rules = 0 verify_udev_operations = 1 } "
      "devices { obtain_device_list_from_udev = 0 }' ";
  // Volume groups and mapper names belong to the whole machine and not to the mount namespace, so
  // the process id keeps them apart from other runs.
  const std::string group = "veyrant" + std::to_string(getpid());
  ASSERT_TRUE(Run("truncate -s 64M " + Quoted("pv.img")));
  const std::string pv = Output("losetup -f --show " + Quoted("pv.img"));
  // Output returns only the printed device name and notes no undo, so the detaching is added by
  // hand. Being noted before the LVM steps, it runs after they are undone.
  undo_.push_back("losetup -d " + pv);
  ASSERT_TRUE(Run("pvcreate -q" + lvm + pv + " && vgcreate -q" + lvm + group + " " + pv,
                  "vgremove -q -f" + lvm + group + "; pvremove -q" + lvm + pv));
  ASSERT_TRUE(Run("lvcreate -q -y" + lvm + "-L 16M -n data " + group,
                  "lvchange -q -an" + lvm + group + "/data"));
  // The device mapper joins group and volume with a hyphen and doubles any hyphen inside either
  // name. The group is named without one, so the path can be put together like this.
  const std::string lv = "/dev/mapper/" + group + "-data";
  ASSERT_TRUE(Run("mkfs.ext4 -q -F " + lv));
  ASSERT_TRUE(Mount(lv, "lvm"));

  ASSERT_TRUE(Run("truncate -s 32M " + Quoted("luks.img")));
  const std::string disk = Output("losetup -f --show " + Quoted("luks.img"));
  undo_.push_back("losetup -d " + disk);
  const std::string name = "veyrant-luks-" + std::to_string(getpid());
  // The passphrase comes through a pipe, so nothing waits for a terminal. The low iteration count
  // keeps the key derivation short; the volume holds nothing worth protecting.
  ASSERT_TRUE(
      Run("printf secret | cryptsetup luksFormat -q --type luks2 --pbkdf pbkdf2 "
          "--pbkdf-force-iterations 1000 " +
              disk + " - && printf secret | cryptsetup open --key-file - " + disk + " " + name,
          "cryptsetup close " + name));
  ASSERT_TRUE(Run("mkfs.ext4 -q -F /dev/mapper/" + name));
  ASSERT_TRUE(Mount("/dev/mapper/" + name, "luks"));

  LinuxPlatform os;
  const auto drives = OurDrives(os);
  // Sorted by name, so luks comes first although lvm was mounted first.
  ASSERT_EQ(NamesOf(drives), (std::vector<std::string>{"luks", "lvm"}));
  for (const auto& [point, drive] : drives) {
    EXPECT_EQ(drive->DriveType(), kDriveFixed) << point;
    ASSERT_TRUE(drive->IsReady()) << point;
    EXPECT_EQ(drive->FileSystem(), "ext4") << point;
    const std::string device = Output("findmnt -n -v -o SOURCE " + Quoted(point));
    EXPECT_EQ(drive->SerialNumber(), lx::SerialFromUuid("ext4", BlkidUuid(device))) << point;
  }
  EXPECT_NE(drives.at("luks")->VolumeIdentity(), drives.at("lvm")->VolumeIdentity());
}

// Reads the ids straight from the image files, without mounting anything, so this test runs
// without root as well.
TEST(VolumeIds, FatAndNtfsSerialsAsWindowsShowsThem) {
  const fs::path dir = fs::temp_directory_path() / ("veyrant-ids-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string fat = (dir / "fat.img").string();
  const std::string ntfs = (dir / "ntfs.img").string();
  ASSERT_EQ(Shell("mkfs.vfat -C -i D4E83A1B '" + fat + "' 8192 >/dev/null").status, 0);
  ASSERT_EQ(Shell("truncate -s 16M '" + ntfs + "' && mkntfs -F -Q -q '" + ntfs +
                  "' >/dev/null 2>&1 && ntfslabel --new-serial=0123456789ABCDEF '" + ntfs +
                  "' >/dev/null")
                .status,
            0);
  struct Case {
    std::string image;
    const char* type;
    int32_t serial;                        // what Windows' dir and vol print, as a signed number
  } cases[] = {{fat, "vfat", -722978277},  // D4E8-3A1B
               {ntfs, "ntfs", SerialOf(0x89ABCDEF)}};
  // The expected FAT serial can be worked out by hand: D4E83A1B is 3571989019, and less 4294967296
  // this is -722978277.
  for (const Case& c : cases) {
    const auto id = lx::ProbeVolume(c.image);
    ASSERT_TRUE(id) << c.image;
    EXPECT_EQ(id->type, c.type);
    EXPECT_EQ(id->uuid, Output("blkid -o value -s UUID '" + c.image + "'"));
    // The type goes along because the forms differ: FAT's id is eight hex digits with a hyphen,
    // used whole, while NTFS has sixteen, of which the last eight count.
    EXPECT_EQ(lx::SerialFromUuid(id->type, id->uuid), c.serial) << c.type;
  }
  // An image that cannot be opened gives an empty result and no exception.
  EXPECT_FALSE(lx::ProbeVolume((dir / "missing.img").string()));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace veyrant
