// Whole-file reads and crash-safe writes for Save, Open and --report FILE.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/linux/linux_platform.h"

namespace veyrant {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw RuntimeError(what + " \"" + path + "\": " + std::strerror(error));
}

class Fd {
public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string LinuxPlatform::ReadWholeFile(const std::string& path) {
  const std::string name = ToAnsi(path);
  Fd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) Fail("Cannot open", path, errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) Fail("Cannot read", path, errno);
  if (S_ISDIR(info.st_mode)) Fail("Cannot read", path, EISDIR);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("Cannot read", path, errno);
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

void LinuxPlatform::WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::string name = ToAnsi(path);
  struct stat old {};
  const bool existed = ::stat(name.c_str(), &old) == 0;
  // A read-only file stays as it is, as its read-only attribute keeps it on
  // Windows, for root too.
  if (existed && (::access(name.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0))
    Fail("Cannot write", path, EACCES);
  if (existed && S_ISDIR(old.st_mode)) Fail("Cannot write", path, EISDIR);

  std::string temp = FolderOf(name) + "/.veyrant-XXXXXX";
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) Fail("Cannot write", path, errno);
  auto failAndRemove = [&](int error) {
    ::unlink(temp.c_str());
    Fail("Cannot write", path, error);
  };
  // A new file gets the usual permissions, not mkstemp's owner-only ones.
  mode_t mode = 0666;
  if (existed) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (::fchmod(fd.get(), mode) != 0) failAndRemove(errno);
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd.get(), data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failAndRemove(errno);
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0) failAndRemove(errno);
  if (::close(fd.release()) != 0) failAndRemove(errno);
  if (::rename(temp.c_str(), name.c_str()) != 0) failAndRemove(errno);
}

}  // namespace veyrant
