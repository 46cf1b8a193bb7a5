// Reading the small files of proc, sys and etc.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/readers.h"

namespace veyrant::lx {

std::optional<std::string> ReadSmallFile(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY keeps a terminal
  // path from becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::string text;
  char chunk[8192];
  // Reads until end of file instead of asking for the size first, because files in proc usually
  // report a size of 0.
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // A failed read drops what was gathered, so callers get the whole text or nothing, never a
    // prefix.
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::optional<std::string> ReadFirstLine(const std::string& path) {
  auto text = ReadSmallFile(path);
  if (!text) return std::nullopt;
  // Text without a newline is kept whole; an empty file gives an empty string, not nullopt.
  const auto end = text->find('\n');
  if (end != std::string::npos) text->resize(end);
  return text;
}

std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  // A folder that cannot be opened looks the same as an empty one.
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; this one is bytewise, so ttyS10 comes before ttyS2.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace veyrant::lx
