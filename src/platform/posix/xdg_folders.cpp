#include "posix/xdg_folders.h"

#include <cstdlib>

#include "platform/win32_values.h"
#include "posix/machine_files.h"

namespace veyrant::posix {

namespace {

// Only an absolute path is taken from the variable; unset, empty and relative values all give the
// fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

std::string HomeOfProcess(const std::function<std::optional<UserEntry>()>& user) {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  const auto entry = user();
  return entry ? entry->home : std::string();
}

// The folder is looked for below `root`, but the path is returned without it: with root "/mnt",
// "/opt" is tested as "/mnt/opt" and returned as "/opt".
std::optional<std::string> Existing(const FolderEnvironment& env, std::string path) {
  if (path.empty() || !IsFolder(env.root + path)) return std::nullopt;
  return path;
}

std::optional<std::string> UserDir(const FolderEnvironment& env, std::string_view key) {
  if (!env.userDirs) env.userDirs = ReadSmallFile(env.root + env.configHome + "/user-dirs.dirs");
  const auto& text = *env.userDirs;
  auto dir = text ? UserDirFromText(*text, key, env.home) : std::nullopt;
  // Without an entry only the desktop has a place of its own, as in GLib.
  if (!dir && key == "DESKTOP") dir = env.home + "/Desktop";
  if (!dir) return std::nullopt;
  return Existing(env, *dir);
}

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// What follows the opening quote of `NAME="..."` on a line of the file;
// nothing for a line that sets another name or no quoted value.
std::optional<std::string_view> QuotedValue(std::string_view line, std::string_view name) {
  SkipBlanks(line);
  if (!line.starts_with(name)) return std::nullopt;
  line.remove_prefix(name.size());
  SkipBlanks(line);
  if (line.empty() || line.front() != '=') return std::nullopt;
  line.remove_prefix(1);
  SkipBlanks(line);
  if (line.empty() || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);
  return line;
}

// The folder a quoted value names: $HOME/... or an absolute path, up to the
// closing quote, its backslashes undone and less closing separators;
// nothing for a relative path.
std::optional<std::string> FolderOfValue(std::string_view value, std::string_view home) {
  std::string path;
  if (value.starts_with("$HOME")) {
    value.remove_prefix(5);
    if (!value.empty() && value.front() != '/' && value.front() != '"') return std::nullopt;
    path = home;
  } else if (value.empty() || value.front() != '/') {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < value.size() && value[i] != '"'; ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    path += value[i];
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The first data folder with a "fonts" folder in it wins. With "/usr/local/share/:/usr/share/",
// "/usr/local/share/fonts" is tried before "/usr/share/fonts".
std::optional<std::string> FontsFolder(const FolderEnvironment& env) {
  std::string_view dirs = env.dataDirs;
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // Empty and relative entries are skipped, and the search goes on with the next.
    if (dir.empty() || dir.front() != '/') continue;
    if (auto fonts = Existing(env, dir + "/fonts")) return fonts;
  }
  return std::nullopt;
}

}  // namespace

FolderEnvironment FolderEnvironmentOfProcess() { return FolderEnvironmentOfProcess(EffectiveUser); }

FolderEnvironment FolderEnvironmentOfProcess(
    const std::function<std::optional<UserEntry>()>& user) {
  FolderEnvironment env;
  env.home = HomeOfProcess(user);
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
  for (const std::string_view line : Lines(text)) {
    const auto value = QuotedValue(line, name);
    if (!value) continue;
    // A later line overrides an earlier one.
    if (auto folder = FolderOfValue(*value, home)) found = std::move(folder);
  }
  return found;
}

// Nothing means either that the number has no counterpart or that the folder is not there; callers
// cannot tell the two apart.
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

}  // namespace veyrant::posix
