// Whole-file reads and writes for Save, Open, --report FILE and --compare.
//
// The one rule for a write, by what the name stands for:
// - nothing yet: a new file, made whole under a temporary name and renamed;
// - a symbolic link (dangling too): the same rule for what it points to;
// - a regular file: a complete new file renamed over it, with the old one's
//   owner, group, mode and ACLs; where those cannot be kept (another owner,
//   hard links) the old bytes are copied first and the file is written in
//   place, and put back if that fails; in a folder that takes no new file,
//   refused;
// - our own standard output or error, a device, a FIFO: written as a stream;
// - anything else (a folder, a socket, a FIFO nobody reads): refused.
// Set-user-id and set-group-id bits are never kept. A signal that ends the
// program while the temporary file exists (TERM, INT, HUP) takes it along.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "linux/linux_platform.h"

namespace veyrant {

namespace {

[[noreturn]] void FailWith(const std::string& what, const std::string& path,
                           std::string_view reason) {
  throw RuntimeError(what + " \"" + path + "\": " + std::string(reason));
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  FailWith(what, path, std::strerror(error));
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

// The name a chain of symbolic links ends at, whether or not it exists.
// Links in the folders on the way are left to the kernel.
std::string FinalName(const std::string& path, const std::string& shown) {
  std::string name = path;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
    if (hops == 40) Fail("Cannot write", shown, ELOOP);
    std::vector<char> target(PATH_MAX);
    const ssize_t n = ::readlink(name.c_str(), target.data(), target.size());
    if (n < 0) Fail("Cannot write", shown, errno);
    const std::string to(target.data(), static_cast<std::size_t>(n));
    if (to.starts_with('/')) {
      name = to;
    } else {
      name = FolderOf(name).append("/").append(to);
    }
  }
}

// errno of a write that did not complete, 0 when every byte went.
int WriteAll(int fd, std::string_view bytes, off_t at = -1) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = at < 0 ? ::write(fd, data, left) : ::pwrite(fd, data, left, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data += n;
    left -= static_cast<std::size_t>(n);
    if (at >= 0) at += n;
  }
  return 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Standard output or error when the name is one of them (/dev/stdout, a
// shell's redirection), so the report goes where they go, appended or not.
// `opened` is the name's own descriptor: with standard output closed it may
// have taken number 1.
int OwnStream(const struct stat& target, int opened) {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat info {};
    if (fd != opened && ::fstat(fd, &info) == 0 && SameFile(info, target)) return fd;
  }
  return -1;
}

void WriteStream(int fd, const std::string& shown, std::string_view bytes) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // A reader that goes away is a failed write (EPIPE), not the end of the
  // window: SIGPIPE is held back for the write and dropped after it.
  sigset_t pipe{};
  sigset_t before{};
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigset_t pending{};
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe, &before);
  const int error = WriteAll(fd, bytes);
  if (error == EPIPE && !alreadyPending) {
    const timespec now{};
    static_cast<void>(sigtimedwait(&pipe, nullptr, &now));
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (error != 0) Fail("Cannot write", shown, error);
}

constexpr mode_t kNoSetId = ~static_cast<mode_t>(S_ISUID | S_ISGID);

// Copies the extended attributes, the ACLs among them; false when one
// cannot be set (the file would lose a permission or a label).
bool CopyAttributes(int from, int to) {
  const ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::vector<char> names(static_cast<std::size_t>(size));
  const ssize_t got = ::flistxattr(from, names.data(), names.size());
  if (got < 0) return false;
  for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    // File capabilities are privileges, as set-user-id is.
    if (std::string_view(name) == "security.capability") continue;
    const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
    if (length < 0) return false;
    std::vector<char> value(static_cast<std::size_t>(length));
    const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
    if (read < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(read), 0) != 0)
      return false;
  }
  return true;
}

// The temporary files being written, for the handler of the signals that
// end the program: it can only read what is there, so each is a name and
// the process that made it (a child forked meanwhile must leave it alone).
struct Temporary {
  std::atomic<const char*> name{nullptr};
  std::atomic<pid_t> owner{0};
};
static_assert(std::atomic<const char*>::is_always_lock_free);
std::array<Temporary, 8> gTemporaries;
constexpr std::array kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

void RemoveTemporaries(int signal) {
  const int saved = errno;
  const pid_t self = ::getpid();
  for (Temporary& temporary : gTemporaries)
    if (const char* name = temporary.name.load(); name != nullptr && temporary.owner == self)
      ::unlink(name);
  // SA_RESETHAND gave the signal its own action back: raised again, it ends
  // the process as it would have once the handler returns.
  ::raise(signal);
  errno = saved;
}

// A name that goes if a signal ends the program while it is registered.
// Registered before the file is made, so there is no moment when it exists
// unregistered; an unlink of a name not made yet does nothing. A signal the
// program ignores, or handles itself, is left as it is.
class RemovedOnSignal {
public:
  explicit RemovedOnSignal(const char* name) {
    for (const int signal : kEndingSignals) {
      struct sigaction now {};
      if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL ||
          (now.sa_flags & SA_SIGINFO) != 0)
        continue;
      struct sigaction catcher {};
      catcher.sa_handler = RemoveTemporaries;
      catcher.sa_flags = static_cast<int>(SA_RESETHAND);
      sigemptyset(&catcher.sa_mask);
      ::sigaction(signal, &catcher, nullptr);
    }
    // Both are set before the file is made.
    for (Temporary& temporary : gTemporaries) {
      const char* free = nullptr;
      if (temporary.name.compare_exchange_strong(free, name)) {
        temporary.owner = ::getpid();
        slot_ = &temporary;
        return;
      }
    }
  }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
  ~RemovedOnSignal() {
    if (slot_ != nullptr) slot_->name = nullptr;
  }

private:
  Temporary* slot_ = nullptr;
};

// A complete new file beside `name` renamed over it. False, with nothing
// left behind, when the old file's owner, group or ACLs could not be given
// to it; a failed write raises.
bool Replace(const std::string& name, const std::string& shown, const struct stat* old, int oldFd,
             std::string_view bytes) {
  std::string temp = FolderOf(name) + "/.veyrant-XXXXXX";
  const RemovedOnSignal removedOnSignal(temp.c_str());
  Fd fd(::mkstemp(temp.data()));
  // A folder that takes no new file is a refusal: the old file stays whole.
  if (fd.get() < 0) Fail("Cannot write", shown, errno);
  auto giveUp = [&] {
    ::unlink(temp.c_str());
    return false;
  };
  auto failAndRemove = [&](int error) {
    ::unlink(temp.c_str());
    Fail("Cannot write", shown, error);
  };
  mode_t mode = 0666;
  if (old != nullptr) {
    mode = old->st_mode & 0777;
    struct stat mine {};
    if (::fstat(fd.get(), &mine) != 0) failAndRemove(errno);
    if ((mine.st_uid != old->st_uid || mine.st_gid != old->st_gid) &&
        ::fchown(fd.get(), old->st_uid, old->st_gid) != 0)
      return giveUp();
  } else {
    // A new file gets the usual permissions, not mkstemp's owner-only ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (::fchmod(fd.get(), mode) != 0) failAndRemove(errno);
  if (old != nullptr && !CopyAttributes(oldFd, fd.get())) return giveUp();
  if (const int error = WriteAll(fd.get(), bytes)) failAndRemove(error);
  if (::fsync(fd.get()) != 0) failAndRemove(errno);
  if (::close(fd.release()) != 0) failAndRemove(errno);
  if (::rename(temp.c_str(), name.c_str()) != 0) failAndRemove(errno);
  return true;
}

// The careful editors' way for a file that cannot be replaced: the old bytes
// are read whole first, the new ones written over them, and on a failure the
// old ones go back.
void WriteInPlace(const std::string& name, const std::string& shown, int fd, const struct stat& old,
                  std::string_view bytes) {
  if (static_cast<uint64_t>(old.st_size) > kWholeFileLimit)
    FailWith("Cannot write", shown, kTooLargeReason);
  std::string before;
  {
    Fd reader(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (reader.get() < 0) Fail("Cannot write", shown, errno);
    before.resize(static_cast<std::size_t>(old.st_size));
    std::size_t have = 0;
    while (have < before.size()) {
      const ssize_t n = ::pread(reader.get(), before.data() + have, before.size() - have,
                                static_cast<off_t>(have));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("Cannot write", shown, errno);
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
    }
    before.resize(have);
  }
  int error = WriteAll(fd, bytes, 0);
  if (error == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error != 0) {
    // The old blocks are still the file's, so the old bytes fit again.
    static_cast<void>(WriteAll(fd, before, 0));
    [[maybe_unused]] const int restored = ::ftruncate(fd, static_cast<off_t>(before.size()));
    static_cast<void>(::fsync(fd));
    Fail("Cannot write", shown, error);
  }
  if ((old.st_mode & (S_ISUID | S_ISGID)) != 0) ::fchmod(fd, old.st_mode & 0777);
}

class LinuxFiles final : public lx::Answers<FilesTopic> {
public:
  using Answers::Answers;
  std::string ReadWholeFile(const std::string& path) override;
  void WriteWholeFile(const std::string& path, std::string_view bytes) override;
  bool FileExists(const std::string& path) override;
  std::string ReadWholeStream(const std::string& path) override;
  std::string ReadStandardInput() override;
};

}  // namespace

std::unique_ptr<FilesTopic> lx::MakeFiles(LinuxPlatform& os) {
  return std::make_unique<LinuxFiles>(os);
}

namespace {

// The bytes from fd to its end, `size` of them expected; refused past the
// limit, also when the file grows while it is read or a pipe goes on.
std::string ReadToEnd(int fd, const std::string& path, std::size_t size) {
  std::string bytes;
  try {
    bytes.resize(size);
    std::size_t have = 0;
    for (;;) {
      // One byte past the limit tells a file that grew while it was read.
      if (have == bytes.size()) bytes.resize(std::min(kWholeFileLimit + 1, have + 65536));
      const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("Cannot read", path, errno);
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
      if (have > kWholeFileLimit) FailWith("Cannot open", path, kTooLargeReason);
    }
    bytes.resize(have);
  } catch (const std::bad_alloc&) {
    FailWith("Cannot open", path, kNoMemoryReason);
  }
  return bytes;
}

// What a whole read takes: a regular file, or with `streams` a pipe, a FIFO,
// a socket or a character device too; its size, as far as it is known.
std::size_t ReadableSize(int fd, const std::string& path, bool streams) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) Fail("Cannot read", path, errno);
  if (S_ISDIR(info.st_mode)) Fail("Cannot open", path, EISDIR);
  if (S_ISREG(info.st_mode)) {
    if (static_cast<uint64_t>(info.st_size) > kWholeFileLimit)
      FailWith("Cannot open", path, kTooLargeReason);
    return static_cast<std::size_t>(info.st_size);
  }
  if (!streams) FailWith("Cannot open", path, "it is not a regular file");
  if (!S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode) && !S_ISCHR(info.st_mode))
    FailWith("Cannot open", path, "it is not a file or a pipe");
  return 0;
}

}  // namespace

std::string LinuxFiles::ReadWholeFile(const std::string& path) {
  // Not blocking: a FIFO must not hold the window until someone writes.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) Fail("Cannot open", path, errno);
  return ReadToEnd(fd.get(), path, ReadableSize(fd.get(), path, false));
}

std::string LinuxFiles::ReadWholeStream(const std::string& path) {
  // Blocking: a pipe's writer may take its time.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) Fail("Cannot open", path, errno);
  return ReadToEnd(fd.get(), path, ReadableSize(fd.get(), path, true));
}

std::string LinuxFiles::ReadStandardInput() {
  const std::string shown = "-";
  return ReadToEnd(STDIN_FILENO, shown, ReadableSize(STDIN_FILENO, shown, true));
}

void LinuxFiles::WriteWholeFile(const std::string& path, std::string_view bytes) {
  // The name is used as given: file names are bytes in every locale.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    // ENXIO: a FIFO nobody reads, or a socket.
    if (errno != ENOENT) Fail("Cannot write", path, errno);
    const std::string name = FinalName(path, path);
    Replace(name, path, nullptr, -1, bytes);
    return;
  }
  struct stat old {};
  if (::fstat(fd.get(), &old) != 0) Fail("Cannot write", path, errno);
  if (const int stream = OwnStream(old, fd.get()); stream >= 0)
    return WriteStream(stream, path, bytes);
  if (S_ISCHR(old.st_mode) || S_ISBLK(old.st_mode) || S_ISFIFO(old.st_mode))
    return WriteStream(fd.get(), path, bytes);
  if (!S_ISREG(old.st_mode)) FailWith("Cannot write", path, "it is not a regular file");
  // A read-only file stays as it is, as its read-only attribute keeps it on
  // Windows, for root too.
  if ((old.st_mode & 0222) == 0) Fail("Cannot write", path, EACCES);
  const std::string name = FinalName(path, path);
  if (old.st_nlink == 1 && Replace(name, path, &old, fd.get(), bytes)) return;
  // Hard links all see the new text only when the file itself is written.
  WriteInPlace(name, path, fd.get(), old, bytes);
}

bool LinuxFiles::FileExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace veyrant
