// The report's helper processes never outlive it: killed with the program
// (TERM, INT, HUP) while a display and a CUPS server keep them waiting,
// reaped before a report ends, and never left as zombies in a process that
// goes on (the window). The window's first report: advance_report_test.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "linux/linux_platform.h"
#include "run/report.h"
#include "run_program.h"
#include "shell.h"

namespace veyrant::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// True when the process ends within `limit`, whoever its parent is.
bool Ends(pid_t pid, std::chrono::milliseconds limit) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd p{fd, POLLIN, 0};
  const int ready = ::poll(&p, 1, static_cast<int>(limit.count()));
  ::close(fd);
  return ready == 1;
}

// A socket that takes connections into its backlog and never accepts one:
// a client's connect succeeds and its first read waits for ever.
class SilentListener {
public:
  explicit SilentListener(const fs::path& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(fd_, "socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    Check(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), "bind");
    Check(::listen(fd_, 16), "listen");
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  ~SilentListener() { ::close(fd_); }

private:
  int fd_ = -1;
};

// `veyrant --report` started with its output on a pipe nobody reads.
pid_t StartReport(const std::function<void()>& prepare) {
  const pid_t pid = ::fork();
  Check(pid, "fork");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
    prepare();
    ::execl(VEYRANT_EXE, VEYRANT_EXE, "--report", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

TEST(Helpers, EndWithTheProgramWhenItIsKilled) {
  const fs::path dir = TempFolder("killed-report");
  // Both sources accept and never answer: their helpers would wait for ever.
  const SilentListener compositor(dir / "wayland-silent");
  const SilentListener cups(dir / "cups.sock");
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const pid_t report = StartReport([&] {
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
      setenv("WAYLAND_DISPLAY", "wayland-silent", 1);
      setenv("CUPS_SERVER", (dir / "cups.sock").c_str(), 1);
      unsetenv("DISPLAY");
    });
    std::set<pid_t> helpers;
    ASSERT_TRUE(WaitUntil(
        [&] {
          helpers = ChildrenOf(report);
          return helpers.size() >= 2;
        },
        std::chrono::seconds(10)))
        << "the display's and the CUPS helper did not start";
    ASSERT_EQ(::kill(report, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(report, &status, 0), report);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    for (const pid_t helper : helpers) {
      EXPECT_TRUE(Ends(helper, std::chrono::seconds(10))) << "helper " << helper << " lives on";
      ::kill(helper, SIGKILL);  // whatever the outcome, none is left behind
    }
  }
  fs::remove_all(dir);
}

// Points the platform at the fixture's server.
bool UseFixtureServer() {
  const char* dir = std::getenv("VEYRANT_TEST_CUPS_DIR");
  if (dir == nullptr) return false;
  std::ifstream in(std::string(dir) + "/socket");
  std::string socket;
  std::getline(in, socket);
  if (socket.empty()) return false;
  setenv("CUPS_SERVER", socket.c_str(), 1);
  return true;
}

// libcups's helper takes the longest to go once it has answered.
TEST(CupsServerHelpers, NoneOutlivesAReport) {
  if (!UseFixtureServer()) GTEST_SKIP() << "run through ctest, which starts the server";
  constexpr int kRuns = 20;
  // A process of the test's own adopts what the reports leave behind.
  const pid_t adopter = ::fork();
  ASSERT_GE(adopter, 0);
  if (adopter == 0) {
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) ::_exit(100);
    int outlived = 0;
    for (int run = 0; run < kRuns; ++run) {
      const pid_t report = StartReport([] {});
      int status = 0;
      if (::waitpid(report, &status, 0) != report || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ::_exit(101);
      // Any process still here (running or a zombie) came from the report.
      bool left = false;
      while (::waitpid(-1, nullptr, 0) > 0) left = true;
      if (left) ++outlived;
    }
    ::_exit(outlived);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(adopter, &status, 0), adopter);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_LT(WEXITSTATUS(status), 100) << "the reports did not run";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "of " << kRuns << " reports left a process behind";
}

// The window's later reports run in its own process.
TEST(CupsServerHelpers, AReportInAProcessThatGoesOnLeavesNoZombie) {
  if (!UseFixtureServer()) GTEST_SKIP() << "run through ctest, which starts the server";
  const std::set<pid_t> before = ChildrenOf(::getpid());
  LinuxPlatform os;
  ReportState state;
  BuildReport(os, state);
  ASSERT_EQ(state.ReportText.find("Error Get_Printers"), std::string::npos);
  EXPECT_TRUE(WaitUntil([&] { return ChildrenOf(::getpid()) == before; }, std::chrono::seconds(10)))
      << "a helper stays a zombie";
}

// The real window under the fixture's X server: once it shows its first
// report, the child that built it is gone, not left a zombie.
TEST(DisplayServerHelpers, TheWindowKeepsNoZombieChild) {
  const char* xvfb = std::getenv("VEYRANT_TEST_XVFB_DIR");
  if (xvfb == nullptr) GTEST_SKIP() << "run through ctest, which starts the server";
  const std::string display = FirstLine(ReadFile(fs::path(xvfb) / "display"));
  ASSERT_FALSE(display.empty());
  const pid_t window = ::fork();
  ASSERT_GE(window, 0);
  if (window == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // libxkbcommon-x11's strndup of the keymap names is no overflow, though
    // the sanitized build's strict string check takes it for one.
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
      setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
    ::execl(VEYRANT_EXE, VEYRANT_EXE, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto shown =
      Shell("DISPLAY=" + display + " timeout 30 xdotool search --sync --onlyvisible --pid " +
            std::to_string(window));
  const bool gone = WaitUntil([&] { return ChildrenOf(window).empty(); }, std::chrono::seconds(10));
  const std::set<pid_t> left = ChildrenOf(window);
  ::kill(window, SIGTERM);
  ::waitpid(window, nullptr, 0);
  ASSERT_EQ(shown.status, 0) << "the window did not show";
  EXPECT_TRUE(gone) << left.size() << " child stays beside the window";
}

}  // namespace
}  // namespace veyrant::testing
