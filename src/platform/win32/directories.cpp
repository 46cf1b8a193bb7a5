// [Directories]: system directories and the shell's special folders.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
// Needs <windows.h> before it.
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win32/win32_internal.h"
#include "win32/win32_platform.h"

namespace veyrant {

namespace {

// The machine's program folders where a 32-bit process is shown the
// "(x86)" ones; null where the shell's own answer stands.
ItemIdList MachineFolderItems(int32_t csidl) {
  const std::optional<std::wstring> path = win32::MachineProgramFolder(csidl);
  if (!path) return nullptr;
  // Exported by name from XP on, which every WOW64 Windows is.
  using CreateFromPath = LPITEMIDLIST WINAPI(LPCWSTR);
  static CreateFromPath* const createFromPath =
      win32::FindEntry<CreateFromPath>(L"shell32.dll", "ILCreateFromPathW");
  LPITEMIDLIST items = createFromPath == nullptr ? nullptr : createFromPath(path->c_str());
  if (items == nullptr) return nullptr;
  return ItemIdList(items, [](void* p) { CoTaskMemFree(p); });
}

// A directory as the "A" calls give it: its length without the NUL, 0 on
// failure, or the bytes needed with the NUL when it does not fit.
uint32_t DirectoryAnswer(std::span<char> buffer, const std::vector<wchar_t>& wide, UINT n) {
  if (n == 0 || n >= wide.size()) return 0;
  const std::string path = win32::Utf8Of(wide.data(), n);
  if (!win32::PutText(buffer, path)) return win32::BytesFor(path);
  return static_cast<uint32_t>(path.size());
}

// Room for any path these calls give.
constexpr UINT kWidePath = 32768;

class Win32Directories final : public DirectoriesTopic {
public:
  uint32_t GetWindowsDirectoryA(std::span<char> buffer) override;
  uint32_t GetSystemDirectoryA(std::span<char> buffer) override;
  uint32_t GetTempPathA(std::span<char> buffer) override;
  int32_t SHGetSpecialFolderLocation(int32_t csidl, ItemIdList& list) override;
  int32_t SHGetPathFromIDListA(const ItemIdList& list, std::span<char> buffer) override;
};

}  // namespace

std::unique_ptr<DirectoriesTopic> win32::MakeDirectories(Win32Platform& /*os*/) {
  return std::make_unique<Win32Directories>();
}

uint32_t Win32Directories::GetWindowsDirectoryA(std::span<char> buffer) {
  std::vector<wchar_t> path(kWidePath);
  return DirectoryAnswer(buffer, path, ::GetWindowsDirectoryW(path.data(), kWidePath));
}

uint32_t Win32Directories::GetSystemDirectoryA(std::span<char> buffer) {
  std::vector<wchar_t> path(kWidePath);
  return DirectoryAnswer(buffer, path, ::GetSystemDirectoryW(path.data(), kWidePath));
}

uint32_t Win32Directories::GetTempPathA(std::span<char> buffer) {
  std::vector<wchar_t> path(kWidePath);
  return DirectoryAnswer(buffer, path, ::GetTempPathW(kWidePath, path.data()));
}

int32_t Win32Directories::SHGetSpecialFolderLocation(int32_t csidl, ItemIdList& list) {
  if (ItemIdList machine = MachineFolderItems(csidl)) {
    list = std::move(machine);
    return S_OK;
  }
  LPITEMIDLIST items = nullptr;
  const HRESULT result = ::SHGetSpecialFolderLocation(nullptr, csidl, &items);
  if (result == S_OK && items != nullptr) {
    // The shell's allocator owns the list.
    list = ItemIdList(items, [](void* p) { CoTaskMemFree(p); });
  } else if (items != nullptr) {
    CoTaskMemFree(items);
  }
  return static_cast<int32_t>(result);
}

int32_t Win32Directories::SHGetPathFromIDListA(const ItemIdList& list, std::span<char> buffer) {
  // The call writes up to MAX_PATH characters; the caller's buffer gets the
  // path and its NUL when they fit in it, else stays as it was.
  std::array<wchar_t, MAX_PATH> path{};
  const BOOL ok = ::SHGetPathFromIDListW(static_cast<LPCITEMIDLIST>(list.get()), path.data());
  if (ok != 0) win32::PutText(buffer, win32::Utf8Of(path.data()));
  return ok;
}

}  // namespace veyrant
