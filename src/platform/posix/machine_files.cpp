// Reading the small files of proc, sys and etc.
#include "posix/machine_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace veyrant::posix {

std::optional<std::string> ReadFileUntil(int folder, const char* path, std::string_view stop) {
  const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::string text;
  char chunk[8192];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // A stop may begin in the chunk before.
    const std::size_t from = text.size() < stop.size() ? 0 : text.size() - stop.size() + 1;
    text.append(chunk, static_cast<std::size_t>(n));
    if (stop.empty()) continue;
    if (const std::size_t end = text.find(stop, from); end != std::string::npos) {
      text.resize(end);
      break;
    }
  }
  ::close(fd);
  return text;
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  return ReadFileUntil(AT_FDCWD, path.c_str(), {});
}

std::optional<std::string> ReadFirstLine(const std::string& path) {
  return ReadFirstLineAt(AT_FDCWD, path.c_str());
}

// The attributes of sys come whole in the first read, and a second read
// would only find the end.
std::optional<std::string> ReadFirstLineAt(int folder, const char* path) {
  return ReadFileUntil(folder, path, "\n");
}

std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  // readdir promises no order, so sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// A final line end adds no empty line, but one in the middle does: "a\n\nb\n" gives "a", "" and
// "b". The views point into the caller's text, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

std::vector<std::string_view> Words(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  std::vector<std::string_view> words;
  for (auto start = text.find_first_not_of(kBlanks); start != std::string_view::npos;
       start = text.find_first_not_of(kBlanks, start)) {
    const auto end = text.find_first_of(kBlanks, start);
    // For the last word `end` may be npos; the count is then still past the end of the text, and
    // substr cuts it there.
    words.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end;
  }
  return words;
}

std::optional<UserEntry> EffectiveUser() {
  // Scratch for the entry's strings, not cleared first: the C library
  // writes what it returns.
  constexpr std::size_t kScratch = 16384;
  const auto scratch = std::make_unique_for_overwrite<char[]>(kScratch);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, scratch.get(), kScratch, &found) != 0 || found == nullptr)
    return std::nullopt;
  return UserEntry{found->pw_name, found->pw_dir};
}

std::string EffectiveUserName() { return UserNameOf(EffectiveUser()); }

std::string UserNameOf(const std::optional<UserEntry>& user) {
  return user ? user->name : std::to_string(geteuid());
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace veyrant::posix
