// Reading small files of proc, sys and etc, and the user the process runs as.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyrant::posix {

// A whole small file (those of proc and sys report no size); nothing when it
// cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path);
// The first line of a file without its line end; nothing when unreadable.
std::optional<std::string> ReadFirstLine(const std::string& path);
// The same of a path relative to an open folder (openat's `folder`).
std::optional<std::string> ReadFirstLineAt(int folder, const char* path);
// A file up to the first `stop` (without it), read no further than that:
// proc writes some files anew on each read. An empty stop reads it whole.
// Nothing when it cannot be read.
std::optional<std::string> ReadFileUntil(int folder, const char* path, std::string_view stop);
// The names in a folder, sorted; empty when it cannot be listed.
std::vector<std::string> FolderEntries(const std::string& path);
bool IsFolder(const std::string& path);

// The lines of a text without their line ends, and the words of a text
// between blanks, tabs and line ends.
std::vector<std::string_view> Lines(std::string_view text);
std::vector<std::string_view> Words(std::string_view text);

// The user the process runs as.
struct UserEntry {
  std::string name;
  std::string home;
};
std::optional<UserEntry> EffectiveUser();
// Its name, or the user id's number when the user database has no entry (a
// container's user, a deleted account): more use than an empty name.
std::string EffectiveUserName();
// The same of an entry already looked up (EffectiveUser's answer).
std::string UserNameOf(const std::optional<UserEntry>& user);

}  // namespace veyrant::posix
