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

#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_platform.h"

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

}  // namespace

uint32_t Win32Platform::GetWindowsDirectoryA(std::span<char> buffer) {
  return ::GetWindowsDirectoryA(buffer.data(), win32::DwordSize(buffer));
}

uint32_t Win32Platform::GetSystemDirectoryA(std::span<char> buffer) {
  return ::GetSystemDirectoryA(buffer.data(), win32::DwordSize(buffer));
}

uint32_t Win32Platform::GetTempPathA(std::span<char> buffer) {
  return ::GetTempPathA(win32::DwordSize(buffer), buffer.data());
}

int32_t Win32Platform::SHGetSpecialFolderLocation(int32_t csidl, ItemIdList& list) {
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

int32_t Win32Platform::SHGetPathFromIDListA(const ItemIdList& list, std::span<char> buffer) {
  // The call writes up to MAX_PATH bytes whatever the buffer, so it gets
  // one of that size holding the caller's bytes, and gives them back.
  std::array<char, MAX_PATH> path{};
  const std::size_t n = std::min(buffer.size(), path.size());
  std::memcpy(path.data(), buffer.data(), n);
  const BOOL ok = ::SHGetPathFromIDListA(static_cast<LPCITEMIDLIST>(list.get()), path.data());
  std::memcpy(buffer.data(), path.data(), n);
  return ok;
}

}  // namespace veyrant
