// [Drives]: the mounted file systems a user calls drives, their type from
// the device, their id through libblkid and their sizes from statvfs.
#include <blkid/blkid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "linux/linux_platform.h"
#include "linux/readers.h"
#include "linux/run_sources.h"
#include "platform/win32_values.h"

namespace veyrant {

namespace lx {

namespace {

namespace fs = std::filesystem;

// mountinfo writes blanks, tabs, line ends and backslashes as \ooo.
std::string Unescape(std::string_view field) {
  if (field.find('\\') == std::string_view::npos) return std::string(field);
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

}  // namespace

bool IsNetworkFileSystem(std::string_view type) {
  // Most mounts are local: their first letter starts no name below.
  if (type.empty() || std::string_view("abcdfglnsv9").find(type.front()) == std::string_view::npos)
    return false;
  static constexpr std::string_view kTypes[] = {"nfs",
                                                "nfs4",
                                                "cifs",
                                                "smb3",
                                                "smbfs",
                                                "ncpfs",
                                                "ncp",
                                                "afs",
                                                "ceph",
                                                "glusterfs",
                                                "lustre",
                                                "beegfs",
                                                "coda",
                                                "davfs",
                                                "9p",
                                                "virtiofs",
                                                "vboxsf",
                                                "fuse.sshfs",
                                                "fuse.rclone",
                                                "fuse.s3fs",
                                                "fuse.davfs2",
                                                "fuse.glusterfs",
                                                "fuse.vmhgfs-fuse",
                                                "fuse.gcsfuse",
                                                "fuse.curlftpfs",
                                                "fuse.smbnetfs"};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

namespace {

bool IsRamFileSystem(std::string_view type) { return type == "tmpfs" || type == "ramfs"; }

// RAM file systems the system keeps for itself, not drives of the user.
bool IsSystemTree(std::string_view path) {
  for (const std::string_view tree : {"/proc", "/sys", "/dev", "/run"})
    if (path == tree ||
        (path.starts_with(tree) && path.size() > tree.size() && path[tree.size()] == '/'))
      return true;
  return false;
}

// Block devices have a major number; these local file systems do not.
bool IsBlockBacked(const MountEntry& m) {
  return m.major != 0 || m.fsType == "btrfs" || m.fsType == "bcachefs" || m.fsType == "zfs";
}

// Compressed read-only images: what snaps, AppImages and live systems ship
// software in, not places to keep files.
bool IsPackageImage(std::string_view type) {
  return type == "squashfs" || type == "erofs" || type == "cramfs";
}

// One option's value of a comma-separated list ("subvol=/@home").
std::optional<std::string> OptionValue(std::string_view options, std::string_view name) {
  for (std::size_t start = 0; start <= options.size();) {
    const std::size_t end = std::min(options.find(',', start), options.size());
    const std::string_view option = options.substr(start, end - start);
    if (option.size() > name.size() && option.starts_with(name) && option[name.size()] == '=')
      return std::string(option.substr(name.size() + 1));
    start = end + 1;
  }
  return std::nullopt;
}

std::string Canonical(const std::string& path) {
  // The kernel follows the whole path in one walk and names the place it
  // reached; fs::canonical reads each component's link in turn, every one
  // along the whole path again.
  const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return {};
  char reached[PATH_MAX];
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(self.c_str(), reached, sizeof reached);
  ::close(fd);
  const std::string_view named(reached, length > 0 ? static_cast<std::size_t>(length) : 0);
  if (!named.empty() && named.size() < sizeof reached && named.front() == '/' &&
      !named.ends_with(" (deleted)"))
    return std::string(named);
  // Without proc, as fs::canonical finds it.
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);
  return error ? std::string() : resolved.string();
}

// The UUID of the btrfs volume on a device, which all its subvolumes share
// (the device numbers their files show and their f_fsid differ): sys names
// each mounted volume's devices under its UUID, for any user to read.
std::optional<std::string> BtrfsUuid(const std::string& root, const std::string& device) {
  std::string name = fs::path(Canonical(root + device)).filename().string();
  if (name.empty()) name = fs::path(device).filename().string();
  if (name.empty()) return std::nullopt;
  const std::string volumes = root + "/sys/fs/btrfs";
  for (const std::string& uuid : FolderEntries(volumes))
    if (fs::exists(fs::path(volumes) / uuid / "devices" / name)) return uuid;
  return std::nullopt;
}

// The disk (not the partition) a mounted device lies on, as a folder of sys.
std::string DiskFolderOf(const std::string& root, const MountEntry& m) {
  std::string folder;
  if (m.major != 0)
    folder = Canonical(root + "/sys/dev/block/" + std::to_string(m.major) + ":" +
                       std::to_string(m.minor));
  if (folder.empty() && m.source.starts_with("/dev/"))
    folder = Canonical(root + "/sys/class/block/" + fs::path(m.source).filename().string());
  if (folder.empty()) return {};
  // A mapped device (LVM, LUKS) lies on the disk below it.
  for (int depth = 0; depth < 8; ++depth) {
    const std::vector<std::string> below = FolderEntries(folder + "/slaves");
    if (below.empty()) break;
    const std::string next = Canonical(folder + "/slaves/" + below.front());
    if (next.empty()) break;
    folder = next;
  }
  if (fs::exists(folder + "/partition")) folder = fs::path(folder).parent_path().string();
  return folder;
}

// The type of the disk `name`, its folder of sys open as `folder`: its
// files are read from there, not each along the whole path through the
// links of sys again.
int32_t TypeOfDiskAt(int folder, std::string_view name) {
  const std::string scsiType = ReadFirstLineAt(folder, "device/type").value_or("");
  if (name.starts_with("sr") || scsiType == "5") return kDriveCdRom;
  if (name.starts_with("zram") || name.starts_with("ram")) return kDriveRamDisk;
  // Card readers do not set the removable flag for their cards.
  if (ReadFirstLineAt(folder, "removable").value_or("") == "1" ||
      (name.starts_with("mmcblk") && scsiType == "SD"))
    return kDriveRemovable;
  return kDriveFixed;
}

// A folder opened for openat only; -1 when it cannot be.
class OpenFolder {
public:
  OpenFolder(int at, const char* path)
      : fd_(::openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
  ~OpenFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  int Fd() const { return fd_; }

private:
  int fd_;
};

int32_t TypeOfDisk(const std::string& folder) {
  const OpenFolder open(AT_FDCWD, folder.c_str());
  return TypeOfDiskAt(open.Fd(), fs::path(folder).filename().string());
}

// The volume serial libblkid's id stands for, in 32 bits.
uint32_t HexPrefix(std::string_view hex) {
  uint32_t value = 0;
  for (const char c : hex.substr(0, 8)) {
    const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * 16u + static_cast<uint32_t>(digit);
  }
  return value;
}

class LinuxDrive final : public Drive {
public:
  LinuxDrive(DriveEntry entry, std::string letter, std::shared_ptr<ReportSources> sources)
      : entry_(std::move(entry)), letter_(std::move(letter)), sources_(std::move(sources)) {}

  int32_t DriveType() override { return entry_.type; }

  bool IsReady() override {
    if (!entry_.mounted) return false;
    if ((entry_.type == kDriveRemovable || entry_.type == kDriveCdRom) &&
        !entry_.diskFolder.empty() && !MediumPresent(entry_.diskFolder))
      return false;
    return Space().has_value();
  }

  std::string DriveLetter() override { return letter_; }

  std::string FileSystem() override {
    // FUSE names only itself; the volume says what it holds (ntfs-3g).
    if (entry_.fsType == "fuseblk" && !entry_.device.empty())
      if (const auto id = ProbeVolume(entry_.device); id && !id->type.empty()) return id->type;
    return entry_.fsType;
  }

  int32_t SerialNumber() override {
    if (entry_.device.empty()) return 0;
    const auto id = ProbeVolume(entry_.device);
    std::string uuid = id ? id->uuid : std::string();
    if (uuid.empty()) uuid = UuidFromLinks("/dev/disk/by-uuid", entry_.device).value_or("");
    return SerialFromUuid(id && !id->type.empty() ? id->type : entry_.fsType, uuid);
  }

  double TotalSize() override { return Required().total; }
  double FreeSpace() override { return Required().free; }
  std::string VolumeIdentity() override { return entry_.volume; }

private:
  // One statvfs for the run's readiness, size and free lines, so they agree.
  std::optional<VolumeSpace> Space() {
    if (!space_) space_ = AskSpace();
    return *space_;
  }

  std::optional<VolumeSpace> AskSpace() {
    if (!entry_.mounted) return std::nullopt;
    // Asked once for the run, in a helper that may hang in the kernel.
    if (entry_.type == kDriveNetwork) return sources_->NetworkSpace(entry_.name);
    struct statvfs info {};
    if (::statvfs(entry_.name.c_str(), &info) != 0) return std::nullopt;
    return SpaceOf(info);
  }

  VolumeSpace Required() {
    const auto space = Space();
    if (!space) throw RuntimeError("The size of " + letter_ + " cannot be read");
    return *space;
  }

  DriveEntry entry_;
  std::string letter_;
  std::shared_ptr<ReportSources> sources_;
  std::optional<std::optional<VolumeSpace>> space_;
};

}  // namespace

std::string VolumeOf(const std::string& root, const MountEntry& m) {
  if (IsNetworkFileSystem(m.fsType)) return "net:" + m.source;  // the export
  if (m.fsType == "btrfs")
    if (const auto uuid = BtrfsUuid(root, m.source)) return "btrfs:" + *uuid;
  // The mount table's number is the volume's, the same for every subvolume.
  std::string volume = "dev:";
  volume += std::to_string(m.major);
  volume += ':';
  volume += std::to_string(m.minor);
  return volume;
}

bool IsTreeRoot(const MountEntry& m) {
  if (m.root == "/") return true;
  return m.fsType == "btrfs" && OptionValue(m.superOptions, "subvol") == m.root;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The words of a line between blanks, tabs and line ends, as Words splits
// them, into a list kept from line to line.
void SplitWords(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  const char* at = line.data();
  const char* const end = at + line.size();
  while (at != end) {
    while (at != end && IsBlank(*at)) ++at;
    const char* const start = at;
    while (at != end && !IsBlank(*at)) ++at;
    if (at != start) words.emplace_back(start, static_cast<std::size_t>(at - start));
  }
}

// strtoul's number of a field, cast as the table's fields are; plain
// digits, the mount table's own form, without the copy strtoul needs.
uint32_t FieldNumber(std::string_view field) {
  constexpr std::size_t kPlainDigits = 9;  // below 2^32 whatever they are
  if (!field.empty() && field.size() <= kPlainDigits &&
      std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    uint32_t value = 0;
    for (const char c : field) value = value * 10 + static_cast<uint32_t>(c - '0');
    return value;
  }
  return static_cast<uint32_t>(std::strtoul(std::string(field).c_str(), nullptr, 10));
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  mounts.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::vector<std::string_view> fields;
  while (!text.empty()) {
    const auto lineEnd = text.find('\n');
    const std::string_view line = text.substr(0, lineEnd);
    text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
    SplitWords(line, fields);
    // id, parent, major:minor, root, mount point, options, optional fields,
    // "-", type, source, super options
    const auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
    if (fields.size() < 6 || dash == fields.end() || fields.end() - dash < 3) continue;
    const std::string_view numbers = fields[2];
    const auto colon = numbers.find(':');
    if (colon == std::string_view::npos) continue;
    MountEntry& m = mounts.emplace_back();
    m.id = FieldNumber(fields[0]);
    m.parent = FieldNumber(fields[1]);
    m.major = FieldNumber(numbers.substr(0, colon));
    m.minor = FieldNumber(numbers.substr(colon + 1));
    m.root = Unescape(fields[3]);
    m.mountPoint = Unescape(fields[4]);
    m.fsType = Unescape(dash[1]);
    m.source = Unescape(dash[2]);
    if (fields.end() - dash > 3) m.superOptions = Unescape(dash[3]);
  }
  return mounts;
}

std::vector<DriveEntry> ListDrives(const std::string& root) {
  return ListDrives(root, ReadSmallFile(root + "/proc/self/mountinfo").value_or(""));
}

std::vector<DriveEntry> ListDrives(const std::string& root, std::string_view mountInfo) {
  return ListDrives(root, mountInfo, ParseMountInfo(mountInfo));
}

namespace {

// A mounted file system that is a drive, before each volume's trees are
// sorted out.
struct Candidate {
  const MountEntry* mount;
  DriveEntry drive;
  bool treeRoot;
};

DriveEntry MountedDrive(const MountEntry& m, int32_t type) {
  return {m.mountPoint, {}, m.fsType, {}, type, true, {}};
}

// A file system on a block device (or one of those without a major number),
// typed by the disk it lies on; nothing for a packaged image or a file bound
// over a file.
std::optional<DriveEntry> BlockDrive(const std::string& root, const MountEntry& m) {
  if (!IsBlockBacked(m) || IsPackageImage(m.fsType)) return std::nullopt;
  if (!IsFolder(root + m.mountPoint)) return std::nullopt;  // a file bound over a file
  DriveEntry drive = MountedDrive(m, kDriveFixed);
  drive.device = m.source;
  drive.diskFolder = DiskFolderOf(root, m);
  if (!drive.diskFolder.empty()) drive.type = TypeOfDisk(drive.diskFolder);
  // A disc image is a CD, whatever device it is mounted from.
  if (m.fsType == "iso9660" || m.fsType == "udf") drive.type = kDriveCdRom;
  return drive;
}

// The drive a mount is, or nothing for what a user would not call a drive.
std::optional<DriveEntry> DriveOfMount(const std::string& root, const MountEntry& m) {
  std::optional<DriveEntry> drive;
  if (IsNetworkFileSystem(m.fsType)) {
    drive = MountedDrive(m, kDriveNetwork);
  } else if (IsRamFileSystem(m.fsType)) {
    if (!IsSystemTree(m.mountPoint) && IsFolder(root + m.mountPoint))
      drive = MountedDrive(m, kDriveRamDisk);
  } else {
    drive = BlockDrive(root, m);
  }
  if (drive) drive->volume = VolumeOf(root, m);
  return drive;
}

// A mount point on the mount it sits on, a key of the tree's walk.
struct OnParent {
  uint32_t parent;
  std::string_view point;
  bool operator==(const OnParent&) const = default;
};

struct OnParentHash {
  std::size_t operator()(const OnParent& key) const {
    return std::hash<std::string_view>{}(key.point) ^
           (std::size_t{key.parent} * 0x9e3779b97f4a7c15u);
  }
};

// Which mounts a path from the root reaches, by the mount tree: none whose
// parent it does not reach, none another mount sits on, and none below a
// folder where a mount on the same parent sits (a tmpfs mounted on /m/data
// hides a disk mounted on /m/data/disk before it, which statvfs would then
// measure as the tmpfs). The process's own root counts as reached.
std::vector<bool> ReachedInTree(const std::vector<MountEntry>& mounts) {
  std::unordered_map<uint32_t, std::size_t> byId;
  std::unordered_set<OnParent, OnParentHash> onParent;
  byId.reserve(mounts.size());
  onParent.reserve(mounts.size());
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    byId.emplace(mounts[i].id, i);
    onParent.insert({mounts[i].parent, mounts[i].mountPoint});
  }
  enum class Reach : uint8_t { kUnknown, kAsking, kReached, kHidden };
  std::vector<Reach> reach(mounts.size(), Reach::kUnknown);
  const auto reached = [&](const auto& self, std::size_t i) -> bool {
    if (reach[i] == Reach::kAsking) return true;  // a loop only a broken table has
    if (reach[i] != Reach::kUnknown) return reach[i] == Reach::kReached;
    reach[i] = Reach::kAsking;
    const MountEntry& m = mounts[i];
    bool ok = !onParent.contains({m.id, m.mountPoint});
    for (std::string_view above = m.mountPoint; ok;) {
      const auto slash = above.rfind('/');
      if (slash == 0 || slash == std::string_view::npos) break;  // the root hides nothing
      above = above.substr(0, slash);
      ok = !onParent.contains({m.parent, above});
    }
    if (ok)
      if (const auto parent = byId.find(m.parent); parent != byId.end() && parent->second != i)
        ok = self(self, parent->second);
    reach[i] = ok ? Reach::kReached : Reach::kHidden;
    return ok;
  };
  std::vector<bool> result(mounts.size());
  for (std::size_t i = 0; i < mounts.size(); ++i) result[i] = reached(reached, i);
  return result;
}

// The mounts that are drives, in mount order, less those a later mount on
// the same point hides and those out of reach.
std::vector<Candidate> VisibleDrives(const std::string& root,
                                     const std::vector<MountEntry>& mounts) {
  std::unordered_map<std::string_view, std::size_t> lastOnPoint;
  lastOnPoint.reserve(mounts.size());
  for (std::size_t i = 0; i < mounts.size(); ++i) lastOnPoint[mounts[i].mountPoint] = i;
  const std::vector<bool> reached = ReachedInTree(mounts);
  std::vector<Candidate> candidates;
  candidates.reserve(mounts.size());
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const MountEntry& m = mounts[i];
    if (lastOnPoint[m.mountPoint] != i || !reached[i]) continue;
    if (auto drive = DriveOfMount(root, m))
      candidates.push_back({&m, std::move(*drive), IsTreeRoot(m)});
  }
  return candidates;
}

// Each tree of a volume once: its root, or each btrfs subvolume, where it
// is first mounted. A folder bound elsewhere shows nothing new, unless no
// tree of its volume is mounted here (a container's volume).
std::vector<DriveEntry> OncePerTree(std::vector<Candidate>& candidates) {
  // The keys view the candidates' strings, which are moved out only after.
  std::unordered_set<std::string_view> volumesWithTree;
  for (const Candidate& c : candidates)
    if (c.treeRoot) volumesWithTree.insert(c.drive.volume);
  std::set<std::pair<std::string_view, std::string_view>> trees;
  std::vector<Candidate*> kept;
  kept.reserve(candidates.size());
  for (Candidate& c : candidates) {
    if (!c.treeRoot && volumesWithTree.contains(c.drive.volume)) continue;
    if (!trees.insert({c.drive.volume, c.mount->root}).second) continue;
    kept.push_back(&c);
  }
  std::vector<DriveEntry> drives;
  drives.reserve(kept.size());
  for (Candidate* c : kept) drives.push_back(std::move(c->drive));
  return drives;
}

// Drives without a medium have nothing mounted but are drives all the same:
// the optical and removable disks of sys that no listed drive lies on.
// The type first, through the link: resolving every loop device's link
// cost more than the rest of the walk.
void AddDrivesWithoutMedium(const std::string& root, std::vector<DriveEntry>& drives) {
  std::set<std::string> disks;
  for (const DriveEntry& drive : drives)
    if (!drive.diskFolder.empty()) disks.insert(drive.diskFolder);
  const std::string block = root + "/sys/block";
  const OpenFolder blockFolder(AT_FDCWD, block.c_str());
  for (const std::string& name : FolderEntries(block)) {
    const std::string link = (block + "/").append(name);
    const int32_t type = TypeOfDiskAt(OpenFolder(blockFolder.Fd(), name.c_str()).Fd(), name);
    if (type != kDriveCdRom && type != kDriveRemovable) continue;
    const std::string folder = Canonical(link);
    if (folder.empty() || disks.contains(folder)) continue;
    if (type == kDriveCdRom || !MediumPresent(folder))
      drives.push_back({"/dev/" + name, "/dev/" + name, {}, folder, type, false, {}});
  }
}

}  // namespace

std::vector<DriveEntry> ListDrives(const std::string& root, std::string_view mountInfo,
                                   const std::vector<MountEntry>& mounts) {
  // Every system has a root mount: no list at all is no answer, not no drives.
  if (mountInfo.empty()) throw RuntimeError("the mount table cannot be read");
  std::vector<Candidate> candidates = VisibleDrives(root, mounts);
  std::vector<DriveEntry> drives = OncePerTree(candidates);
  AddDrivesWithoutMedium(root, drives);
  return drives;
}

bool MediumPresent(const std::string& diskFolder) {
  const auto size = ReadFirstLine(diskFolder + "/size");
  return size && !size->empty() && *size != "0";
}

int32_t SerialFromUuid(std::string_view fsType, std::string_view uuid) {
  std::string hex;
  for (const char c : uuid)
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
  if (hex.empty()) return 0;
  // NTFS has a 64-bit serial, of which Windows shows the low half.
  const bool ntfs = fsType.find("ntfs") != std::string_view::npos || fsType == "fuseblk";
  if (ntfs && hex.size() == 16 && uuid.find('-') == std::string_view::npos)
    return static_cast<int32_t>(HexPrefix(std::string_view(hex).substr(8)));
  return static_cast<int32_t>(HexPrefix(hex));
}

std::optional<VolumeId> ProbeVolume(const std::string& device) {
  blkid_probe probe = blkid_new_probe_from_filename(device.c_str());
  if (probe == nullptr) return std::nullopt;
  blkid_probe_enable_superblocks(probe, 1);
  blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_UUID);
  std::optional<VolumeId> id;
  if (blkid_do_safeprobe(probe) == 0) {
    id.emplace();
    const char* value = nullptr;
    if (blkid_probe_lookup_value(probe, "TYPE", &value, nullptr) == 0) id->type = value;
    if (blkid_probe_lookup_value(probe, "UUID", &value, nullptr) == 0) id->uuid = value;
  }
  blkid_free_probe(probe);
  return id;
}

std::optional<std::string> UuidFromLinks(const std::string& byUuidFolder,
                                         const std::string& device) {
  const std::string target = Canonical(device);
  if (target.empty()) return std::nullopt;
  for (const std::string& uuid : FolderEntries(byUuidFolder))
    if (Canonical((byUuidFolder + "/").append(uuid)) == target) return uuid;
  return std::nullopt;
}

VolumeSpace SpaceOf(const struct statvfs& info) {
  const double unit = static_cast<double>(info.f_frsize != 0 ? info.f_frsize : info.f_bsize);
  return {static_cast<double>(info.f_blocks) * unit, static_cast<double>(info.f_bfree) * unit};
}

}  // namespace lx

namespace {

class LinuxDrives final : public lx::Answers<DrivesTopic> {
public:
  using Answers::Answers;
  std::vector<std::unique_ptr<Drive>> Drives() override;
};

}  // namespace

std::unique_ptr<DrivesTopic> lx::MakeDrives(LinuxPlatform& os) {
  return std::make_unique<LinuxDrives>(os);
}

std::vector<std::unique_ptr<Drive>> LinuxDrives::Drives() {
  const std::shared_ptr<lx::ReportSources> sources = Sources();
  std::vector<std::unique_ptr<Drive>> drives;
  for (lx::DriveEntry& entry : lx::ListDrives("", sources->MountInfo(), sources->Mounts())) {
    std::string letter = FromAnsi(entry.name);
    drives.push_back(
        std::make_unique<lx::LinuxDrive>(std::move(entry), std::move(letter), sources));
  }
  return drives;
}

}  // namespace veyrant
