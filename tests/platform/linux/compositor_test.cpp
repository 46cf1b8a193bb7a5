// [Screen] in a Wayland session without X, under compositors the test
// fixture starts (weston's headless backend at known sizes), against
// weston-info; and the window opening on one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "linux/linux_platform.h"
#include "platform/win32_values.h"
#include "shell.h"

namespace veyrant {
namespace {

using testing::Output;
using testing::Shell;

class Compositor : public ::testing::Test {
protected:
  void SetUp() override {
    const char* services = std::getenv("VEYRANT_TEST_WAYLAND");
    if (services == nullptr) GTEST_SKIP() << "run through ctest, which starts the compositors";
    services_ = services;
    unsetenv("DISPLAY");  // a session of Wayland alone
  }
  // Points the session at one of the fixture's compositors.
  void Use(const std::string& name) {
    runtime_ = services_ + "/" + name;
    std::ifstream in(runtime_ + "/display");
    std::getline(in, socket_);
    ASSERT_FALSE(socket_.empty()) << name;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
  }
  std::string Session() const {
    return "env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR='" + runtime_ +
           "' WAYLAND_DISPLAY='" + socket_ + "' ";
  }
  // The current mode weston-info lists, and the output's transform.
  std::string ListedMode() const {
    return Output(Session() +
                  "weston-info 2>/dev/null | awk '/width: .* px, height: .* px/ "
                  "{w = $2; h = $5} /flags:.*current/ {print w \"x\" h; exit}'");
  }
  std::string ListedTransform() const {
    return Output(Session() +
                  "weston-info 2>/dev/null | awk -F'output_transform: ' "
                  "'NF > 1 {split($2, t, \",\"); print t[1]; exit}'");
  }

  std::string services_;
  std::string runtime_;
  std::string socket_;
};

std::string ModeOf(LinuxPlatform& os) {
  DevMode mode;
  mode.dmSize = 124;
  if (os.EnumDisplaySettingsA(nullptr, kEnumCurrentSettings, mode) != 1) return "none";
  return std::to_string(mode.dmPelsWidth) + "x" + std::to_string(mode.dmPelsHeight) + "x" +
         std::to_string(mode.dmBitsPerPel);
}

TEST_F(Compositor, CurrentModeAsWestonInfoListsIt) {
  Use("weston");
  ASSERT_EQ(ListedMode(), "1280x800");
  ASSERT_EQ(ListedTransform(), "normal");
  LinuxPlatform os;
  EXPECT_EQ(ModeOf(os), "1280x800x24");
}

TEST_F(Compositor, AScaledOutputTurnedAQuarterShowsItsModeAsItStands) {
  // Scale 2 doubles the mode (2048x1536); the quarter turn stands it up.
  Use("weston-turned");
  ASSERT_EQ(ListedMode(), "2048x1536");
  ASSERT_EQ(ListedTransform(), "90°");
  LinuxPlatform os;
  EXPECT_EQ(ModeOf(os), "1536x2048x24");
}

TEST_F(Compositor, TheReportOfAWaylandSession) {
  Use("weston");
  const auto report = Shell(Session() + VEYRANT_EXE + " --report");
  ASSERT_EQ(report.status, 0);
  EXPECT_NE(report.out.find("\r\n[Screen]\r\n"), std::string::npos);
  EXPECT_NE(report.out.find("\r\nResolution = 1280x800\r\nBits per pixel = 24\r\n"),
            std::string::npos)
      << report.out;
}

TEST_F(Compositor, TheWindowOpensOnTheCompositor) {
  // Started as from the desktop's menu: no X, no platform named for Qt.
  Use("weston");
  const std::string out = runtime_ + "/window.out";
  const std::string log = runtime_ + "/weston.log";
  const std::size_t logged = testing::ReadFile(log).size();
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    unsetenv("QT_QPA_PLATFORM");
    const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(file, STDOUT_FILENO);
    dup2(file, STDERR_FILENO);
    execl(VEYRANT_EXE, VEYRANT_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  // Up once the compositor has its window's title and then a frame of it
  // (the log holds each client's requests; only this test names a window
  // Veyrant); or the program ended first.
  int status = 0;
  bool drawn = false;
  bool ended = false;
  std::string maps;
  testing::WaitUntil([&] {
    if (std::string now = testing::ReadFile("/proc/" + std::to_string(pid) + "/maps"); !now.empty())
      maps = std::move(now);
    const std::string all = testing::ReadFile(log);
    const std::string requests = all.size() > logged ? all.substr(logged) : std::string();
    const auto titled = requests.find(".set_title(\"Veyrant\")");
    drawn = titled != std::string::npos &&
            requests.find(".attach(wl_buffer@", titled) != std::string::npos;
    ended = !drawn && waitpid(pid, &status, WNOHANG) == pid;
    return drawn || ended;
  });
  if (!ended) ended = waitpid(pid, &status, WNOHANG) == pid;
  if (!ended) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  EXPECT_NE(maps.find("libQt6WaylandClient"), std::string::npos) << "the Wayland platform";
  EXPECT_TRUE(drawn) << "no window on the compositor: " << testing::ReadFile(out);
  EXPECT_FALSE(ended) << "the program ended: " << testing::ReadFile(out);
  EXPECT_EQ(testing::ReadFile(out), "") << "nothing on the terminal: the window is up";
}

}  // namespace
}  // namespace veyrant
