// Preloaded into the program by a test: writes a line to the file named by
// VEYRANT_CALL_LOG each time the program asks the C library for a source
// that a report should ask only once, then asks the C library itself.
#include <dlfcn.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void Note(const char* line) {
  const char* log = std::getenv("VEYRANT_CALL_LOG");
  if (log == nullptr) return;
  const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // A short write makes the count come out wrong, and the test says so.
  [[maybe_unused]] const ssize_t written = ::write(fd, line, std::strlen(line));
  ::close(fd);
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's is reserved
extern "C" int getifaddrs(ifaddrs** list) {
  Note("getifaddrs\n");
  using Real = int (*)(ifaddrs**);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getifaddrs"));
  return real(list);
}
