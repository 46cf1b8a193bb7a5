// [Drives] on volumes the test makes and mounts in a mount namespace of its
// own (as root), against findmnt, df and blkid.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/linux/linux_platform.h"
#include "platform/linux/readers.h"
#include "platform/win32_values.h"
#include "shell.h"

namespace veyrant {
namespace {

namespace fs = std::filesystem;
using testing::Output;
using testing::Shell;

// Checks the drives LinuxPlatform lists, and the volume ids read from images, against what the
// system's own tools say. The fixture makes small volumes, mounts them in a private mount
// namespace and keeps what it expects of each in a map keyed by mount point, through which a
// listed drive finds its expectation. The last test reads image files directly and mounts nothing,
// so it needs no root.
struct Volume {
  std::string mountPoint;
  std::string fsType;  // as the drive reports it
  int32_t type;
  std::optional<int32_t> serial;  // set by the test through the volume's id
};

class MountedDrives : public ::testing::Test {
protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    // Mounts made here vanish with this process and nobody else sees them.
    ASSERT_EQ(unshare(CLONE_NEWNS), 0);
    // A new namespace still shares mount events with the old one where the mounts are shared;
    // making the whole tree private keeps the test's mounts from spreading back.
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    dir_ = fs::temp_directory_path() / ("veyrant-drives-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // gtest calls TearDown even after SetUp skipped or failed; an empty path means no directory
    // was made.
    if (dir_.empty()) return;
    // Unmounting comes first, so that the removal below does not walk into mounted volumes.
    for (const auto& [point, volume] : mounted_) Shell("umount '" + point + "' 2>/dev/null");
    fs::remove_all(dir_);
  }

  std::string Path(const std::string& name) { return (dir_ / name).string(); }

  // Makes an image with `make`, in which IMG stands for its path, and
  // mounts it.
  void MountImage(const std::string& name, std::string make, const std::string& options,
                  Volume volume) {
    const std::string image = "'" + Path(name + ".img") + "'";
    // Each search starts again from the beginning, so the path put in must not contain IMG in
    // capitals; the file's own suffix is lower case.
    for (auto at = make.find("IMG"); at != std::string::npos; at = make.find("IMG"))
      make.replace(at, 3, image);
    // The parentheses make the redirection cover every command of the chain, not just the last.
    ASSERT_EQ(Shell("(" + make + ") >/dev/null 2>&1").status, 0) << make;
    // The kernel's mount tables write a blank as \040, so the drive is found in the map only if
    // its name comes back decoded.
    volume.mountPoint = Path(name == "ext4" ? "ext four" : name);  // a blank in a mount point
    fs::create_directories(volume.mountPoint);
    ASSERT_EQ(Shell("mount " + options + " " + image + " '" + volume.mountPoint + "'").status, 0);
    mounted_[volume.mountPoint] = volume;
  }

  fs::path dir_;
  std::map<std::string, Volume> mounted_;
};

// Serials are signed 32-bit numbers, so one with the top bit set turns negative: 0x89ABCDEF
// becomes -1985229329.
int32_t SerialOf(uint32_t bits) { return static_cast<int32_t>(bits); }

TEST_F(MountedDrives, BlockVolumesAndRamDiskAsTheToolsSeeThem) {
  // The expected serial is the first eight hex digits of the ext4 UUID, and for NTFS the low 32
  // bits of the 64-bit serial: 0123456789ABCDEF gives 89ABCDEF.
  MountImage("ext4",
             "truncate -s 24M IMG && mkfs.ext4 -q -F -U 12345678-9abc-4ef0-8123-456789abcdef IMG",
             "-o loop", {"", "ext4", veyrant::kDriveFixed, SerialOf(0x12345678)});
  MountImage(
      "ntfs",
      "truncate -s 16M IMG && mkntfs -F -Q -q IMG && ntfslabel --new-serial=0123456789ABCDEF IMG",
      "-t ntfs-3g -o loop", {"", "ntfs", veyrant::kDriveFixed, SerialOf(0x89ABCDEF)});
  const std::string ram = Path("ram");
  fs::create_directories(ram);
  ASSERT_EQ(Shell("mount -t tmpfs -o size=8m tmpfs '" + ram + "'").status, 0);
  // Entered by hand, as a tmpfs has no image for MountImage; the entry also gets it unmounted in
  // TearDown.
  mounted_[ram] = {ram, "tmpfs", veyrant::kDriveRamDisk, 0};

  LinuxPlatform os;
  std::vector<std::string> order;
  for (const auto& drive : os.Drives()) {
    const std::string name = drive->DriveLetter();
    const auto it = mounted_.find(name);
    // The machine's own drives are listed too and are passed over here.
    if (it == mounted_.end()) continue;
    order.push_back(name);
    const Volume& v = it->second;
    EXPECT_EQ(drive->DriveType(), v.type) << name;
    ASSERT_TRUE(drive->IsReady()) << name;
    EXPECT_EQ(drive->FileSystem(), v.fsType) << name;
    const std::string device = Output("findmnt -n -o SOURCE '" + name + "'");
    if (v.fsType != "tmpfs") {
      // blkid names the volume by the same id.
      const std::string uuid = Output("blkid -o value -s UUID " + device);
      EXPECT_EQ(drive->SerialNumber(), lx::SerialFromUuid(v.fsType, uuid)) << uuid;
    }
    // The fixed number checks the conversion itself, which the comparison through SerialFromUuid
    // above cannot.
    EXPECT_EQ(drive->SerialNumber(), *v.serial) << name;
    std::istringstream df(Output("df -B1 --output=size,used '" + name + "' | tail -1"));
    double size = -1;
    double used = -1;
    df >> size >> used;
    EXPECT_EQ(drive->TotalSize(), size) << name;
    // Free space is size less used, not df's available column, which leaves out the blocks ext4
    // reserves for root.
    EXPECT_EQ(drive->FreeSpace(), size - used) << name;
  }
  // In mount order, as findmnt lists them.
  std::vector<std::string> listed;
  std::stringstream targets(Shell("findmnt -l -n -o TARGET").out);
  // Reads whole lines, since one of the mount points has a blank in it.
  for (std::string line; std::getline(targets, line);)
    if (mounted_.contains(line)) listed.push_back(line);
  EXPECT_EQ(order, listed);
  // Two empty lists would also be equal; the count makes sure all three volumes were seen.
  EXPECT_EQ(order.size(), 3u);
}

TEST_F(MountedDrives, EveryBlockDeviceMountIsADrive) {
  LinuxPlatform os;
  std::set<std::string> drives;
  for (const auto& drive : os.Drives()) drives.insert(drive->DriveLetter());
  std::stringstream mounts(Shell("findmnt -l -n -o TARGET,SOURCE,FSTYPE").out);
  for (std::string target, source, type; mounts >> target >> source >> type;) {
    // A mount onto a single file, as containers have for /etc/hosts, need not be a drive, nor need
    // one under /snap/. The check runs one way: drives without a /dev/ source are allowed.
    if (!source.starts_with("/dev/") || !fs::is_directory(target) || target.starts_with("/snap/"))
      continue;
    EXPECT_TRUE(drives.contains(target)) << target << " on " << source;
  }
}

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
  // As an unsigned number D4E83A1B is 3571989019; less 2^32 that is -722978277.
  struct Case {
    std::string image;
    const char* type;
    int32_t serial;                        // what Windows' dir and vol print, as a signed number
  } cases[] = {{fat, "vfat", -722978277},  // D4E8-3A1B
               {ntfs, "ntfs", SerialOf(0x89ABCDEF)}};
  for (const Case& c : cases) {
    const auto id = lx::ProbeVolume(c.image);
    // Fatal, because the lines below dereference the result.
    ASSERT_TRUE(id) << c.image;
    EXPECT_EQ(id->type, c.type);
    EXPECT_EQ(id->uuid, Output("blkid -o value -s UUID '" + c.image + "'"));
    EXPECT_EQ(lx::SerialFromUuid(id->type, id->uuid), c.serial) << c.type;
  }
  EXPECT_FALSE(lx::ProbeVolume((dir / "missing.img").string()));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace veyrant
