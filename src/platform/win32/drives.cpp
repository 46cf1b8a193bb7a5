// [Drives]: the logical drives through the volume functions, in the shape
// of the file system component's drive objects.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"
#include "platform/win32_values.h"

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

[[noreturn]] void FailOnDrive(const std::string& root, const char* property) {
  const DWORD error = GetLastError();
  throw RuntimeError(std::string(property) + " of drive " + root + ": " +
                     win32::SystemMessage(error));
}

class Win32Drive : public Drive {
public:
  Win32Drive(Platform& os, std::string root) : os_(os), root_(std::move(root)) {}

  int32_t DriveType() override {
    switch (GetDriveTypeA(root_.c_str())) {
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

  // Ready when the volume can be read, which needs a medium.
  bool IsReady() override {
    NoDrivePrompt quiet;
    return GetVolumeInformationA(root_.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                                 0) != 0;
  }

  std::string DriveLetter() override { return os_.FromAnsi(root_.substr(0, 1)); }

  std::string FileSystem() override {
    std::array<char, MAX_PATH + 1> name{};
    NoDrivePrompt quiet;
    if (GetVolumeInformationA(root_.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name.data(),
                              static_cast<DWORD>(name.size())) == 0)
      FailOnDrive(root_, "FileSystem");
    return os_.FromAnsi(name.data());
  }

  int32_t SerialNumber() override {
    DWORD serial = 0;
    NoDrivePrompt quiet;
    if (GetVolumeInformationA(root_.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) ==
        0)
      FailOnDrive(root_, "SerialNumber");
    return win32::Signed(serial);
  }

  double TotalSize() override { return Space().total; }
  double FreeSpace() override { return Space().free; }

private:
  struct Sizes {
    double total;
    double free;
  };

  Sizes Space() {
    ULARGE_INTEGER available{}, total{}, free{};
    NoDrivePrompt quiet;
    if (GetDiskFreeSpaceExA(root_.c_str(), &available, &total, &free) == 0)
      FailOnDrive(root_, "Size");
    // All free bytes of the volume, not only the caller's share of them.
    return {static_cast<double>(total.QuadPart), static_cast<double>(free.QuadPart)};
  }

  Platform& os_;
  std::string root_;  // "C:\", in the ANSI code page
};

}  // namespace

std::vector<std::unique_ptr<Drive>> Win32Platform::Drives() {
  std::vector<char> roots(128);
  for (;;) {
    const DWORD n = GetLogicalDriveStringsA(static_cast<DWORD>(roots.size()), roots.data());
    if (n == 0) {
      throw RuntimeError("GetLogicalDriveStrings: " + win32::SystemMessage(GetLastError()));
    }
    if (n < roots.size()) break;
    roots.resize(n + 1);
  }
  std::vector<std::unique_ptr<Drive>> drives;
  for (const char* root = roots.data(); *root != '\0'; root += std::strlen(root) + 1)
    drives.push_back(std::make_unique<Win32Drive>(*this, root));
  return drives;
}

}  // namespace veyrant
