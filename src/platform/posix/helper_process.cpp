#include "posix/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <vector>

namespace veyrant::posix {

namespace {

// Helpers given up on: reaped whenever a later one is made or ends, so a
// long-lived window leaves no zombies behind.
std::mutex gStrayLock;
std::vector<pid_t> gStrays;

void ReapStrays() {
  const std::lock_guard guard(gStrayLock);
  std::erase_if(gStrays, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Follows a whole answer, written once the probe has returned: the run takes
// the answer as soon as it has come, without waiting for the helper's exit
// (unmapping libcups and its thirty libraries takes about a millisecond).
constexpr std::string_view kAnswerEnds{"\0veyrant:answered\0", 18};

// The child keeps only the write end: no copy of standard output, of a
// caller's pipe or of a socket of ours stays open in it.
[[noreturn]] void RunChild(int fd, const std::function<void(int)>& probe, pid_t parent,
                           HelperProcess::Afterwards afterwards) {
  const bool waits = afterwards == HelperProcess::Afterwards::kWaitsToBeEnded;
#if defined(__linux__)
  if (waits && (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)) ::_exit(5);
#else
  (void)parent;
#endif
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0)
    for (int target = 0; target <= 2; ++target) ::dup2(null, target);
  int keep = fd;
  if (keep <= 2 || keep == null) keep = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (keep < 3) ::_exit(3);
  const bool closed = (keep == 3 || ::close_range(3, static_cast<unsigned>(keep) - 1, 0) == 0) &&
                      ::close_range(static_cast<unsigned>(keep) + 1, UINT_MAX, 0) == 0;
  if (!closed) {  // kernels before 5.9
    const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    for (int other = 3; other < limit; ++other)
      if (other != keep) ::close(other);
  }
  ::signal(SIGPIPE, SIG_DFL);
  try {
    probe(keep);
  } catch (...) {
    ::_exit(2);
  }
  if (!WriteAll(keep, kAnswerEnds)) ::_exit(4);
  ::close(keep);
  if (waits)
    for (;;) ::pause();  // ended by the parent, or with it
  // No exit handlers, no flushing of buffers copied from the parent.
  ::_exit(0);
}

// A new process starts on its parent's core; while the parent stays busy
// there, Linux moves the child to an idle core only at a later balancing
// tick, up to several milliseconds on. Sent elsewhere now, it starts at once.
void AwayFromThisCore(pid_t child) {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int here = ::sched_getcpu();
  if (here < 0 || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  const auto core = static_cast<std::size_t>(here);
  if (CPU_COUNT(&allowed) < 2 || !CPU_ISSET(core, &allowed)) return;
  CPU_CLR(core, &allowed);
  ::sched_setaffinity(child, sizeof allowed, &allowed);  // a hint: failing costs only time
#else
  (void)child;
#endif
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

HelperProcess::HelperProcess(const std::function<void(int)>& probe, Clock::duration deadline,
                             Afterwards afterwards)
    : deadline_(Clock::now() + deadline) {
  ReapStrays();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) RunChild(ends[1], probe, parent, afterwards);
  if (pid > 0) AwayFromThisCore(pid);
  ::close(ends[1]);
  // Room for a long answer while the run is busy elsewhere.
  ::fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
  if (pid < 0) {
    ::close(ends[0]);
    return;
  }
  pid_ = pid;
  fd_ = ends[0];
}

HelperProcess::~HelperProcess() {
  if (fd_ >= 0) ::close(fd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
      const std::lock_guard guard(gStrayLock);
      gStrays.push_back(pid_);
    }
  }
}

void HelperProcess::Collect() {
  if (collected_) return;
  collected_ = true;
  if (fd_ < 0) return;
  bool ended = false;
  char chunk[16384];
  for (;;) {
    // Past the deadline what has already arrived is still taken.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = n == 0;
      break;
    }
    received_.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd_);
  fd_ = -1;
  if (!ended || !received_.ends_with(kAnswerEnds)) return;  // the destructor ends the helper
  received_.resize(received_.size() - kAnswerEnds.size());
  answer_ = received_;
  // Reaped now if it is gone already, else by the destructor.
  if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
}

const std::optional<std::string>& HelperProcess::Answer() {
  Collect();
  return answer_;
}

const std::string& HelperProcess::Received() {
  Collect();
  return received_;
}

}  // namespace veyrant::posix
