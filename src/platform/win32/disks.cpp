// [Disks]: the physical disks.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <vector>

#include "common/hardware_names.h"
#include "win32/disks_battery.h"
#include "win32/win32_internal.h"
#include "win32/win32_platform.h"

namespace veyrant {

namespace {

// Bus types from Windows 7 on, which the headers of the XP target leave out.
constexpr auto kBusVirtual = static_cast<STORAGE_BUS_TYPE>(0xE);
constexpr auto kBusFileBackedVirtual = static_cast<STORAGE_BUS_TYPE>(0xF);
constexpr auto kBusNvme = static_cast<STORAGE_BUS_TYPE>(0x11);

// Disk numbers may have gaps (a disk taken away); past a few missing ones
// there are no more.
constexpr int kMissingInARow = 4;
constexpr int kMostDisks = 256;

// A text of a storage descriptor, at its offset (0: none), without the
// blanks drivers pad it with.
std::string DescriptorText(const std::vector<BYTE>& descriptor, DWORD received, DWORD offset) {
  if (offset == 0 || offset >= received) return {};
  std::string text;
  for (DWORD i = offset; i < received && descriptor[i] != 0; ++i)
    if (descriptor[i] >= 0x20 && descriptor[i] < 0x7F) text += static_cast<char>(descriptor[i]);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct Descriptor {
  STORAGE_BUS_TYPE bus = BusTypeUnknown;
  std::string vendor;
  std::string product;
  std::string serial;
};

std::optional<Descriptor> DeviceDescriptor(HANDLE disk) {
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  std::vector<BYTE> buffer(1024);
  DWORD received = 0;
  for (int round = 0; round < 2; ++round) {
    if (DeviceIoControl(disk, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, buffer.data(),
                        static_cast<DWORD>(buffer.size()), &received, nullptr) == 0 ||
        received < sizeof(STORAGE_DESCRIPTOR_HEADER))
      return std::nullopt;
    STORAGE_DESCRIPTOR_HEADER header{};
    std::memcpy(&header, buffer.data(), sizeof header);
    if (header.Size <= buffer.size()) break;
    buffer.resize(header.Size);
  }
  STORAGE_DEVICE_DESCRIPTOR d{};
  if (received < offsetof(STORAGE_DEVICE_DESCRIPTOR, RawPropertiesLength)) return std::nullopt;
  std::memcpy(&d, buffer.data(), std::min<std::size_t>(received, sizeof d));
  return Descriptor{d.BusType, DescriptorText(buffer, received, d.VendorIdOffset),
                    DescriptorText(buffer, received, d.ProductIdOffset),
                    DescriptorText(buffer, received, d.SerialNumberOffset)};
}

std::optional<bool> SeekPenalty(HANDLE disk) {
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceSeekPenaltyProperty;
  query.QueryType = PropertyStandardQuery;
  DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
  DWORD received = 0;
  if (DeviceIoControl(disk, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &penalty,
                      sizeof penalty, &received, nullptr) == 0 ||
      received < sizeof penalty)
    return std::nullopt;
  return penalty.IncursSeekPenalty != 0;
}

struct Size {
  std::optional<uint64_t> bytes;
  bool noMedium = false;
};

std::optional<DWORD> LengthQuery(HANDLE disk, GET_LENGTH_INFORMATION& length) {
  DWORD received = 0;
  if (DeviceIoControl(disk, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length,
                      &received, nullptr) != 0)
    return std::nullopt;
  return GetLastError();
}

// The length asks for read access, which only an administrator has to a
// disk: the handle without rights is refused, and one that may read is
// asked then. Where that too is refused, the geometry's size is the disk's
// as Windows' disk driver read it from the disk. A driver that does not
// know the length at all makes the geometry up (Wine's says 76.6 GiB of any
// disk): then no size.
Size SizeOf(HANDLE disk, const std::wstring& path) {
  GET_LENGTH_INFORMATION length{};
  std::optional<DWORD> refused = LengthQuery(disk, length);
  if (refused == static_cast<DWORD>(ERROR_ACCESS_DENIED)) {
    HANDLE readable = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    if (readable != INVALID_HANDLE_VALUE) {
      refused = LengthQuery(readable, length);
      CloseHandle(readable);
    }
  }
  if (!refused) return {static_cast<uint64_t>(length.Length.QuadPart), length.Length.QuadPart == 0};
  if (*refused == ERROR_NOT_READY) return {std::nullopt, true};
  if (*refused != ERROR_ACCESS_DENIED) return {};
  // The record ends in the partition and detection data, which may follow.
  alignas(DISK_GEOMETRY_EX) BYTE buffer[sizeof(DISK_GEOMETRY_EX) + 256] = {};
  DWORD received = 0;
  if (DeviceIoControl(disk, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, buffer, sizeof buffer,
                      &received, nullptr) == 0)
    return {std::nullopt, GetLastError() == ERROR_NOT_READY};
  DISK_GEOMETRY_EX geometry{};
  if (received < offsetof(DISK_GEOMETRY_EX, Data)) return {};
  std::memcpy(&geometry, buffer, sizeof geometry);
  return {static_cast<uint64_t>(geometry.DiskSize.QuadPart), geometry.DiskSize.QuadPart == 0};
}

class Win32Disks final : public DisksTopic {
public:
  std::vector<DiskFacts> ReadDisks() override;
};

}  // namespace

DiskFacts::Kind win32::DiskKind(STORAGE_BUS_TYPE bus, std::optional<bool> seekPenalty,
                                std::string_view vendor, std::string_view product) {
  // A disk a hypervisor makes says nothing true of a medium beneath.
  if (bus == kBusVirtual || bus == kBusFileBackedVirtual ||
      hardware::NamedVirtualDisk(vendor, product))
    return DiskFacts::Kind::Virtual;
  if (bus == BusTypeUsb) return DiskFacts::Kind::Usb;
  if (bus == kBusNvme) return DiskFacts::Kind::Nvme;
  if (seekPenalty) return *seekPenalty ? DiskFacts::Kind::Rotating : DiskFacts::Kind::Ssd;
  return DiskFacts::Kind::Unknown;
}

std::unique_ptr<DisksTopic> win32::MakeDisks(Win32Platform& /*os*/) {
  return std::make_unique<Win32Disks>();
}

std::vector<DiskFacts> Win32Disks::ReadDisks() {
  std::vector<DiskFacts> disks;
  for (int n = 0, missing = 0; n < kMostDisks && missing < kMissingInARow; ++n) {
    const std::wstring path = L"\\\\.\\PhysicalDrive" + std::to_wstring(n);
    // No access rights: enough for the queries below, and for any user.
    HANDLE disk = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    DiskFacts facts;
    facts.device = win32::Utf8Of(path.c_str());
    if (disk == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        ++missing;
      } else {
        // There, but it tells nothing more.
        missing = 0;
        disks.push_back(std::move(facts));
      }
      continue;
    }
    missing = 0;
    const Size size = SizeOf(disk, path);
    // A card reader without a card is no disk until one is put in.
    if (size.noMedium) {
      CloseHandle(disk);
      continue;
    }
    facts.sizeBytes = size.bytes;
    const std::optional<Descriptor> descriptor = DeviceDescriptor(disk);
    if (descriptor) {
      facts.model = descriptor->product;
      facts.serial = descriptor->serial;
    }
    facts.kind = win32::DiskKind(descriptor ? descriptor->bus : BusTypeUnknown, SeekPenalty(disk),
                                 descriptor ? descriptor->vendor : std::string(), facts.model);
    CloseHandle(disk);
    disks.push_back(std::move(facts));
  }
  return disks;
}

}  // namespace veyrant
