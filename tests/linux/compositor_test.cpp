// [Screen] in a Wayland session without X, under compositors the test
// fixture starts (weston's headless backend at known sizes), against
// weston-info; and the window opening on one.
#include <gtest/gtest.h>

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
  const auto r = Shell(Session() + VEYRANT_EXE + " >'" + out +
                       "' 2>&1 & pid=$!; i=0; "
                       "while [ $i -lt 100 ] && ! grep -q libQt6WaylandClient /proc/$pid/maps "
                       "2>/dev/null; do sleep 0.1; i=$((i + 1)); done; "
                       "grep -q libQt6WaylandClient /proc/$pid/maps && echo wayland; sleep 0.5; "
                       "kill -0 $pid && echo open; kill $pid; wait $pid");
  EXPECT_EQ(r.out, "wayland\nopen\n");
  EXPECT_EQ(testing::ReadFile(out), "") << "nothing on the terminal: the window is up";
}

}  // namespace
}  // namespace veyrant
