// [Directories]: the system's own folders and the user's XDG folders.
#include <gnu/libc-version.h>
#include <link.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "linux/linux_platform.h"
#include "linux/readers.h"
#include "platform/win32_values.h"

namespace veyrant {

namespace lx {

namespace {

// Copies a path as a directory call does: its length without the NUL, or
// the size it needs when it does not fit.
uint32_t PathToBuffer(std::string_view path, std::span<char> buffer) {
  if (path.empty()) return 0;
  if (!CopyToBuffer(path, buffer)) return static_cast<uint32_t>(path.size() + 1);
  return static_cast<uint32_t>(path.size());
}

// What a shell item list holds here: the folder it stands for.
struct FolderItem {
  std::string path;
};

}  // namespace

std::string TempDirectory(const char* tmpdir) {
  std::string path = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
  // Ends in its separator, as GetTempPathA's answer does on Windows; the
  // collector takes one off, the same on both.
  if (!path.ends_with('/')) path += '/';
  return path;
}

namespace {

// The file of the loaded object that holds an address. The loader's list
// of objects and their segments, where dladdr would also search the
// object's symbol table for the nearest symbol, which is not needed here.
struct ObjectSearch {
  std::uintptr_t address = 0;
  std::string file;
  bool found = false;
};

int HoldsAddress(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  auto* search = static_cast<ObjectSearch*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search->address >= start && search->address - start < segment.p_memsz) {
      search->found = info->dlpi_name != nullptr;
      if (search->found) search->file = info->dlpi_name;
      return 1;
    }
  }
  return 0;
}

}  // namespace

std::string SystemLibraryDirectory() {
  const auto symbol = &::gnu_get_libc_version;
  ObjectSearch search;
  std::memcpy(&search.address, &symbol, sizeof search.address);
  ::dl_iterate_phdr(HoldsAddress, &search);
  if (!search.found || search.file.empty()) return {};
  char resolved[PATH_MAX];
  std::string path = ::realpath(search.file.c_str(), resolved) != nullptr ? resolved : search.file;
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  path.resize(slash == 0 ? 1 : slash);
  return path;
}

}  // namespace lx

namespace {

class LinuxDirectories final : public lx::Answers<DirectoriesTopic> {
public:
  using Answers::Answers;
  uint32_t GetWindowsDirectoryA(std::span<char> buffer) override;
  uint32_t GetSystemDirectoryA(std::span<char> buffer) override;
  uint32_t GetTempPathA(std::span<char> buffer) override;
  int32_t SHGetSpecialFolderLocation(int32_t csidl, ItemIdList& list) override;
  int32_t SHGetPathFromIDListA(const ItemIdList& list, std::span<char> buffer) override;
  char PathSeparator() override { return '/'; }
};

}  // namespace

std::unique_ptr<DirectoriesTopic> lx::MakeDirectories(LinuxPlatform& os) {
  return std::make_unique<LinuxDirectories>(os);
}

uint32_t LinuxDirectories::GetWindowsDirectoryA(std::span<char> buffer) {
  // The tree the operating system is installed in.
  return lx::PathToBuffer("/usr", buffer);
}

uint32_t LinuxDirectories::GetSystemDirectoryA(std::span<char> buffer) {
  return lx::PathToBuffer(lx::SystemLibraryDirectory(), buffer);
}

uint32_t LinuxDirectories::GetTempPathA(std::span<char> buffer) {
  return lx::PathToBuffer(lx::TempDirectory(std::getenv("TMPDIR")), buffer);
}

int32_t LinuxDirectories::SHGetSpecialFolderLocation(int32_t csidl, ItemIdList& list) {
  constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);  // E_FAIL
  const auto path = lx::SpecialFolder(csidl, Sources()->Folders());
  if (!path) return kFail;
  list = std::make_shared<lx::FolderItem>(lx::FolderItem{*path});
  return 0;
}

int32_t LinuxDirectories::SHGetPathFromIDListA(const ItemIdList& list, std::span<char> buffer) {
  const auto* item = static_cast<const lx::FolderItem*>(list.get());
  if (item != nullptr && CopyToBuffer(item->path, buffer)) return 1;
  // A path longer than the shell's buffer is no path, as on Windows.
  if (!buffer.empty()) buffer[0] = '\0';
  return 0;
}

}  // namespace veyrant
