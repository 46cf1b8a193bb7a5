// [Directories]: the system's own folders and the user's XDG folders.
#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/linux_platform.h"
#include "platform/linux/readers.h"
#include "platform/linux/win32_values.h"
#include "platform/win32_values.h"

namespace veyrant {

namespace lx {

namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

std::string HomeOfProcess() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  const auto user = EffectiveUser();
  return user ? user->home : std::string();
}

std::optional<std::string> Existing(const FolderEnvironment& env, std::string path) {
  if (path.empty() || !IsFolder(env.root + path)) return std::nullopt;
  return path;
}

std::optional<std::string> UserDir(const FolderEnvironment& env, std::string_view key) {
  const auto text = ReadSmallFile(env.root + env.configHome + "/user-dirs.dirs");
  auto dir = text ? UserDirFromText(*text, key, env.home) : std::nullopt;
  // Without an entry only the desktop has a place of its own, as in GLib.
  if (!dir && key == "DESKTOP") dir = env.home + "/Desktop";
  if (!dir) return std::nullopt;
  return Existing(env, *dir);
}

std::optional<std::string> FontsFolder(const FolderEnvironment& env) {
  std::string_view dirs = env.dataDirs;
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty() || dir.front() != '/') continue;
    if (auto fonts = Existing(env, dir + "/fonts")) return fonts;
  }
  return std::nullopt;
}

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

FolderEnvironment FolderEnvironmentOfProcess() {
  FolderEnvironment env;
  env.home = HomeOfProcess();
  env.configHome = EnvOr("XDG_CONFIG_HOME", env.home + "/.config");
  env.dataHome = EnvOr("XDG_DATA_HOME", env.home + "/.local/share");
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  env.dataDirs =
      dataDirs != nullptr && dataDirs[0] != '\0' ? dataDirs : "/usr/local/share/:/usr/share/";
  return env;
}

std::optional<std::string> UserDirFromText(std::string_view text, std::string_view key,
                                           std::string_view home) {
  const std::string name = "XDG_" + std::string(key) + "_DIR";
  std::optional<std::string> found;
  for (std::string_view line : Lines(text)) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(name)) continue;
    line.remove_prefix(name.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() != '=') continue;
    line.remove_prefix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() != '"') continue;
    line.remove_prefix(1);
    std::string path;
    if (line.starts_with("$HOME")) {
      line.remove_prefix(5);
      if (!line.empty() && line.front() != '/' && line.front() != '"') continue;
      path = home;
    } else if (line.empty() || line.front() != '/') {
      continue;
    }
    for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      path += line[i];
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    found = path;  // a later line overrides an earlier one
  }
  return found;
}

std::optional<std::string> SpecialFolder(int32_t csidl, const FolderEnvironment& env) {
  switch (csidl) {
    case kCsidlProgramFiles:  // add-on applications, one folder each
      return Existing(env, "/opt");
    case kCsidlProgramFilesCommon:  // what the installed programs share
      return Existing(env, "/usr/share");
    case kCsidlFonts:
      return FontsFolder(env);
    case kCsidlProfile:
      return Existing(env, env.home);
    case kCsidlStartMenu:  // the user's menu layout
      return Existing(env, env.configHome + "/menus");
    case kCsidlPrograms:  // the user's menu entries
      return Existing(env, env.dataHome + "/applications");
    case kCsidlStartup:
      return Existing(env, env.configHome + "/autostart");
    case kCsidlDesktopDirectory:
      return UserDir(env, "DESKTOP");
    case kCsidlPersonal:
      return UserDir(env, "DOCUMENTS");
    case kCsidlTemplates:
      return UserDir(env, "TEMPLATES");
    case kCsidlAppData:
      return Existing(env, env.dataHome);
    default:  // recent documents, send-to and favourites have no folder here
      return std::nullopt;
  }
}

std::string TempDirectory(const char* tmpdir) {
  if (tmpdir != nullptr && tmpdir[0] == '/') return tmpdir;
  return "/tmp";
}

std::string SystemLibraryDirectory() {
  Dl_info info{};
  const auto symbol = &::gnu_get_libc_version;
  void* address = nullptr;
  std::memcpy(&address, &symbol, sizeof address);
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  std::string path = ::realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  path.resize(slash == 0 ? 1 : slash);
  return path;
}

}  // namespace lx

uint32_t LinuxPlatform::GetWindowsDirectoryA(std::span<char> buffer) {
  // The tree the operating system is installed in.
  return lx::PathToBuffer("/usr", buffer);
}

uint32_t LinuxPlatform::GetSystemDirectoryA(std::span<char> buffer) {
  return lx::PathToBuffer(lx::SystemLibraryDirectory(), buffer);
}

uint32_t LinuxPlatform::GetTempPathA(std::span<char> buffer) {
  return lx::PathToBuffer(lx::TempDirectory(std::getenv("TMPDIR")), buffer);
}

int32_t LinuxPlatform::SHGetSpecialFolderLocation(int32_t csidl, ItemIdList& list) {
  constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);  // E_FAIL
  const auto path = lx::SpecialFolder(csidl, lx::FolderEnvironmentOfProcess());
  if (!path) return kFail;
  list = std::make_shared<lx::FolderItem>(lx::FolderItem{*path});
  return 0;
}

int32_t LinuxPlatform::SHGetPathFromIDListA(const ItemIdList& list, std::span<char> buffer) {
  const auto* item = static_cast<const lx::FolderItem*>(list.get());
  if (item != nullptr && CopyToBuffer(item->path, buffer)) return 1;
  // A path longer than the shell's buffer is no path, as on Windows.
  if (!buffer.empty()) buffer[0] = '\0';
  return 0;
}

}  // namespace veyrant
