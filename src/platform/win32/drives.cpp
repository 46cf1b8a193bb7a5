// [Drives]: the logical drives through the volume functions, in the shape
// of the file system component's drive objects.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <array>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/win32_values.h"
#include "win32/win32_internal.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

namespace {

// An empty floppy or card reader answers with an error, never with the
// system's "insert a disk" prompt.
class NoDrivePrompt {
public:
  NoDrivePrompt() : old_(SetErrorMode(SEM_FAILCRITICALERRORS)) {
    SetErrorMode(old_ | SEM_FAILCRITICALERRORS);
  }
  NoDrivePrompt(const NoDrivePrompt&) = delete;
  NoDrivePrompt& operator=(const NoDrivePrompt&) = delete;
  ~NoDrivePrompt() { SetErrorMode(old_); }

private:
  UINT old_;
};

[[noreturn]] void FailOnDrive(const std::wstring& root, const char* property) {
  const DWORD error = GetLastError();
  throw RuntimeError(std::string(property) + " of drive " + win32::Narrow(root) + ": " +
                     win32::SystemMessage(error));
}

struct Sizes {
  double total;
  double free;
};

std::optional<Sizes> SpaceOf(const std::wstring& root) {
  ULARGE_INTEGER available{}, total{}, free{};
  NoDrivePrompt quiet;
  if (GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free) == 0) return std::nullopt;
  // All free bytes of the volume, not only the caller's share of them.
  return Sizes{static_cast<double>(total.QuadPart), static_cast<double>(free.QuadPart)};
}

std::vector<std::wstring> DriveRoots() {
  std::vector<wchar_t> roots(128);
  for (;;) {
    const DWORD n = GetLogicalDriveStringsW(static_cast<DWORD>(roots.size()), roots.data());
    if (n == 0) {
      throw RuntimeError("GetLogicalDriveStrings: " + win32::SystemMessage(GetLastError()));
    }
    if (n < roots.size()) break;
    roots.resize(n + 1);
  }
  std::vector<std::wstring> list;
  for (const wchar_t* root = roots.data(); *root != L'\0'; root += std::wcslen(root) + 1)
    list.emplace_back(root);
  return list;
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return text;
}

// The volume a path lies on: its volume name ("\\?\Volume{...}\"), else the
// root of its mount point.
std::wstring VolumeOfPath(const std::wstring& path) {
  std::vector<wchar_t> mount(path.size() + MAX_PATH + 1);
  if (GetVolumePathNameW(path.c_str(), mount.data(), static_cast<DWORD>(mount.size())) == 0)
    return Upper(path.substr(0, 3));
  std::array<wchar_t, 64> volume{};
  if (GetVolumeNameForVolumeMountPointW(mount.data(), volume.data(),
                                        static_cast<DWORD>(volume.size())) != 0)
    return volume.data();
  return Upper(mount.data());
}

// A SUBST letter stands for a folder of another drive ("\??\C:\folder").
std::optional<std::wstring> SubstitutedFolder(const std::wstring& root) {
  std::vector<wchar_t> target(4096);
  const std::wstring letter = root.substr(0, 2);
  if (QueryDosDeviceW(letter.c_str(), target.data(), static_cast<DWORD>(target.size())) == 0)
    return std::nullopt;
  const std::wstring_view first(target.data());
  if (!first.starts_with(L"\\??\\") || first.size() < 6 || first[5] != L':') return std::nullopt;
  std::wstring folder(first.substr(4));
  if (!folder.ends_with(L'\\')) folder += L'\\';
  return folder;
}

// Wine gives every letter a volume of its own, also to a folder of the host
// (its C: is one); the host's names of the roots tell which letter is a
// folder inside another's tree. Null off Wine.
using UnixFileName = char* __cdecl(const wchar_t*);

std::optional<std::string> UnixNameOf(const std::wstring& root) {
  static UnixFileName* const unixFileName =
      win32::FindEntry<UnixFileName>(L"kernel32.dll", "wine_get_unix_file_name");
  if (unixFileName == nullptr) return std::nullopt;
  char* name = unixFileName(root.c_str());
  if (name == nullptr) return std::nullopt;
  std::string text(name);
  HeapFree(GetProcessHeap(), 0, name);
  if (!text.ends_with('/')) text += '/';
  return text;
}

// Under Wine: the outermost other letter whose host folder holds this
// letter's, on a file system of the same size (a file system mounted
// inside the other's tree has its own size).
std::optional<std::wstring> EnclosingWineDrive(const std::wstring& root) {
  const auto own = UnixNameOf(root);
  if (!own) return std::nullopt;
  const auto ownSpace = SpaceOf(root);
  if (!ownSpace) return std::nullopt;
  std::optional<std::wstring> outer;
  std::size_t outerLength = 0;
  for (const std::wstring& other : DriveRoots()) {
    if (Upper(other) == Upper(root)) continue;
    const auto name = UnixNameOf(other);
    if (!name || name->size() >= own->size() || !own->starts_with(*name)) continue;
    if (outer && name->size() >= outerLength) continue;
    const auto space = SpaceOf(other);
    if (!space || space->total != ownSpace->total) continue;
    outer = other;
    outerLength = name->size();
  }
  return outer;
}

// A folder as a handle on it tells it apart: its volume's serial and its
// file index. Under Wine that serial is the first letter's on the same host
// folder, whichever letter the handle was opened through.
using FolderId = std::tuple<DWORD, DWORD, DWORD>;

std::optional<FolderId> FolderIdOf(const std::wstring& root) {
  HANDLE folder =
      CreateFileW(root.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = GetFileInformationByHandle(folder, &info);
  CloseHandle(folder);
  if (ok == 0) return std::nullopt;
  return FolderId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Under Wine, which makes each letter a volume of its own: the first letter
// on the same host folder as this one. Off Wine the letter itself (a cloned
// disk shares its volume serial with the original).
std::wstring FirstLetterOfItsFolder(const std::wstring& root) {
  if (!UnixNameOf(root)) return root;
  const auto own = FolderIdOf(root);
  if (!own) return root;
  for (const std::wstring& other : DriveRoots())
    if (FolderIdOf(other) == own) return other;
  return root;
}

class Win32Drive : public Drive {
public:
  explicit Win32Drive(std::wstring root) : root_(std::move(root)) {}

  int32_t DriveType() override {
    switch (GetDriveTypeW(root_.c_str())) {
      case DRIVE_REMOVABLE:
        return kDriveRemovable;
      case DRIVE_FIXED:
        return kDriveFixed;
      case DRIVE_REMOTE:
        return kDriveNetwork;
      case DRIVE_CDROM:
        return kDriveCdRom;
      case DRIVE_RAMDISK:
        return kDriveRamDisk;
      default:
        return kDriveUnknown;  // DRIVE_UNKNOWN, DRIVE_NO_ROOT_DIR
    }
  }

  // Ready when the volume and its sizes can be read, which needs a medium:
  // a letter on a vanished folder names a volume but has no sizes.
  bool IsReady() override {
    NoDrivePrompt quiet;
    return GetVolumeInformationW(root_.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                                 0) != 0 &&
           SpaceOf(root_).has_value();
  }

  std::string DriveLetter() override { return win32::Narrow(root_.substr(0, 1)); }

  std::string FileSystem() override {
    std::array<wchar_t, MAX_PATH + 1> name{};
    NoDrivePrompt quiet;
    if (GetVolumeInformationW(root_.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name.data(),
                              static_cast<DWORD>(name.size())) == 0)
      FailOnDrive(root_, "FileSystem");
    return win32::Utf8Of(name.data());
  }

  int32_t SerialNumber() override {
    DWORD serial = 0;
    NoDrivePrompt quiet;
    if (GetVolumeInformationW(root_.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) ==
        0)
      FailOnDrive(root_, "SerialNumber");
    return win32::Signed(serial);
  }

  double TotalSize() override { return Space().total; }
  double FreeSpace() override { return Space().free; }

  // Not the serial: Wine makes one up for each letter.
  std::string VolumeIdentity() override {
    NoDrivePrompt quiet;
    if (const auto folder = SubstitutedFolder(root_)) return win32::Narrow(VolumeOfPath(*folder));
    const std::wstring root = FirstLetterOfItsFolder(root_);
    if (const auto outer = EnclosingWineDrive(root)) return win32::Narrow(VolumeOfPath(*outer));
    return win32::Narrow(VolumeOfPath(root));
  }

private:
  Sizes Space() {
    const auto space = SpaceOf(root_);
    if (!space) FailOnDrive(root_, "Size");
    return *space;
  }

  std::wstring root_;  // "C:\"
};

class Win32Drives final : public DrivesTopic {
public:
  std::vector<std::unique_ptr<Drive>> Drives() override;
};

}  // namespace

std::unique_ptr<DrivesTopic> win32::MakeDrives(Win32Platform& /*os*/) {
  return std::make_unique<Win32Drives>();
}

std::vector<std::unique_ptr<Drive>> Win32Drives::Drives() {
  std::vector<std::unique_ptr<Drive>> drives;
  for (const std::wstring& root : DriveRoots())
    drives.push_back(std::make_unique<Win32Drive>(root));
  return drives;
}

}  // namespace veyrant
