// [Disks]: the physical disks.
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "common/hardware_names.h"
#include "linux/disks_readers.h"
#include "linux/linux_platform.h"

namespace veyrant {

namespace lx {

namespace {

namespace fs = std::filesystem;

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) {
    return c == '\0' || std::isspace(static_cast<unsigned char>(c)) != 0;
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string FileText(const std::string& path) { return Trimmed(ReadFirstLine(path).value_or("")); }

// The folder a link of sys leads to, worked out from the link's text (the
// folders on its way are no links): resolving each part of the path cost
// more than reading all the disk's files. A folder that is no link is
// itself (the deprecated layout of sys); nothing when neither is there.
std::string Target(const std::string& path) {
  std::error_code error;
  const fs::path link = fs::read_symlink(path, error);
  if (!error) return (fs::path(path).parent_path() / link).lexically_normal().string();
  return fs::is_directory(path, error) ? path : std::string();
}

// Block devices that are no disk of their own: files, memory, mappings and
// arrays of other disks, disks of another machine, optical drives (which
// [Drives] lists), and the boot areas of an eMMC chip, which the kernel
// shows beside the chip's disk.
bool NoPhysicalDisk(std::string_view name) {
  static constexpr std::string_view kPrefixes[] = {"loop", "ram", "zram", "dm-",
                                                   "md",   "nbd", "sr",   "rbd"};
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                     [&](std::string_view prefix) { return name.starts_with(prefix); }) ||
         (name.starts_with("mmcblk") && name.find("boot") != std::string_view::npos);
}

DiskFacts::Kind KindOf(const std::string& name, const std::string& folder,
                       const std::string& device, const std::string& model) {
  std::error_code error;
  const std::string driver = fs::read_symlink(device + "/driver", error).filename().string();
  // Paravirtual disks (virtio, Xen's block front end) and the disks a
  // hypervisor emulates say nothing true of a medium beneath.
  if (driver == "virtio_blk" || driver == "vbd" || name.starts_with("xvd") ||
      hardware::NamedVirtualDisk(FileText(device + "/vendor"), model))
    return DiskFacts::Kind::Virtual;
  // The transport is in the device's path: an NVMe disk in a USB case is a
  // USB disk to its user.
  if (folder.find("/usb") != std::string::npos) return DiskFacts::Kind::Usb;
  if (name.starts_with("nvme") || folder.find("/nvme/") != std::string::npos)
    return DiskFacts::Kind::Nvme;
  const std::string rotational = FileText(folder + "/queue/rotational");
  if (rotational == "1") return DiskFacts::Kind::Rotating;
  if (rotational == "0") return DiskFacts::Kind::Ssd;
  return DiskFacts::Kind::Unknown;
}

// The USB device a disk sits on holds the serial its descriptor names.
std::string UsbSerial(const std::string& folder) {
  for (fs::path p = fs::path(folder).parent_path(); p.has_relative_path(); p = p.parent_path())
    if (fs::exists(p / "idVendor")) return FileText((p / "serial").string());
  return {};
}

// The serial as sys tells it (virtio's own file, NVMe and MMC devices'),
// else as udev recorded it, which is what the tools show, else the drive's
// own serial number page.
std::string SerialOf(const std::string& root, const std::string& folder, DiskFacts::Kind kind) {
  for (const char* file : {"/serial", "/device/serial"}) {
    std::string serial = FileText(folder + file);
    if (!serial.empty()) return serial;
  }
  if (const std::string numbers = FileText(folder + "/dev"); !numbers.empty()) {
    const auto record = ReadSmallFile(root + "/run/udev/data/b" + numbers);
    std::string serial = Trimmed(UdevProperty(record.value_or(""), "ID_SERIAL_SHORT"));
    if (!serial.empty()) return serial;
  }
  if (kind == DiskFacts::Kind::Usb) {
    std::string serial = UsbSerial(folder);
    if (!serial.empty()) return serial;
  }
  return SerialOfVpdPage(ReadSmallFile(folder + "/device/vpd_pg80").value_or(""));
}

// Names in the order a user counts disks: numbers by their value (nvme2n1
// before nvme10n1), and of letters that begin alike the shorter first, as
// the kernel names its 27th SCSI disk sdaa, after sdz.
bool DiskNameLess(std::string_view a, std::string_view b) {
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  while (!a.empty() && !b.empty()) {
    const auto run = [&](std::string_view s) {
      std::size_t n = 0;
      while (n < s.size() && digit(s[n]) == digit(s.front())) ++n;
      return s.substr(0, n);
    };
    const std::string_view x = run(a);
    const std::string_view y = run(b);
    if (x != y) {
      if (digit(x.front()) && digit(y.front())) {
        const auto strip = [](std::string_view s) {
          return s.substr(std::min(s.find_first_not_of('0'), s.size()));
        };
        const std::string_view u = strip(x);
        const std::string_view v = strip(y);
        if (u.size() != v.size()) return u.size() < v.size();
        if (u != v) return u < v;
      } else {
        if (x.front() == y.front() && x.size() != y.size()) return x.size() < y.size();
        return x < y;
      }
    }
    a.remove_prefix(x.size());
    b.remove_prefix(y.size());
  }
  return a.size() < b.size();
}

}  // namespace

std::string UdevProperty(std::string_view record, std::string_view name) {
  for (const std::string_view line : Lines(record))
    if (line.starts_with("E:") && line.substr(2).starts_with(name) &&
        line.size() > 2 + name.size() && line[2 + name.size()] == '=')
      return std::string(line.substr(3 + name.size()));
  return {};
}

std::string SerialOfVpdPage(std::string_view page) {
  // A four-byte header: the page's number (0x80) and its length.
  if (page.size() < 4 || static_cast<unsigned char>(page[1]) != 0x80) return {};
  const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(page[2])) << 8 |
                             static_cast<unsigned char>(page[3]);
  return Trimmed(page.substr(4, length));
}

std::vector<DiskFacts> ListDisks(const std::string& root) {
  const std::string block = root + "/sys/block/";
  if (!IsFolder(block)) throw RuntimeError("/sys/block cannot be read");
  std::vector<std::string> names = FolderEntries(block);
  std::stable_sort(names.begin(), names.end(), DiskNameLess);
  std::vector<DiskFacts> disks;
  for (const std::string& name : names) {
    if (NoPhysicalDisk(name)) continue;
    const std::string folder = Target(block + name);
    // The kernel's own devices of any other name (ZFS volumes, DRBD, ublk)
    // sit in devices/virtual/block; the head of a multipath NVMe disk, in
    // devices/virtual/nvme-subsystem, is a disk, and its paths are hidden.
    if (folder.empty() || folder.find("/devices/virtual/block/") != std::string::npos) continue;
    // (Partitions are folders inside their disk's, never in /sys/block.)
    if (name.starts_with("nvme") && FileText(folder + "/hidden") == "1") continue;
    const std::string device = folder + "/device";
    uint64_t sectors = 0;
    const std::string size = FileText(folder + "/size");
    if (std::sscanf(size.c_str(), "%" SCNu64, &sectors) != 1 || sectors == 0) continue;
    DiskFacts disk;
    // sys writes a slash of the device's name as "!" (cciss!c0d0).
    std::string path = name;
    std::replace(path.begin(), path.end(), '!', '/');
    disk.device = "/dev/" + path;
    disk.model = FileText(device + "/model");
    // The kernel counts in sectors of 512 bytes, whatever the disk's own.
    disk.sizeBytes = sectors * 512;
    disk.kind = KindOf(name, folder, device, disk.model);
    disk.serial = SerialOf(root, folder, disk.kind);
    disks.push_back(std::move(disk));
  }
  return disks;
}

}  // namespace lx

namespace {

class LinuxDisks final : public lx::Answers<DisksTopic> {
public:
  using Answers::Answers;
  std::vector<DiskFacts> ReadDisks() override { return lx::ListDisks(""); }
};

}  // namespace

std::unique_ptr<DisksTopic> lx::MakeDisks(LinuxPlatform& os) {
  return std::make_unique<LinuxDisks>(os);
}

}  // namespace veyrant
