// [Graphics] and [Session] on Linux: the adapters on fixture trees and on
// this machine against lspci, their names against lspci's; the outputs, the
// scale and the window manager under an X server of the test's own against
// xrandr, xrdb and xprop; under the compositors ctest starts against
// weston-info; and the session's names from its environment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "linux/graphics_readers.h"
#include "linux/linux_platform.h"
#include "linux/run_sources.h"
#include "run_program.h"
#include "shell.h"

namespace veyrant {
namespace {

namespace fs = std::filesystem;
using testing::FirstLine;
using testing::Output;
using testing::ReadFile;
using testing::Shell;

// VEYRANT_FIXTURES has to be a string literal, since the "/" is joined to it by the compiler and
// not at run time.
std::string Fixture(const std::string& name) { return std::string(VEYRANT_FIXTURES "/") + name; }

// Makes one word of the text for sh, so blanks and dollar signs in it stay as they are. Nothing is
// escaped, so the text must hold no single quote of its own.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// ---- the adapters ----

struct Expected {
  // The PCI address with its domain, or the device node for a card that is not on PCI.
  const char* id;
  // Empty for a card off PCI. Whether it is there is compared first, and the ids only when both
  // sides have one.
  std::optional<lx::PciId> pci;
  const char* driver;
  // Empty where the tree tells no size, which is not the same as a size of 0.
  std::optional<uint64_t> videoMemory;
};

// Adapters are compared by position, so the order GraphicsAdapters returns them in is part of what
// is tested, not just the set.
TEST(GraphicsAdapters, OnFixtureTrees) {
  const struct Case {
    const char* tree;
    std::vector<Expected> adapters;
    const char* why;
  } cases[] = {
      {"graphics-hybrid-laptop-intel-and-nvidia",
       {{"0000:00:02.0", lx::PciId{0x8086, 0x1916}, "i915", std::nullopt},
        {"0000:01:00.0", lx::PciId{0x10de, 0x1c8d}, "nvidia", std::nullopt}},
       "both GPUs, the 3D controller too; the bridge and the audio are no adapters, and the "
       "NVIDIA's BARs are no memory size"},
      {"graphics-no-adapter", {}, "a server without any display function or DRM card"},
      {"graphics-virtio-gpu",
       {{"0000:00:01.0", lx::PciId{0x1af4, 0x1050}, "virtio_gpu", std::nullopt}},
       "the card below its PCI function: one adapter, with the driver that draws"},
      {"graphics-amd-desktop-telling-its-memory",
       {{"0000:03:00.0", lx::PciId{0x1002, 0x73bf}, "amdgpu", uint64_t{17163091968}}},
       "amdgpu's own count of its memory, not the BAR; the HDMI audio function is no adapter"},
      {"graphics-arm-board-without-pci",
       {{"/dev/dri/card0", std::nullopt, "v3d", std::nullopt},
        {"/dev/dri/card1", std::nullopt, "vc4-drm", std::nullopt}},
       "cards off PCI: their device nodes, their drivers"},
      {"drm-intel-adapter-on-pci",
       {{"0000:00:02.0", lx::PciId{0x8086, 0x1916}, "", std::nullopt}},
       "a card whose function the PCI list lacks is an adapter all the same"},
      {"no-such-tree", {}, "nothing to read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    const auto adapters = lx::GraphicsAdapters(Fixture(c.tree));
    // The counts must agree before the loop indexes both lists by the same i. A mismatch leaves
    // the whole test, so the trees after it are not tried in that run.
    ASSERT_EQ(adapters.size(), c.adapters.size()) << c.why;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
      const Expected& e = c.adapters[i];
      EXPECT_EQ(adapters[i].id, e.id) << c.why;
      EXPECT_EQ(adapters[i].pci.has_value(), e.pci.has_value()) << c.why;
      if (adapters[i].pci && e.pci) {
        EXPECT_EQ(adapters[i].pci->vendor, e.pci->vendor) << c.why;
        EXPECT_EQ(adapters[i].pci->device, e.pci->device) << c.why;
      }
      EXPECT_EQ(adapters[i].driver, e.driver) << c.why;
      EXPECT_EQ(adapters[i].videoMemoryBytes, e.videoMemory) << c.why;
    }
  }
}

// [Screen] reads the same cards: the first one on PCI.
TEST(GraphicsAdapters, ScreenTakesTheFirstCardOnPci) {
  // The laptop has two GPUs on PCI and the Intel one is expected. The ARM board has two cards but
  // neither is on PCI, so there the result is empty.
  const auto hybrid = lx::FirstDrmPciDevice(Fixture("graphics-hybrid-laptop-intel-and-nvidia"));
  ASSERT_TRUE(hybrid);
  EXPECT_EQ(hybrid->card, "card0");
  EXPECT_EQ(hybrid->pci.vendor, 0x8086);
  EXPECT_FALSE(lx::FirstDrmPciDevice(Fixture("graphics-arm-board-without-pci")));
}

// What lspci names a function of these ids and this class, from a
// configuration dump of the test's own.
struct LspciNames {
  std::string vendor;
  std::string device;
};
// Writes the first 16 bytes of a configuration space as a hex dump and lets lspci read that with
// -F in place of the machine's devices. So the names can be had for hardware that is not there.
// Names come back empty if lspci prints fewer than three quoted fields.
LspciNames LspciNamesOf(lx::PciId id, uint32_t type) {
  const fs::path dump = testing::TempFolder("lspci-dump") / "dump";
  char line[128];
  // The ids and the class go in low byte first: vendor 0x8086 is written "86 80", and class
  // 0x030200 becomes "00 02 03" at offsets 9 to 11. The five zero bytes before it are what puts it
  // there.
  std::snprintf(line, sizeof line,
                "00:00.0 x\n00: %02x %02x %02x %02x 00 00 00 00 00 %02x %02x %02x 00 00 00 00\n",
                id.vendor & 0xFF, id.vendor >> 8, id.device & 0xFF, id.device >> 8, type & 0xFF,
                (type >> 8) & 0xFF, (type >> 16) & 0xFF);
  // The stream is a temporary and closes at the end of this statement, so the dump is on disk
  // before lspci opens it.
  std::ofstream(dump) << line;
  // -mm: "slot" "class" "vendor" "device" ...
  const std::string out = Output("lspci -F " + dump.string() + " -mm");
  fs::remove_all(dump.parent_path());
  std::vector<std::string> fields;
  // Here at stands on an opening quote and end on its closing one, and the next search starts past
  // the closing one, so the blanks between fields are not taken for fields. The slot is unquoted
  // and is skipped, which leaves class, vendor and device as fields 0, 1 and 2.
  for (std::size_t at = out.find('"'); at != std::string::npos;) {
    const auto end = out.find('"', at + 1);
    if (end == std::string::npos) break;
    fields.push_back(out.substr(at + 1, end - at - 1));
    at = out.find('"', end + 1);
  }
  if (fields.size() < 3) return {};
  return {fields[1], fields[2]};
}

TEST(GraphicsNames, AsLspciNamesTheFixturesFunctions) {
  if (Shell("command -v lspci >/dev/null").status != 0) GTEST_SKIP() << "no lspci";
  const struct {
    const char* tree;
    lx::PciId id;
    uint32_t type;
  } functions[] = {
      {"graphics-hybrid-laptop-intel-and-nvidia", {0x8086, 0x1916}, 0x030000},
      {"graphics-hybrid-laptop-intel-and-nvidia", {0x10de, 0x1c8d}, 0x030200},
      {"graphics-virtio-gpu", {0x1af4, 0x1050}, 0x030000},
      {"graphics-amd-desktop-telling-its-memory", {0x1002, 0x73bf}, 0x030000},
  };
  std::vector<lx::PciId> ids;
  for (const auto& f : functions) ids.push_back(f.id);
  // The ids are looked up in one call, and the answers are matched to them by index below, so
  // there must be one for each id, found or not.
  const auto fromHwdb = lx::HwdbPciNames(ids);
  ASSERT_EQ(fromHwdb.size(), ids.size());
  // Decides which result is right further down: lspci's names where a database is installed, empty
  // ones where it is not.
  const bool hwdb = fs::exists("/etc/udev/hwdb.bin") || fs::exists("/usr/lib/udev/hwdb.bin");
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(functions[i].tree);
    const LspciNames expected = LspciNamesOf(functions[i].id, functions[i].type);
    // Empty names here would mean lspci gave nothing to compare with, and the checks below could
    // then agree on nothing.
    ASSERT_FALSE(expected.vendor.empty() || expected.device.empty()) << "lspci knows them";
    const lx::PciNames file = lx::LibpciNames(functions[i].id);
    EXPECT_EQ(file.vendor, expected.vendor);
    EXPECT_EQ(file.device, expected.device);
    // The database udev builds from the same list.
    if (hwdb) {
      EXPECT_EQ(fromHwdb[i].vendor, expected.vendor);
      EXPECT_EQ(fromHwdb[i].device, expected.device);
    } else {
      EXPECT_EQ(fromHwdb[i].vendor, "") << "no database, no names";
    }
    // [Screen]'s one name is the two together.
    EXPECT_EQ(lx::PciDeviceName(functions[i].id), expected.vendor + " " + expected.device);
  }
  // An id no list has is no name, not a number.
  const lx::PciNames unknown = lx::LibpciNames({0x8086, 0xfffe});
  EXPECT_EQ(unknown.vendor, "Intel Corporation");
  EXPECT_EQ(unknown.device, "");
}

// The display functions lspci lists on this machine, with their drivers and
// names, are the adapters on PCI.
TEST(GraphicsAdapters, AsLspciShowsThisMachine) {
  if (Shell("command -v lspci >/dev/null").status != 0) GTEST_SKIP() << "no lspci";
  // "0000:00:02.0 0300: 8086:1916 (rev 07)"
  std::map<std::string, std::string> listed;  // address: vendor:device
  // With -D the domain is printed too, so that the addresses have the form of the adapters' ids.
  // With -n the class comes as a number.
  std::istringstream lines(Shell("lspci -D -n").out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address;
    std::string type;
    std::string ids;
    fields >> address >> type >> ids;
    // The type is read with its colon, as "0300:" or "0302:", so the prefix takes the whole
    // display class, 3D controllers included.
    if (type.starts_with("03")) listed[address] = ids;
  }
  // An empty root reads the machine's own tree, where the other tests put a fixture's folder.
  const auto adapters = lx::GraphicsAdapters("");
  // Points into adapters, which therefore has to stay unchanged for as long as this map is used.
  std::map<std::string, const lx::AdapterRecord*> onPci;
  for (const lx::AdapterRecord& a : adapters)
    if (!a.id.starts_with("/dev/")) onPci[a.id] = &a;
  for (const auto& [address, ids] : listed) {
    SCOPED_TRACE(address);
    // Must come before at(), which would throw for an address that is not there.
    ASSERT_TRUE(onPci.contains(address)) << "lspci lists it";
    const lx::AdapterRecord& a = *onPci.at(address);
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", a.pci->vendor, a.pci->device);
    EXPECT_EQ(text, ids);
    // If lspci shows no driver in use, sed prints nothing, and the adapter's driver is then
    // expected to be empty as well.
    const std::string driver =
        Output("lspci -D -k -s " + address + " | sed -n 's/^\\s*Kernel driver in use: //p'");
    // Only a card below its function (virtio-gpu) names another.
    const bool below = fs::exists("/sys/bus/pci/devices/" + address + "/virtio0");
    if (!below) {
      EXPECT_EQ(a.driver, driver);
    }
  }
  for (const auto& [address, a] : onPci)
    EXPECT_TRUE(listed.contains(address) || fs::exists("/sys/bus/pci/devices/" + address + "/drm"))
        << address << ": neither of display class nor a DRM card's";
  // And the section's names as lspci gives them.
  unsetenv("DISPLAY");
  // With neither variable set there is no display server for ReadGraphics to ask, so the adapters
  // are compared without depending on the desktop the test runs in.
  unsetenv("WAYLAND_DISPLAY");
  LinuxPlatform os;
  const GraphicsFacts facts = os.ReadGraphics();
  ASSERT_EQ(facts.adapters.size(), adapters.size());
  for (const GraphicsAdapterFacts& shown : facts.adapters) {
    // Cards off PCI and cards outside the display class are not in the lspci list, so there is no
    // name to hold them against.
    if (!listed.contains(shown.id)) continue;
    // Cut at the quotes, the line has the vendor as field 4 and the device as field 6. The tool
    // joins the two with the same quote character, which is why the expected text below has a
    // quote between vendor and model.
    const std::string names = Output("lspci -D -mm -s " + shown.id + " | cut -d'\"' -f4,6");
    EXPECT_EQ(shown.vendor + "\"" + shown.model, names) << shown.id;
  }
}

// ---- the session ----

TEST(SessionNames, DesktopSessionTypeAndCompositorFromTheEnvironment) {
  // The current desktop goes before the session's name, which counts only when the first is empty.
  // Of a path the last part is taken.
  const struct {
    const char* current;
    const char* session;
    const char* desktop;
  } desktops[] = {
      {"GNOME", "gnome", "GNOME"},
      {"ubuntu:GNOME", "ubuntu", "ubuntu"},  // the first of the list
      {"", "xfce", "xfce"},
      {"", "/usr/share/xsessions/plasma", "plasma"},  // a path, as old display managers give
      {"", "", ""},
  };
  for (const auto& d : desktops)
    EXPECT_EQ(lx::DesktopOf(d.current, d.session), d.desktop) << d.current << " " << d.session;

  const struct {
    // The environment's own word. A known one wins over what answered: "tty" stays TTY although
    // both servers did.
    const char* told;
    // Whether a compositor and an X server answered. They decide when the word is empty or
    // "unspecified", the compositor first: with both there the type is Wayland, as an X server may
    // run under a compositor.
    bool compositor;
    bool x;
    const char* type;
  } types[] = {
      {"x11", false, false, "X11"}, {"wayland", false, true, "Wayland"},
      {"tty", true, true, "TTY"},   {"unspecified", false, true, "X11"},
      {"", true, true, "Wayland"},  {"", false, false, ""},
  };
  for (const auto& t : types)
    EXPECT_EQ(lx::SessionTypeOf(t.told, t.compositor, t.x), t.type) << t.told;

  // GNOME further down the list is not enough by itself: after ubuntu it gives GNOME Shell, after
  // Budgie it gives nothing. A desktop without a known compositor gives an empty name and not a
  // guess.
  const struct {
    const char* current;
    const char* compositor;
  } compositors[] = {
      {"GNOME", "GNOME Shell"},
      {"ubuntu:GNOME", "GNOME Shell"},
      {"KDE", "KWin"},
      {"sway", "sway"},
      {"labwc:wlroots", "labwc"},
      {"Budgie:GNOME", ""},  // run by a compositor of its choice, not GNOME's
      {"XFCE", ""},
      {"", ""},
  };
  for (const auto& c : compositors)
    EXPECT_EQ(lx::CompositorOfDesktop(c.current), c.compositor) << c.current;
}

TEST(XResources, TheScaleOfXftDpi) {
  // The scale is the DPI against 96 in percent: 120 gives 125, 144 gives 150 and 192 gives 200. A
  // longer key, a wildcard, an empty value and a word in place of a number each leave the scale
  // empty, not at 100.
  const struct {
    const char* resources;
    std::optional<uint32_t> scale;
  } cases[] = {
      {"Xft.dpi:\t96\n", 100},
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 150},
      {"  Xft.dpi : 120", 125},  // blanks around the colon, no last newline
      {"Xft.dpi:\t96.0\n", 100},
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", 200},  // the last one stands
      {"Xft.dpix:\t96\n*dpi:\t192\nXft.dpi:\n", std::nullopt},
      {"Xft.dpi:\tlarge\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(posix::XftScalePercent(c.resources), c.scale) << c.resources;
}

TEST(DisplayWire, TheDetailsCrossFromTheHelperAsTheyWere) {
  posix::DisplayFacts facts;
  facts.mode = posix::ScreenMode{1920, 1080, 24};
  facts.xAnswered = true;
  // The length is given because the name holds a NUL, where a plain literal would end. Seven
  // counts "KWin:", the NUL and the x. The colon and the NUL check that the name's own characters
  // are not taken for the end of a field.
  facts.windowManager = std::string("KWin:\0x", 7);
  // A rate with no short decimal form. It is compared for equality below, so encoding it with a
  // few digits would fail.
  facts.outputs.push_back({"HDMI-1", 1920, 1080, 59.940059940059939, 125});
  // Blanks, a colon and digits in the name could pass for the next fields, and the missing rate
  // and scale must come back as missing and not as 0.
  facts.outputs.push_back({"eDP 1: a name with 12:34", 0, 0, std::nullopt, std::nullopt});
  const std::string wire = lx::EncodeDisplay(facts);
  const auto back = lx::DecodeDisplay(wire);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->xAnswered);
  // Left unset above, so it has to come back as false while xAnswered beside it comes back as
  // true.
  EXPECT_FALSE(back->compositorAnswered);
  EXPECT_EQ(back->windowManager, facts.windowManager);
  ASSERT_EQ(back->outputs.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back->outputs[i].name, facts.outputs[i].name);
    EXPECT_EQ(back->outputs[i].width, facts.outputs[i].width);
    EXPECT_EQ(back->outputs[i].height, facts.outputs[i].height);
    EXPECT_EQ(back->outputs[i].refreshHertz, facts.outputs[i].refreshHertz) << "to the last bit";
    EXPECT_EQ(back->outputs[i].scalePercent, facts.outputs[i].scalePercent);
  }
  // A shortened wire must give no facts rather than those that arrived before the break.
  EXPECT_FALSE(lx::DecodeDisplay(wire.substr(0, wire.size() - 3))) << "a wire broken off";
}

// ---- under an X server of the test's own ----

class GraphicsOnX : public ::testing::Test {
protected:
  // One server serves the whole suite, so what a test changes on it stays for the next one. Each
  // test that sets a mode, a resource or a window manager has to undo it.
  static void SetUpTestSuite() {
    dir_ = new fs::path(testing::TempFolder("graphics-x"));
    // Two screens; every client's connection logged, for the once-a-run test.
    Shell(std::string("sh '" VEYRANT_XVFB_SCRIPT "' start ") + Quoted(dir_->string()) +
          " 1152x864x24,800x600x24 -audit 4 >&2");
    // Stays empty when the script left no display name, which SetUp turns into a failure of each
    // test.
    display_ = new std::string(FirstLine(ReadFile(*dir_ / "display")));
  }
  static void TearDownTestSuite() {
    // The server is stopped before its folder goes, since the script finds it through that folder.
    Shell(std::string("sh '" VEYRANT_XVFB_SCRIPT "' stop ") + Quoted(dir_->string()));
    fs::remove_all(*dir_);
    delete dir_;
    delete display_;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests below can rely on a
    // display name.
    ASSERT_FALSE(display_->empty()) << "the server did not start";
    // Set anew before each test because some of them point DISPLAY at the second screen. The other
    // variables are cleared so that the session type comes from the server that answers.
    setenv("DISPLAY", display_->c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_SESSION_TYPE");
    unsetenv("XDG_CURRENT_DESKTOP");
  }
  // A prefix for one shell command. It holds for that command alone, so it has to be repeated
  // after each && and put right before the client in a pipe. The blank at the end separates it
  // from the command.
  static std::string X() { return "DISPLAY=" + *display_ + " "; }

  static fs::path* dir_;
  static std::string* display_;
};
fs::path* GraphicsOnX::dir_ = nullptr;
std::string* GraphicsOnX::display_ = nullptr;

// xrandr's connected outputs of the screen, as "name WxH rate" with the rate
// as it prints it.
std::vector<std::string> XrandrOutputs(const std::string& x, int screen) {
  // With --current xrandr reports what the server already knows and does not probe the hardware
  // again.
  const std::string out = Shell(x + "xrandr --current --screen " + std::to_string(screen)).out;
  std::vector<std::string> outputs;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    std::string state;
    std::string geometry;
    words >> name >> state >> geometry;
    // Compared as a whole word, so "disconnected" does not match. The "Screen 0:" header has "0:"
    // here and is passed over too.
    if (state == "connected") {
      // The primary output has this word between its state and its geometry, so the geometry is
      // one word further on.
      if (geometry == "primary") words >> geometry;
      // "1024x768+0+0" is cut at the first plus to "1024x768", leaving out the position.
      outputs.push_back(name + " " + geometry.substr(0, geometry.find('+')));
    } else if (!outputs.empty() && line.starts_with(" ")) {
      // "   1920x1080     60.00*+  59.94": the current one has the star.
      std::istringstream rates(line);
      std::string rate;
      rates >> rate;  // the mode's name
      // Of "60.00*+" the part before the star is added, so the entry ends as "screen 1024x768
      // 60.00". Rates without a star are modes not in use.
      while (rates >> rate)
        if (rate.find('*') != std::string::npos)
          outputs.back() += " " + rate.substr(0, rate.find('*'));
    }
  }
  return outputs;
}

// Two decimals, as xrandr prints them, so that the texts can be compared directly. A missing rate
// becomes "none", which keeps it apart from a rate of 0.
std::string Shown(const DisplayOutputFacts& o) {
  char rate[32] = "none";
  if (o.refreshHertz) std::snprintf(rate, sizeof rate, "%.2f", *o.refreshHertz);
  return o.name + " " + std::to_string(o.width) + "x" + std::to_string(o.height) + " " + rate;
}

TEST_F(GraphicsOnX, OutputsAsXrandrShowsThem) {
  // A mode of a known dot clock on the first screen: 65 MHz over 1344 x 806
  // is 60.004 Hz. The frame buffer's own mode tells no clock.
  ASSERT_EQ(Shell(X() +
                  "xrandr --newmode veyrant-1024 65.00 1024 1048 1184 1344 768 771 777 806 "
                  "-hsync -vsync && " +
                  X() + "xrandr --addmode screen veyrant-1024 && " + X() +
                  "xrandr --output screen --mode veyrant-1024")
                .status,
            0);
  for (const int screen : {0, 1}) {
    SCOPED_TRACE(screen);
    // The number after the dot selects the screen for ReadGraphics. X() keeps the plain display
    // name, and xrandr gets the screen through its own option.
    setenv("DISPLAY", (*display_ + "." + std::to_string(screen)).c_str(), 1);
    LinuxPlatform os;
    const GraphicsFacts facts = os.ReadGraphics();
    EXPECT_EQ(facts.displayServer, "X11");
    std::vector<std::string> shown;
    for (const DisplayOutputFacts& o : facts.outputs) shown.push_back(Shown(o));
    std::vector<std::string> listed = XrandrOutputs(X(), screen);
    // xrandr prints 0.00 for a mode without a clock, which is none.
    for (std::string& l : listed)
      if (l.ends_with(" 0.00")) l.replace(l.size() - 4, 4, "none");
    EXPECT_EQ(shown, listed);
    // Checked against fixed text as well, so that the two sides cannot agree by both being empty.
    EXPECT_EQ(shown, std::vector<std::string>{screen == 0 ? "screen 1024x768 60.00"
                                                          : "screen 800x600 none"});
    for (const DisplayOutputFacts& o : facts.outputs) EXPECT_FALSE(o.scalePercent) << "no Xft.dpi";
  }
  // Puts the first mode back, as the server is shared: the report test further down expects 1152 x
  // 864.
  Shell(X() + "xrandr --output screen --mode 1152x864");
}

TEST_F(GraphicsOnX, TheScaleOfTheResourceDatabase) {
  ASSERT_EQ(Shell("echo 'Xft.dpi: 120' | " + X() + "xrdb -merge").status, 0);
  // Makes sure the resource is really in the database, so that a wrong scale below is the reader's
  // doing.
  ASSERT_EQ(Output(X() + "xrdb -query | sed -n 's/^Xft.dpi:\\s*//p'"), "120");
  LinuxPlatform os;
  const GraphicsFacts scaled = os.ReadGraphics();
  // Removed before the checks, because a failing ASSERT would leave the test and the resource
  // would then stay for the tests that expect no scale.
  Shell(X() + "xrdb -remove");
  ASSERT_FALSE(scaled.outputs.empty());
  for (const DisplayOutputFacts& o : scaled.outputs) EXPECT_EQ(o.scalePercent, 125u) << o.name;
  // Without it, the same for every screen: the database is the first's.
  setenv("DISPLAY", (*display_ + ".1").c_str(), 1);
  ASSERT_EQ(Shell("echo 'Xft.dpi: 192' | " + X() + "xrdb -merge").status, 0);
  const GraphicsFacts second = os.ReadGraphics();
  Shell(X() + "xrdb -remove");
  ASSERT_FALSE(second.outputs.empty());
  EXPECT_EQ(second.outputs.front().scalePercent, 200u);
}

TEST_F(GraphicsOnX, TheWindowManagerAsItNamesItself) {
  if (Shell("command -v openbox >/dev/null").status != 0) GTEST_SKIP() << "no openbox";
  // Gives the id of the window the root names as the manager's, or nothing while the property is
  // not set.
  const std::string checkWindow =
      X() + "xprop -root _NET_SUPPORTING_WM_CHECK | sed -n 's/.*window id # //p'";
  const pid_t manager = fork();
  ASSERT_NE(manager, -1);
  // The child becomes openbox. If that fails it leaves through _exit, as returning would run the
  // rest of the tests a second time in the copied process. The parent then finds no check window
  // and reports that openbox did not start.
  if (manager == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string window;
  // The condition also stores the id, so after a success window holds the one that was found.
  const bool managed = testing::WaitUntil([&] { return !(window = Output(checkWindow)).empty(); });
  const std::string told =
      Output(X() + "xprop -id " + window + " _NET_WM_NAME | sed -n 's/.* = \"\\(.*\\)\"$/\\1/p'");
  // The answers are collected first and checked after the manager is killed. A failing ASSERT in
  // between would leave openbox running on the shared server.
  SessionFacts x11;
  SessionFacts wayland;
  SessionFacts tty;
  if (managed) {
    LinuxPlatform os;
    x11 = os.ReadSession();
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    setenv("XDG_CURRENT_DESKTOP", "sway", 1);
    wayland = os.ReadSession();
    setenv("XDG_SESSION_TYPE", "tty", 1);
    tty = os.ReadSession();
    unsetenv("XDG_SESSION_TYPE");
    unsetenv("XDG_CURRENT_DESKTOP");
  }
  // Killed, it cannot take its word back from the root; the server
  // destroys its windows.
  kill(manager, SIGKILL);
  // Reaps the child. The server drops the client's windows in its own time, which is why their end
  // is waited for below.
  waitpid(manager, nullptr, 0);
  ASSERT_TRUE(managed) << "openbox did not start";
  EXPECT_EQ(told, "Openbox");
  EXPECT_EQ(x11.windowManager, told);
  EXPECT_EQ(x11.sessionType, "X11") << "what answered";
  EXPECT_EQ(x11.desktop, "");
  // Xwayland's manager is not the compositor; a terminal has none.
  EXPECT_EQ(wayland.windowManager, "sway");
  EXPECT_EQ(wayland.sessionType, "Wayland");
  EXPECT_EQ(tty.windowManager, "");
  EXPECT_EQ(tty.sessionType, "TTY");
  // The manager gone, its check window is gone, the root's word for it not.
  ASSERT_TRUE(testing::WaitUntil(
      [&] { return Shell(X() + "xprop -id " + window + " >/dev/null 2>&1").status != 0; }));
  // Shows that the stale state is really there: the root still names the window that is gone. A
  // reader that trusted the property without looking at the window would go wrong here.
  ASSERT_EQ(Output(checkWindow), window);
  LinuxPlatform os;
  EXPECT_EQ(os.ReadSession().windowManager, "") << "no manager left to name";
}

// The X display's line in the audit log for a client of the test's own,
// once it is there.
std::string MarkAudit(const std::string& display, const fs::path& log) {
  // The shell prints its process id and then turns into xdpyinfo by exec, which keeps the id. So
  // the printed number is that of the client the server logs.
  const std::string pid =
      Output("DISPLAY='" + display + "' sh -c 'echo $$; exec xdpyinfo >/dev/null 2>&1'");
  // The blank and bracket after the number end it, so that 123 is not found in the entry of 1234.
  std::string mark = "pid=" + pid + " )";
  // No id, or no entry in time, gives an empty mark, which the caller has to check before
  // searching for it.
  if (pid.empty() ||
      !testing::WaitUntil([&] { return ReadFile(log).find(mark) != std::string::npos; }))
    return {};
  return mark;
}

TEST_F(GraphicsOnX, TheDetailsAskTheScreensOneConnection) {
  const fs::path log = *dir_ / "xvfb.log";
  auto run = [&](const std::vector<std::string>& argv) {
    return testing::RunProgram(argv, [&] {
      setenv("DISPLAY", display_->c_str(), 1);
      unsetenv("CUPS_SERVER");
    });
  };
  const std::string before = MarkAudit(*display_, log);
  const testing::Outcome details = run({VEYRANT_EXE, "--report", "--details"});
  const std::string after = MarkAudit(*display_, log);
  // Run after the second mark, so that its own connection falls outside the counted part of the
  // log.
  const testing::Outcome plain = run({VEYRANT_EXE, "--report"});
  ASSERT_TRUE(details.finished && plain.finished);
  ASSERT_FALSE(before.empty() || after.empty());
  const std::string logged = ReadFile(log);
  const auto from = logged.find(before);
  // From the second mark back to the end of the line before it, so the marking client is not
  // counted. The first mark's client is left out too, as the search begins at its process id,
  // behind the words searched for.
  const auto to = logged.rfind('\n', logged.find(after));  // the line of the mark's own client
  ASSERT_LT(from, to);
  std::size_t connections = 0;
  // When nothing more is found, at is npos, the largest value, and the same comparison ends the
  // loop.
  for (auto at = logged.find("connected from", from); at < to;
       at = logged.find("connected from", at + 1))
    ++connections;
  EXPECT_EQ(connections, 1u) << logged.substr(from, to - from);
  // Asking for the details must leave this section exactly as the plain report has it.
  EXPECT_EQ(testing::Section(details.out, "[Screen]"), testing::Section(plain.out, "[Screen]"));
  const std::string graphics = testing::Section(details.out, "[Graphics]");
  EXPECT_NE(graphics.find("Output screen:\r\n\tResolution = 1152 x 864\r\n"), std::string::npos)
      << graphics;
  EXPECT_NE(graphics.find("Display Server = X11\r\n"), std::string::npos) << graphics;
}

// ---- without a display ----

TEST(GraphicsWithoutDisplay, NoServerAndTheSessionsOwnWord) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("XDG_SESSION_TYPE", "tty", 1);
  setenv("XDG_CURRENT_DESKTOP", "", 1);
  // Cleared because it is the fallback for an empty current desktop, and the desktop is expected
  // to be empty below.
  unsetenv("DESKTOP_SESSION");
  LinuxPlatform os;
  const GraphicsFacts graphics = os.ReadGraphics();
  const SessionFacts session = os.ReadSession();
  // The environment belongs to the process, so it is put back before later tests that run in it.
  unsetenv("XDG_SESSION_TYPE");
  unsetenv("XDG_CURRENT_DESKTOP");
  EXPECT_EQ(graphics.displayServer, "None");
  EXPECT_TRUE(graphics.outputs.empty());
  EXPECT_EQ(session.sessionType, "TTY");
  EXPECT_EQ(session.desktop, "");
  EXPECT_EQ(session.windowManager, "");
  EXPECT_EQ(session.edition, "") << "Windows only";
  EXPECT_EQ(session.shell, "") << "Windows only";
}

// A compositor that never answers: no server answered and no output is
// known; the adapters and the session's own words still are.
TEST(GraphicsWithoutDisplay, ACompositorThatNeverAnswers) {
  const fs::path dir = testing::TempFolder("silent-compositor-details");
  const std::string socketPath = (dir / "wayland-silent").string();
  const testing::Outcome run = testing::RunProgram(
      {VEYRANT_EXE, "--report", "--details", "--section", "graphics,session"}, [&] {
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        testing::Check(listener, "socket");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The one byte more copies the closing NUL along with the path.
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        testing::Check(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                       "bind");
        // Nobody calls accept. The kernel completes connections up to the backlog by itself, so
        // the program connects and can send but gets no reply.
        testing::Check(listen(listener, 16), "listen");
        // A Wayland client looks for the socket named by WAYLAND_DISPLAY in this folder, so the
        // two together must give the path bound above.
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("WAYLAND_DISPLAY", "wayland-silent", 1);
        setenv("XDG_SESSION_TYPE", "wayland", 1);
        setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
        unsetenv("DISPLAY");
      });
  fs::remove_all(dir);
  // The program has to come to its end by itself although the compositor stays silent.
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string graphics = testing::Section(run.out, "[Graphics]");
  // Two forms are right: the line follows the adapters where the machine has some, and stands
  // alone where it has none.
  EXPECT_TRUE(graphics.ends_with("\r\nDisplay Server = None\r\n") ||
              graphics == "Display Server = None\r\n")
      << graphics;
  EXPECT_EQ(graphics.find("Output "), std::string::npos) << graphics;
  // Each of these comes from the variables set above: KWin follows from KDE, without an answer
  // from the compositor.
  EXPECT_EQ(testing::Section(run.out, "[Session]"),
            "Desktop = KDE\r\nWindow Manager = KWin\r\nSession Type = Wayland\r\n");
}

// ---- under the compositors ctest starts ----

class CompositorDetails : public ::testing::Test {
protected:
  void SetUp() override {
    const char* services = std::getenv("VEYRANT_TEST_WAYLAND");
    if (services == nullptr) GTEST_SKIP() << "run through ctest, which starts the compositors";
    // A folder with one subfolder for each compositor, which is its runtime folder and has the
    // socket's name in a file called display.
    services_ = services;
    // Without DISPLAY no X server can answer in the compositor's place, and without a told session
    // type the type has to follow from what answered.
    unsetenv("DISPLAY");
    unsetenv("XDG_SESSION_TYPE");
  }
  // What weston-info tells of the compositor's one output: name, mode,
  // refresh and scale.
  std::string Listed(const std::string& name) {
    const std::string runtime = services_ + "/" + name;
    const std::string socket = FirstLine(ReadFile(runtime + "/display"));
    // Also points this process at the compositor, not just the tool. So Listed has to be called
    // before LinuxPlatform reads anything.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    // From "width: 1280 px, height: 800 px, refresh: 60.000 Hz" the fields 2, 5 and 8 are kept
    // until a flags line marks that mode as current, so other modes are dropped. The name is taken
    // only at the start of a line, not from the middle of one. A scale of 2 is printed as 200.
    return Output("env -u DISPLAY XDG_RUNTIME_DIR=" + Quoted(runtime) +
                  " WAYLAND_DISPLAY=" + Quoted(socket) +
                  " weston-info 2>/dev/null | tr -d \"'\" | awk '"
                  "/^[ \\t]*name: / {n = $2} "
                  "/scale: / {s = $NF} "
                  "/width: .* px, height: .* px/ {w = $2; h = $5; r = $8} "
                  "/flags:.*current/ {m = w \"x\" h \" \" r} "
                  "END {print n \" \" m \" \" s * 100}'");
  }
  std::string services_;
};

TEST_F(CompositorDetails, OutputsAsWestonInfoListsThem) {
  // The turned output has width and height exchanged, 2048x1536 shown as 1536x2048. Its scale of
  // 200 does not halve them: the size stays in pixels of the mode.
  const struct {
    const char* compositor;
    const char* listed;  // the mode as the panel takes it
    const char* shown;   // and as it stands on the desk
  } cases[] = {
      {"weston", "headless 1280x800 60.000 100", "headless 1280x800 60.00 100"},
      {"weston-turned", "headless 2048x1536 60.000 200", "headless 1536x2048 60.00 200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.compositor);
    ASSERT_EQ(Listed(c.compositor), c.listed);
    LinuxPlatform os;
    const GraphicsFacts facts = os.ReadGraphics();
    EXPECT_EQ(facts.displayServer, "Wayland");
    ASSERT_EQ(facts.outputs.size(), 1u);
    const DisplayOutputFacts& o = facts.outputs.front();
    // A missing scale becomes 0, which matches neither case and so fails as a plain text
    // difference.
    EXPECT_EQ(Shown(o) + " " + std::to_string(o.scalePercent.value_or(0)), c.shown);
    const SessionFacts session = os.ReadSession();
    EXPECT_EQ(session.sessionType, "Wayland") << "what answered";
  }
}

}  // namespace
}  // namespace veyrant
