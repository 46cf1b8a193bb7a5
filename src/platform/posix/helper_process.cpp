#include "posix/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace veyrant::posix {

namespace {

// Helpers given up on (ended, but maybe not gone yet) until they are
// reaped: by the SIGCHLD handler as they go, so a long-lived window keeps no
// zombie between its reports, and at the latest when the program ends, so
// no helper outlives it. Slots without a lock, as the handler uses them; 0
// is a free slot.
struct Stray {
  std::atomic<pid_t> pid{0};
  // Until when the program's end waits for it (steady clock, ns): a helper
  // the kernel never lets go of is given up on in the end.
  std::atomic<long long> until{0};
};
constexpr std::size_t kStraySlots = 256;
std::array<Stray, kStraySlots> gStrays;

// A helper killed goes within a millisecond, unless the kernel holds it.
constexpr auto kStrayGrace = std::chrono::milliseconds(250);

// Reaps the strays that are gone; safe in a signal handler.
void ReapStrays() {
  for (Stray& stray : gStrays) {
    pid_t pid = stray.pid.load();
    if (pid <= 0) continue;
    const pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
    // ECHILD: reaped already, or a slot a forked child inherited.
    if (reaped == pid || (reaped < 0 && errno == ECHILD)) stray.pid.compare_exchange_strong(pid, 0);
  }
}

struct sigaction gPreviousOnChild {};

void OnChildEnd(int signal, siginfo_t* info, void* context) {
  const int saved = errno;
  ReapStrays();
  errno = saved;
  if ((gPreviousOnChild.sa_flags & SA_SIGINFO) != 0) {
    if (gPreviousOnChild.sa_sigaction != nullptr)
      gPreviousOnChild.sa_sigaction(signal, info, context);
  } else if (gPreviousOnChild.sa_handler != SIG_DFL && gPreviousOnChild.sa_handler != SIG_IGN) {
    gPreviousOnChild.sa_handler(signal);
  }
}

// Once, when the first helper is given up on: a program without helpers
// keeps SIGCHLD as it was. A handler found there is still called.
void ReapAsTheyGo() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(WaitForStrays);
    if (::sigaction(SIGCHLD, nullptr, &gPreviousOnChild) != 0) return;
    // Ignored, or without zombies: the kernel reaps every child itself.
    const bool ignored =
        (gPreviousOnChild.sa_flags & SA_SIGINFO) == 0 && gPreviousOnChild.sa_handler == SIG_IGN;
    if (ignored || (gPreviousOnChild.sa_flags & SA_NOCLDWAIT) != 0) return;
    struct sigaction handler {};
    handler.sa_sigaction = OnChildEnd;
    handler.sa_flags = SA_SIGINFO | SA_RESTART | (gPreviousOnChild.sa_flags & SA_NOCLDSTOP);
    sigemptyset(&handler.sa_mask);
    ::sigaction(SIGCHLD, &handler, nullptr);
  });
}

long long SteadyNanoseconds(HelperProcess::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

int MillisecondsUntil(HelperProcess::Clock::time_point until) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(until - HelperProcess::Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

// Waits until the helper is gone, or `until`; true when it was reaped.
bool WaitForHelper(pid_t pid, HelperProcess::Clock::time_point until) {
  bool waited = false;
#if defined(__linux__) && defined(SYS_pidfd_open)
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, MillisecondsUntil(until)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    waited = true;
  } else if (errno == ESRCH) {
    waited = true;  // reaped already
  }
#endif
  for (;;) {
    const pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
    if (reaped == pid || (reaped < 0 && errno == ECHILD)) return true;
    if (reaped < 0 && errno == EINTR) continue;
    if (waited || MillisecondsUntil(until) == 0) return false;
    // Kernels before 5.3 have no descriptor to wait on.
    const timespec step{0, 1000000};
    ::nanosleep(&step, nullptr);
  }
}

void AddStray(pid_t pid, HelperProcess::Clock::time_point until) {
  ReapAsTheyGo();
  bool kept = false;
  for (Stray& stray : gStrays) {
    pid_t free = 0;
    if (!stray.pid.compare_exchange_strong(free, pid)) continue;
    stray.until.store(SteadyNanoseconds(until));
    kept = true;
    break;
  }
  if (!kept) {  // more strays than slots: this one is waited for now
    WaitForHelper(pid, until);
    return;
  }
  // Gone before the handler could know it: its signal came already.
  ReapStrays();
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
  // Ended with the parent, however it ends: a helper killed with it (TERM,
  // INT, HUP) would otherwise sit on at a display that never answers.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(5);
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
  if (waits) {
    WaitForStrays();     // its own helpers go before it does
    for (;;) ::pause();  // ended by the parent, or with it
  }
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

void WaitForStrays() {
  for (Stray& stray : gStrays) {
    pid_t pid = stray.pid.load();
    if (pid <= 0) continue;
    const HelperProcess::Clock::time_point until{
        std::chrono::duration_cast<HelperProcess::Clock::duration>(
            std::chrono::nanoseconds(stray.until.load()))};
    if (WaitForHelper(pid, until)) stray.pid.compare_exchange_strong(pid, 0);
  }
}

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
    if (::waitpid(pid_, nullptr, WNOHANG) == 0)
      AddStray(pid_, std::max(deadline_, Clock::now() + kStrayGrace));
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
