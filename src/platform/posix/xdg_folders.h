// The XDG folders of the user, standing for the shell's special folders.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "posix/machine_files.h"

namespace veyrant::posix {

// Where the XDG folders of one user are. `root` prefixes every path that
// is looked at; the paths themselves are the machine's.
struct FolderEnvironment {
  std::string root;
  std::string home;
  std::string configHome;  // XDG_CONFIG_HOME or its default
  std::string dataHome;    // XDG_DATA_HOME or its default
  std::string dataDirs;    // XDG_DATA_DIRS or its default
  // user-dirs.dirs as read the first time a folder asks (nothing when it
  // cannot be read), so the folders it names read it once.
  mutable std::optional<std::optional<std::string>> userDirs{};
};
// `user` is asked only when HOME is not set.
FolderEnvironment FolderEnvironmentOfProcess(const std::function<std::optional<UserEntry>()>& user);
FolderEnvironment FolderEnvironmentOfProcess();

// One XDG_<key>_DIR of a user-dirs.dirs text, read the way GLib reads it.
std::optional<std::string> UserDirFromText(std::string_view text, std::string_view key,
                                           std::string_view home);
// The folder that stands for a shell folder id; nothing when there is no
// counterpart or the folder does not exist.
std::optional<std::string> SpecialFolder(int32_t csidl, const FolderEnvironment& env);

}  // namespace veyrant::posix
