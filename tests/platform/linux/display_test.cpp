// [Screen] under an X server the test fixture starts at a known geometry
// and depth, against xdpyinfo; and with no display at all.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "linux/linux_platform.h"
#include "linux/readers.h"
#include "platform/win32_values.h"
#include "run_program.h"
#include "shell.h"

namespace veyrant {
namespace {

using testing::Output;
using testing::Shell;

// The geometry the fixture starts the server with.
constexpr uint32_t kWidth = 1152;
constexpr uint32_t kHeight = 864;
constexpr uint32_t kDepth = 16;

// Each test gets the display's name from the file the server's start left behind. A skip or a
// failed ASSERT in SetUp keeps gtest from running the test body, so the bodies can rely on
// display_ being filled.
class DisplayServer : public ::testing::Test {
protected:
  void SetUp() override {
    const char* dir = std::getenv("VEYRANT_TEST_XVFB_DIR");
    if (dir == nullptr) GTEST_SKIP() << "run through ctest, which starts the server";
    std::ifstream in(std::string(dir) + "/display");
    std::getline(in, display_);
    ASSERT_FALSE(display_.empty());
    // The variable is set in the process's own environment, so the backend under test and the
    // tools started from the shell ask the same server. The 1 replaces a DISPLAY the caller may
    // have had.
    setenv("DISPLAY", display_.c_str(), 1);
  }
  std::string display_;
};

TEST_F(DisplayServer, CurrentModeAsXdpyinfoShowsIt) {
  LinuxPlatform os;
  DevMode mode;
  // The caller gives the record's size before the call, as the Win32 function of this name
  // demands.
  mode.dmSize = 124;
  ASSERT_EQ(os.EnumDisplaySettingsA(nullptr, veyrant::kEnumCurrentSettings, mode), 1);
  // The line reads like "dimensions: 1152x864 pixels", so the second field is already in the form
  // the width and height are joined to below. In "depth of root window: 16 planes" the number is
  // the fifth field.
  const std::string dimensions = Output("xdpyinfo | awk '/dimensions:/ {print $2}'");
  const std::string depth = Output("xdpyinfo | awk '/depth of root window:/ {print $5}'");
  EXPECT_EQ(std::to_string(mode.dmPelsWidth) + "x" + std::to_string(mode.dmPelsHeight), dimensions);
  EXPECT_EQ(std::to_string(mode.dmBitsPerPel), depth);
  // Agreement with xdpyinfo alone would also hold on some other server, so the figures are checked
  // against the fixture's geometry as well.
  EXPECT_EQ(mode.dmPelsWidth, kWidth);
  EXPECT_EQ(mode.dmPelsHeight, kHeight);
  EXPECT_EQ(mode.dmBitsPerPel, kDepth);
  // On Windows, mode 0 is the first of a list of modes. The backend has no such list to offer and
  // answers 0.
  DevMode registry;
  EXPECT_EQ(os.EnumDisplaySettingsA(nullptr, 0, registry), 0) << "only the current settings";
}

TEST_F(DisplayServer, TheScreenTheDisplayNamesOfSeveral) {
  // The server's second screen, at the geometry the fixture gives it.
  setenv("DISPLAY", (display_ + ".1").c_str(), 1);
  LinuxPlatform os;
  DevMode mode;
  mode.dmSize = 124;
  ASSERT_EQ(os.EnumDisplaySettingsA(nullptr, veyrant::kEnumCurrentSettings, mode), 1);
  // xdpyinfo prints the screens one after another. The flag s is raised at the heading of screen
  // 1, and the first dimensions line after it ends the search; without the flag the 1152x864 of
  // screen 0 would be found first.
  const std::string dimensions = Output(
      "xdpyinfo | awk '/^screen #1:/ {s = 1} s && /dimensions:/ "
      "{print $2; exit}'");
  EXPECT_EQ(std::to_string(mode.dmPelsWidth) + "x" + std::to_string(mode.dmPelsHeight), dimensions);
  EXPECT_EQ(dimensions, "800x600");
  EXPECT_EQ(mode.dmBitsPerPel, 24u);
  // The first screen's output made the primary one: still its size.
  setenv("DISPLAY", (display_ + ".0").c_str(), 1);
  // Naming a primary output makes the server tell of an output as well as of a screen. The next
  // line makes sure the change took effect before the backend is asked again.
  ASSERT_EQ(Shell("xrandr --output screen --primary").status, 0);
  ASSERT_EQ(Output("xrandr | awk '/ primary / {print $1}'"), "screen");
  // The same platform object and record are used again after DISPLAY changed. The record still
  // holds 800x600 from the first call, so an answer kept from then, or a call that writes nothing,
  // fails the checks below.
  ASSERT_EQ(os.EnumDisplaySettingsA(nullptr, veyrant::kEnumCurrentSettings, mode), 1);
  EXPECT_EQ(mode.dmPelsWidth, kWidth);
  EXPECT_EQ(mode.dmPelsHeight, kHeight);
}

TEST_F(DisplayServer, AnAdapterOnlyWhereOneIsKnown) {
  LinuxPlatform os;
  DisplayDevice device;
  device.cb = 424;
  // A virtual frame buffer has no DRM card and names no RandR provider.
  if (!lx::FirstDrmPciDevice("")) {
    // With a DRM card in the machine the backend may have a name to give, so 0 is demanded only
    // where no card is found.
    EXPECT_EQ(os.EnumDisplayDevicesA(nullptr, 0, device, 0), 0);
  }
  EXPECT_EQ(os.EnumDisplayDevicesA(nullptr, 1, device, 0), 0) << "only the first adapter";
  EXPECT_EQ(os.EnumDisplayDevicesA("\\\\.\\DISPLAY1", 0, device, 0), 0) << "no monitors";
}

// A server without XRandR, of the test's own: the screen's own size and
// depth, and no adapter name.
TEST(DisplayWithoutRandr, TheScreensOwnSizeAndDepth) {
  const std::string dir = testing::TempFolder("norandr").string();
  const bool started = Shell(std::string("sh '" VEYRANT_XVFB_SCRIPT "' start '") + dir +
                             "' 1024x768x24 -extension RANDR >&2")
                           .status == 0;
  const std::string display = testing::FirstLine(testing::ReadFile(dir + "/display"));
  setenv("DISPLAY", display.c_str(), 1);
  // Asked while the server is up and checked further down: if the server had RANDR after all, the
  // test would measure the ordinary path and prove nothing about this one.
  const std::string extensions = Shell("xdpyinfo -queryExtensions").out;
  LinuxPlatform os;
  DevMode mode;
  mode.dmSize = 124;
  const int32_t found = os.EnumDisplaySettingsA(nullptr, veyrant::kEnumCurrentSettings, mode);
  DisplayDevice device;
  device.cb = 424;
  const bool adapterByDrm = lx::FirstDrmPciDevice("").has_value();
  const int32_t named = os.EnumDisplayDevicesA(nullptr, 0, device, 0);
  // All answers are in local variables by now. The server is stopped and its folder removed before
  // the first ASSERT, because a failing ASSERT returns at once and would leave both behind.
  unsetenv("DISPLAY");
  Shell(std::string("sh '" VEYRANT_XVFB_SCRIPT "' stop '") + dir + "'");
  std::filesystem::remove_all(dir);

  ASSERT_TRUE(started) << "the server did not start";
  EXPECT_EQ(extensions.find("RANDR"), std::string::npos) << "the server has XRandR";
  ASSERT_EQ(found, 1);
  EXPECT_EQ(mode.dmPelsWidth, 1024u);
  EXPECT_EQ(mode.dmPelsHeight, 768u);
  EXPECT_EQ(mode.dmBitsPerPel, 24u);
  if (!adapterByDrm) {
    EXPECT_EQ(named, 0) << "a name without a provider to give it";
  }
}

TEST(DisplayNone, NoDisplayLeavesTheRecordAsItWas) {
  // Two ways to have no display: no variable at all, and a variable naming a server that does not
  // answer.
  for (const char* display : {static_cast<const char*>(nullptr), ":9999"}) {
    // setenv needs a string, so the missing variable takes a branch of its own.
    if (display == nullptr) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", display, 1);
    }
    LinuxPlatform os;
    DevMode mode;
    mode.dmSize = 124;
    EXPECT_EQ(os.EnumDisplaySettingsA(nullptr, veyrant::kEnumCurrentSettings, mode), 0) << display;
    // The record starts out with zeros, and a failed call has to leave them there.
    EXPECT_EQ(mode.dmPelsWidth, 0u);
    EXPECT_EQ(mode.dmBitsPerPel, 0u);
  }
}

// DISPLAY=host:N: the name is looked up and the server asked, in the
// display's helper; a display there that cannot be reached is the error
// line, never the "no screen" of 0x0. The names come from a hosts file of
// the test's own, in a mount namespace.
TEST(DisplayOnAnotherHost, AskedByNameOrTheErrorLine) {
  if (geteuid() != 0) GTEST_SKIP() << "a mount namespace needs root";
  const std::string dir = testing::TempFolder("remote-display").string();
  const bool started = Shell(std::string("sh '" VEYRANT_XVFB_SCRIPT "' start '") + dir +
                             "' 1024x768x24 -listen tcp >&2")
                           .status == 0;
  const std::string display = testing::FirstLine(testing::ReadFile(dir + "/display"));
  // The file holds a name such as ":99", of which "99" is kept to put behind a host name. An empty
  // string is caught first, since substr(1) on it would throw.
  const std::string number = display.empty() ? std::string() : display.substr(1);
  std::ofstream(dir + "/hosts") << "127.0.0.1 localhost\n127.0.0.1 workstation.example\n";
  // Builds the function RunProgram is given to prepare the program's surroundings. It is called
  // after named has returned, so the inner lambda copies name and network instead of referring to
  // parameters that are gone.
  auto named = [&](const std::string& name, bool network) {
    return [=] {
      // Without the network the program also gets a network namespace of its own, from which no
      // name server can be reached. The unknown name then fails the same way on machines with and
      // without a connection.
      testing::Check(unshare(CLONE_NEWNS | (network ? 0 : CLONE_NEWNET)), "unshare");
      // This has to come before the bind mount: where / is shared, the mount over /etc/hosts would
      // otherwise spread to the namespace the test came from.
      testing::Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "private mounts");
      testing::Check(mount((dir + "/hosts").c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr),
                     "hosts");
      setenv("DISPLAY", name.c_str(), 1);
      // With no compositor named, DISPLAY alone decides which screen is reported.
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("CUPS_SERVER");
    };
  };
  // The number after the server's own, 100 for a server on 99, stands for a display without a
  // server. The "0" only keeps stoi from throwing when the server did not start; no case is run
  // then.
  const std::string free = std::to_string(std::stoi(number.empty() ? "0" : number) + 1);
  const struct Case {
    std::function<void()> prepare;
    const char* screen;
    const char* why;
  } cases[] = {
      {named("workstation.example:" + number, true),
       "Resolution = 1024x768\r\nBits per pixel = 24\r\n",
       "the name in the hosts file, the server listening"},
      {named("workstation.example:" + free, true), "Error Get_Screen\r\n",
       "the name found, no server on that display"},
      {named("no-such-host.invalid:0", false), "Error Get_Screen\r\n", "a name nobody knows"},
  };
  std::vector<testing::Outcome> runs;
  if (!number.empty())
    for (const Case& c : cases)
      runs.push_back(testing::RunProgram({VEYRANT_EXE, "--report"}, c.prepare));
  // As in the test without XRandR, the server is stopped before the first ASSERT can leave the
  // function. The outcomes wait in runs, in the order of the cases.
  Shell(std::string("sh '" VEYRANT_XVFB_SCRIPT "' stop '") + dir + "'");
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(started && !number.empty()) << "the server did not start";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    ASSERT_TRUE(runs[i].finished) << cases[i].why;
    EXPECT_EQ(runs[i].status, 0) << cases[i].why << ": " << runs[i].err;
    std::string screen = testing::Section(runs[i].out, "[Screen]");
    // A machine with a graphics card may put a Device line first. It is cut off up to and
    // including its line end, the two characters of "\r\n", so that the mode lines or the error
    // line remain.
    if (screen.starts_with("Device = ")) screen.erase(0, screen.find("\r\n") + 2);
    EXPECT_EQ(screen, cases[i].screen) << cases[i].why;
  }
}

TEST(DisplayNone, ACompositorThatIsNotThereLeavesTheRecordAsItWas) {
  unsetenv("DISPLAY");
  // A Wayland client looks for its socket under this folder by the name in WAYLAND_DISPLAY. The
  // folder is there and the socket is not, so connecting fails.
  setenv("XDG_RUNTIME_DIR", ::testing::TempDir().c_str(), 1);
  setenv("WAYLAND_DISPLAY", "veyrant-no-such-compositor", 1);
  LinuxPlatform os;
  DevMode mode;
  mode.dmSize = 124;
  EXPECT_EQ(os.EnumDisplaySettingsA(nullptr, veyrant::kEnumCurrentSettings, mode), 0);
  EXPECT_EQ(mode.dmPelsWidth, 0u);
  EXPECT_EQ(mode.dmBitsPerPel, 0u);
  unsetenv("WAYLAND_DISPLAY");
}

TEST(DisplayNone, AReportWithoutDisplayLoadsNoGuiLibrary) {
  // The dynamic loader names every library it maps: here for the report and
  // for a run of every backend operation.
  for (const std::string& run :
       {std::string(VEYRANT_EXE) + " --report", std::string(VEYRANT_PROBE) + " --quiet"}) {
    // The order of the redirections matters: the loader's messages on stderr go to the pipe first,
    // and only then is the report on stdout dropped. Lines with "needed by" merely state a
    // dependency and are left out; libraries opened at run time are still listed.
    const std::string loaded = Shell("env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files " + run +
                                     " 2>&1 >/dev/null | grep 'file=' | grep -v 'needed by'")
                                   .out;
    // Without this check an empty output, say from a program that did not start, would pass as a
    // run without any GUI library.
    EXPECT_NE(loaded.find("libc.so"), std::string::npos) << "the loader spoke";
    for (const char* gui : {"libX11", "libxcb", "libQt", "libgtk", "libwayland"})
      EXPECT_EQ(loaded.find(gui), std::string::npos) << gui << " in " << run << ":\n" << loaded;
  }
}

}  // namespace
}  // namespace veyrant
