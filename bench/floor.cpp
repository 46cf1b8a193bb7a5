// The floor of the comparison: a C++ program that prints one line and ends,
// linked against the libraries veyrant links (bench/compare.sh builds it
// with the release build's options). Each argument names a library it
// loads first, as veyrant loads that library in the environment timed:
// libcups with a CUPS server, xcb and XRandR with a display, ICU in a
// German locale. Whatever veyrant takes beyond this is its own work.
//
// With --reads first (the reading floor of the scaling series) it also
// makes the system calls that any program printing the mounts and the
// environment cannot do without, and nothing else: it reads
// /proc/self/mountinfo once, calls statvfs once on each mount point in it,
// and writes one line for each mount (its point, total and free blocks) and
// one for each environment string, all in one write.
#include <blkid/blkid.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace {

std::string ReadAll(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[65536];
  for (ssize_t n = 0; (n = read(fd, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<size_t>(n));
  close(fd);
  return text;
}

// The fifth field of a mountinfo line, its \ooo escapes undone.
std::string MountPoint(std::string_view line) {
  for (int field = 0; field < 4; ++field) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return {};
    line.remove_prefix(space + 1);
  }
  line = line.substr(0, line.find(' '));
  std::string point;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 3 < line.size()) {
      point += static_cast<char>((line[i + 1] - '0') * 64 + (line[i + 2] - '0') * 8 +
                                 (line[i + 3] - '0'));
      i += 3;
    } else {
      point += line[i];
    }
  }
  return point;
}

// What any report of the mounts and the environment has to do.
void Reads() {
  std::string out;
  const std::string table = ReadAll("/proc/self/mountinfo");
  for (std::string_view rest = table; !rest.empty();) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::string point = MountPoint(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    struct statvfs info {};
    const bool measured = statvfs(point.c_str(), &info) == 0;
    out += point;
    out += measured ? " " + std::to_string(info.f_blocks) + " " + std::to_string(info.f_bfree)
                    : std::string(" -");
    out += "\r\n";
  }
  for (char** string = environ; *string != nullptr; ++string) {
    out += *string;
    out += "\r\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool reads = argc > 1 && std::strcmp(argv[1], "--reads") == 0;
  for (int i = reads ? 2 : 1; i < argc; ++i) {
    // veyrant's own flags (src/platform/posix/dynamic_library.h)
    if (dlopen(argv[i], RTLD_LAZY | RTLD_LOCAL) == nullptr) {
      std::fprintf(stderr, "floor: %s\n", dlerror());
      return 1;
    }
  }
  if (reads) Reads();
  // One call into libblkid, so the linker keeps it as veyrant does.
  const std::string version = blkid_get_library_version(nullptr, nullptr) > 0 ? "blkid" : "";
  std::cout << "[General]\r\n" << version.size() << "\r\n";
  return 0;
}
