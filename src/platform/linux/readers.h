// What the Linux backend reads from the machine (beside the POSIX readers it
// shares, in platform/posix), as small functions that take
// the file system root (or the text already read), so that each one runs as
// well on a fixture tree as on the machine. The operations of LinuxPlatform
// pass the real root, "".
#pragma once

#include <sys/statvfs.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/port_buffer.h"
#include "posix/cups.h"
#include "posix/machine_files.h"
#include "posix/os_release.h"
#include "posix/wayland_display.h"
#include "posix/x11_display.h"
#include "posix/xdg_folders.h"

namespace veyrant::lx {

// The POSIX readers are this backend's own as well.
using namespace veyrant::posix;

// ---- [System], [CPU] ----

struct KernelVersion {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t patch = 0;
};
// "6.1.0-18-amd64" gives 6, 1, 0.
KernelVersion ParseKernelRelease(std::string_view release);

// The boot target the kernel command line asks for: 1 for rescue or
// emergency (safe mode), 0 for any other; nothing when it names none.
std::optional<int32_t> BootModeFromCommandLine(std::string_view cmdline);
// The same from the command line, else from the default target.
int32_t CleanBootMode(const std::string& root);

// The SYSTEM_INFO processor type Windows reports for a machine name of
// uname; 0 for an architecture Windows has no code for.
int32_t ProcessorTypeFor(std::string_view machine);

// ---- [Memory] ----

// A "Name:   123 kB" field of a proc status file, in bytes.
std::optional<uint64_t> ProcBytes(std::string_view text, std::string_view name);

struct PhysicalMemory {
  uint64_t total = 0;
  uint64_t available = 0;
  uint64_t swapTotal = 0;
  uint64_t swapFree = 0;
};
// MemAvailable, or on kernels without it the free, buffer and cache pages.
PhysicalMemory ParseMemInfo(std::string_view meminfo);

struct AddressSpace {
  uint64_t total = 0;
  uint64_t available = 0;
};
// The user address space reaches up to the power of two above the initial
// stack, unless an address-space limit is lower; what is not mapped is free.
AddressSpace UserAddressSpace(uint64_t stackAddress, uint64_t mappedBytes, uint64_t limit);

// ---- [Directories] ----

// TMPDIR when it names an absolute folder, else /tmp; with a closing
// separator, as Windows gives its temporary folder.
std::string TempDirectory(const char* tmpdir);
// The folder the C library is loaded from: the system's own libraries.
std::string SystemLibraryDirectory();

// ---- [Region Locale] ----

// A strftime picture of the C library in the Windows form ("%d.%m.%Y" gives
// dd.MM.yyyy). `ampm` is the locale's 12-hour picture, which %r stands for.
std::string WindowsPicture(std::string_view format, std::string_view ampm);
// The ICU id of a C library locale name ("sr_RS.UTF-8@latin" gives
// sr_Latn_RS); empty for C and POSIX.
std::string IcuLocaleId(std::string_view localeName);
// The ICU id of the locale this process identifies as (LC_IDENTIFICATION).
std::string IdentityId();
// What ICU knows of a locale id: its Windows language id (nothing without
// ICU) and its names in English and in its own language (nothing where ICU
// has none). Loads ICU.
struct LocaleNames {
  std::optional<uint16_t> langId;
  std::optional<std::string> englishCountry;
  std::optional<std::string> nativeCountry;
  std::optional<std::string> englishLanguage;
  std::optional<std::string> nativeLanguage;
};
LocaleNames IcuNames(const std::string& id);

// ---- [Drives] ----

struct MountEntry {
  uint32_t major = 0;
  uint32_t minor = 0;
  std::string root;  // the folder of the file system that is mounted
  std::string mountPoint;
  std::string fsType;
  std::string source;
  std::string superOptions;
  uint32_t id = 0;      // the mount's own id
  uint32_t parent = 0;  // the id of the mount it sits on
};
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// What tells the mounted volume apart from others: the export of a network
// file system, the UUID of a btrfs volume (shared by its subvolumes), else
// the device number of the mount table. `root` is the file system root.
std::string VolumeOf(const std::string& root, const MountEntry& m);
// True when the mount shows a whole tree of its volume (its root or a btrfs
// subvolume), not a folder of it bound elsewhere.
bool IsTreeRoot(const MountEntry& m);

struct DriveEntry {
  std::string name;    // the mount point, or the device of an empty drive
  std::string device;  // block device, empty for network and RAM file systems
  std::string fsType;
  std::string diskFolder;  // the disk in sys, for the medium check
  int32_t type = 0;
  bool mounted = false;
  std::string volume;  // VolumeOf
};
// The mounted file systems a user would call drives, in mount order, then
// the optical and removable drives that hold no mounted medium. A volume
// mounted several times is listed once per tree (its root, each btrfs
// subvolume) at the first mount point showing it.
std::vector<DriveEntry> ListDrives(const std::string& root);
// The same from a mount table already read.
std::vector<DriveEntry> ListDrives(const std::string& root, std::string_view mountInfo);
// The same from the table parsed already (mountInfo its text).
std::vector<DriveEntry> ListDrives(const std::string& root, std::string_view mountInfo,
                                   const std::vector<MountEntry>& mounts);
// File systems whose answers come over the network, which may never come.
bool IsNetworkFileSystem(std::string_view type);

// True when the disk folder of sys reports a medium (a size above zero).
bool MediumPresent(const std::string& diskFolder);

// The serial Windows shows for a volume id: a FAT or exFAT id (ABCD-1234)
// and the low half of an NTFS serial exactly, otherwise the first 32 bits.
int32_t SerialFromUuid(std::string_view fsType, std::string_view uuid);

struct VolumeId {
  std::string type;
  std::string uuid;
};
// The volume's own id through libblkid; nothing when it cannot be read.
std::optional<VolumeId> ProbeVolume(const std::string& device);
// The id udev names the device by, for users who may not read the device.
std::optional<std::string> UuidFromLinks(const std::string& byUuidFolder,
                                         const std::string& device);

struct VolumeSpace {
  double total = 0;  // bytes
  double free = 0;   // bytes, all free blocks
};
VolumeSpace SpaceOf(const struct statvfs& info);

// ---- [Screen] ----

struct PciId {
  uint16_t vendor = 0;
  uint16_t device = 0;
};
struct DrmAdapter {
  std::string card;  // card0
  PciId pci;
};
// The PCI device behind the first DRM card.
std::optional<DrmAdapter> FirstDrmPciDevice(const std::string& root);
// The PCI database's name through libpci.
std::optional<std::string> PciDeviceName(PciId id);
// ---- [Sound] ----

// True when the kernel offers any sound card (an ALSA control device).
bool HasSoundCards(const std::string& root);

// ---- [Ports], [Printers] ----

struct PortRecord {
  std::string name;
  std::string monitor;
  std::string description;
  uint32_t type = 0;
};
// The parallel, USB printer and serial ports that have hardware behind them.
std::vector<PortRecord> LocalPrinterPorts(const std::string& root);

// One port per device URI, in queue order.
std::vector<PortRecord> QueuePorts(const std::vector<CupsQueue>& queues);
std::string UriWithoutPassword(std::string_view uri);
bool IsNetworkUri(std::string_view uri);

// The records' texts as the spooler's layout takes them; valid while they are.
std::vector<PortTexts> TextsOf(const std::vector<PortRecord>& ports);

// ---- [Network] ----

using Ipv4 = std::array<uint8_t, 4>;

struct InterfaceAddress {
  std::string name;
  uint32_t flags = 0;        // IFF_*
  std::optional<Ipv4> ipv4;  // none for entries of other families
};
std::vector<InterfaceAddress> InterfacesOfMachine();
bool NetworkPresent(const std::vector<InterfaceAddress>& interfaces);

// The first IPv4 address the hosts file gives a name (case does not count).
std::optional<Ipv4> HostsFileAddress(std::string_view hosts, std::string_view name);
// The address others reach this host at: the hosts file's, unless that is a
// loopback address or missing, then the first of an interface that is up and
// not loopback; the hosts file's loopback address when there is no other.
std::optional<Ipv4> LocalHostAddress(std::optional<Ipv4> fromHosts,
                                     const std::vector<InterfaceAddress>& interfaces);

}  // namespace veyrant::lx
