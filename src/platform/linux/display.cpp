// [Screen]: the display adapter's PCI name through libpci, the current mode
// of the default screen through Xlib and XRandR. Both libraries are opened
// only when asked, so a report without a display loads neither.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <arpa/inet.h>
#include <pci/pci.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/linux/dynamic_library.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/readers.h"
#include "platform/linux/win32_values.h"
#include "platform/win32_values.h"

namespace veyrant {

namespace lx {

namespace {

namespace fs = std::filesystem;

// Answers two Win32-style display queries on Linux. EnumDisplayDevicesA looks for a graphics card
// in sysfs and has libpci name it; if that gives no name, it takes one from the X server's first
// XRandR provider. EnumDisplaySettingsA reads size and depth over an X connection. PciLibrary and
// XLibrary each fill a table of function pointers once per process, and callers must check its ok
// or randr flag before calling through it. XConnection owns the display for one query and swaps
// the process-wide X error handler while it lives.
struct Pci {
  // decltype only takes the type from the header, so the pointer matches the real signature
  // without the program linking against the library.
  decltype(&pci_alloc) alloc = nullptr;
  decltype(&pci_lookup_name) lookupName = nullptr;
  decltype(&pci_cleanup) cleanup = nullptr;
  bool ok = false;
};

const Pci& PciLibrary() {
  // The static runs its initializer once, so a failed load is remembered too and not tried again.
  // The pointers are used after lib has gone out of scope, so they rely on DynamicLibrary leaving
  // the library loaded.
  static const Pci pci = [] {
    const DynamicLibrary lib("libpci.so.3");
    Pci api;
    api.ok = lib.Bind("pci_alloc", api.alloc) && lib.Bind("pci_lookup_name", api.lookupName) &&
             lib.Bind("pci_cleanup", api.cleanup);
    return api;
  }();
  return pci;
}

// libpci reports through these; a name lookup needs no access method, so
// its "error" (only out of memory there) is the one that cannot go on.
__attribute__((noreturn)) void PciError(char* /*format*/, ...) { std::abort(); }
// Variadic because libpci's callback type is; the messages are dropped so that they do not reach
// the program's output.
void PciQuiet(char* /*format*/, ...) {}

struct X {
  decltype(&XOpenDisplay) openDisplay = nullptr;
  decltype(&XCloseDisplay) closeDisplay = nullptr;
  decltype(&XDefaultScreen) defaultScreen = nullptr;
  decltype(&XDefaultDepth) defaultDepth = nullptr;
  decltype(&XDisplayWidth) displayWidth = nullptr;
  decltype(&XDisplayHeight) displayHeight = nullptr;
  decltype(&XRootWindow) rootWindow = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;
  // True only when all the Xlib pointers above are bound; randr below says the same for the XRandR
  // group. They are separate because the screen size can be read without XRandR.
  bool ok = false;
  // XRandR, when the library is there.
  decltype(&XRRQueryExtension) queryExtension = nullptr;
  decltype(&XRRQueryVersion) queryVersion = nullptr;
  decltype(&XRRGetScreenResourcesCurrent) screenResources = nullptr;
  decltype(&XRRFreeScreenResources) freeScreenResources = nullptr;
  decltype(&XRRGetOutputPrimary) outputPrimary = nullptr;
  decltype(&XRRGetOutputInfo) outputInfo = nullptr;
  decltype(&XRRFreeOutputInfo) freeOutputInfo = nullptr;
  decltype(&XRRGetCrtcInfo) crtcInfo = nullptr;
  decltype(&XRRFreeCrtcInfo) freeCrtcInfo = nullptr;
  decltype(&XRRGetProviderResources) providerResources = nullptr;
  decltype(&XRRFreeProviderResources) freeProviderResources = nullptr;
  decltype(&XRRGetProviderInfo) providerInfo = nullptr;
  decltype(&XRRFreeProviderInfo) freeProviderInfo = nullptr;
  bool randr = false;
};

const X& XLibrary() {
  static const X x = [] {
    X api;
    const DynamicLibrary xlib("libX11.so.6");
    api.ok = xlib.Bind("XOpenDisplay", api.openDisplay) &&
             xlib.Bind("XCloseDisplay", api.closeDisplay) &&
             xlib.Bind("XDefaultScreen", api.defaultScreen) &&
             xlib.Bind("XDefaultDepth", api.defaultDepth) &&
             xlib.Bind("XDisplayWidth", api.displayWidth) &&
             xlib.Bind("XDisplayHeight", api.displayHeight) &&
             xlib.Bind("XRootWindow", api.rootWindow) &&
             xlib.Bind("XSetErrorHandler", api.setErrorHandler);
    // XRandR calls need an open Xlib display, so without Xlib the second library is not tried and
    // randr stays false.
    if (!api.ok) return api;
    const DynamicLibrary xrandr("libXrandr.so.2");
    api.randr = xrandr.Bind("XRRQueryExtension", api.queryExtension) &&
                xrandr.Bind("XRRQueryVersion", api.queryVersion) &&
                xrandr.Bind("XRRGetScreenResourcesCurrent", api.screenResources) &&
                xrandr.Bind("XRRFreeScreenResources", api.freeScreenResources) &&
                xrandr.Bind("XRRGetOutputPrimary", api.outputPrimary) &&
                xrandr.Bind("XRRGetOutputInfo", api.outputInfo) &&
                xrandr.Bind("XRRFreeOutputInfo", api.freeOutputInfo) &&
                xrandr.Bind("XRRGetCrtcInfo", api.crtcInfo) &&
                xrandr.Bind("XRRFreeCrtcInfo", api.freeCrtcInfo) &&
                xrandr.Bind("XRRGetProviderResources", api.providerResources) &&
                xrandr.Bind("XRRFreeProviderResources", api.freeProviderResources) &&
                xrandr.Bind("XRRGetProviderInfo", api.providerInfo) &&
                xrandr.Bind("XRRFreeProviderInfo", api.freeProviderInfo);
    return api;
  }();
  return x;
}

// An X error must not end the program (Xlib's own handler exits).
int IgnoreXError(Display* /*display*/, XErrorEvent* /*event*/) { return 0; }

// One connection to the default display for one call.
class XConnection {
public:
  // Leaves get() null when DISPLAY is unset, empty or refused by DisplayIsLocal, when Xlib is
  // missing, or when the server does not answer. Callers must test get() before using the
  // connection.
  XConnection() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0' || !DisplayIsLocal(name)) return;
    const X& x = XLibrary();
    if (!x.ok) return;
    // Kept apart from display_ because opening can fail after the handler was replaced, and the
    // destructor must put the old one back even then.
    handling_ = true;
    previous_ = x.setErrorHandler(IgnoreXError);
    display_ = x.openDisplay(nullptr);
  }
  // A copy would close the same display twice and restore the handler twice.
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  ~XConnection() {
    if (!handling_) return;
    const X& x = XLibrary();
    // Closing comes before the handler is restored, because XCloseDisplay can still deliver
    // pending errors, which must reach IgnoreXError.
    if (display_ != nullptr) x.closeDisplay(display_);
    x.setErrorHandler(previous_);
  }
  Display* get() const { return display_; }
  // XRandR 1.4 and up know providers; 1.3 the current screen resources.
  bool HasRandr(int minor) const {
    // Needs an open display. The minor number counts only within major version 1: for HasRandr(3),
    // a server at 1.2 fails while 1.5 and 2.0 pass.
    const X& x = XLibrary();
    int event = 0;
    int error = 0;
    int major = 0;
    int have = 0;
    return x.randr && x.queryExtension(display_, &event, &error) &&
           x.queryVersion(display_, &major, &have) && (major > 1 || have >= minor);
  }

private:
  Display* display_ = nullptr;
  XErrorHandler previous_ = nullptr;
  bool handling_ = false;
};

struct Mode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;
};

// The mode of the primary output (else the first one lit), or the whole
// screen when XRandR cannot tell.
Mode CurrentMode(const XConnection& connection) {
  const X& x = XLibrary();
  Display* display = connection.get();
  const int screen = x.defaultScreen(display);
  // Start with the whole screen, which spans all monitors: two 1920x1080 outputs side by side give
  // 3840x1080 here. A CRTC found below replaces width and height, but the depth always comes from
  // the screen.
  Mode mode{static_cast<uint32_t>(x.displayWidth(display, screen)),
            static_cast<uint32_t>(x.displayHeight(display, screen)),
            static_cast<uint32_t>(x.defaultDepth(display, screen))};
  if (!connection.HasRandr(3)) return mode;
  const Window root = x.rootWindow(display, screen);
  XRRScreenResources* resources = x.screenResources(display, root);
  if (resources == nullptr) return mode;
  const RROutput primary = x.outputPrimary(display, root);
  RRCrtc chosen = 0;
  // The first pass looks at the primary output alone, the second at every output in list order. If
  // no primary is set, the first pass matches nothing and the second decides.
  for (int pass = 0; pass < 2 && chosen == 0; ++pass) {
    for (int i = 0; i < resources->noutput && chosen == 0; ++i) {
      if (pass == 0 && resources->outputs[i] != primary) continue;
      XRROutputInfo* output = x.outputInfo(display, resources, resources->outputs[i]);
      if (output == nullptr) continue;
      // A connected output without a CRTC is switched off and shows no mode. The id is copied out
      // because the output record is freed on the next line.
      if (output->connection == RR_Connected && output->crtc != 0) chosen = output->crtc;
      x.freeOutputInfo(output);
    }
  }
  if (chosen != 0) {
    if (XRRCrtcInfo* crtc = x.crtcInfo(display, resources, chosen)) {
      // A CRTC with a zero size keeps the whole-screen values.
      if (crtc->width > 0 && crtc->height > 0) {
        mode.width = crtc->width;
        mode.height = crtc->height;
      }
      x.freeCrtcInfo(crtc);
    }
  }
  // Freed only now because the output and CRTC queries above both take resources as an argument.
  x.freeScreenResources(resources);
  return mode;
}

// Accepts a connection that failed to open and then returns nothing, so the caller need not check.
// Providers need XRandR 1.4, hence the 4.
std::optional<std::string> ProviderName(const XConnection& connection) {
  if (connection.get() == nullptr || !connection.HasRandr(4)) return std::nullopt;
  const X& x = XLibrary();
  Display* display = connection.get();
  const Window root = x.rootWindow(display, x.defaultScreen(display));
  XRRScreenResources* resources = x.screenResources(display, root);
  if (resources == nullptr) return std::nullopt;
  std::optional<std::string> name;
  if (XRRProviderResources* providers = x.providerResources(display, root)) {
    if (providers->nproviders > 0) {
      if (XRRProviderInfo* info = x.providerInfo(display, resources, providers->providers[0])) {
        // The assignment copies the text into the string, which must happen before
        // freeProviderInfo releases it.
        if (info->name != nullptr && info->name[0] != '\0') name = info->name;
        x.freeProviderInfo(info);
      }
    }
    x.freeProviderResources(providers);
  }
  x.freeScreenResources(resources);
  return name;
}

// Reads a sysfs id such as "0x10de", whose prefix strtoul accepts in base 16, giving 4318. A
// missing file, text without a leading hex number, or a value above 16 bits yields nothing.
std::optional<uint16_t> HexFile(const std::string& path) {
  const auto text = ReadFirstLine(path);
  if (!text) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text->c_str(), &end, 16);
  if (end == text->c_str() || value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// The field must hold at least one byte, since size() - 1 would wrap at zero. In a 4-byte field
// the 4-byte text "abé" starts with n = 3, which is inside the é, so n steps back to 2 and "ab" is
// stored with its NUL.
void CopyField(std::string_view text, std::span<char> field) {
  // Cut at a character's start so a long UTF-8 name stays whole characters.
  std::size_t n = std::min(text.size(), field.size() - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::copy_n(text.begin(), n, field.begin());
  field[n] = '\0';
}

}  // namespace

// The root is put before the sysfs path, so a caller can point the search at another tree; an
// empty root means the running system.
std::optional<DrmAdapter> FirstDrmPciDevice(const std::string& root) {
  const std::string drm = root + "/sys/class/drm";
  std::vector<std::string> cards;
  for (const std::string& name : FolderEntries(drm)) {
    // Connectors such as card0-HDMI-A-1 are listed in the same folder and fail the digit test. The
    // length check is needed because all_of is true for an empty range, which would let a bare
    // "card" through.
    if (name.size() > 4 && name.starts_with("card") &&
        std::all_of(name.begin() + 4, name.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      cards.push_back(name);
  }
  // Shorter names first gives numeric order: card2 comes before card10, which plain string order
  // would reverse.
  std::sort(cards.begin(), cards.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  for (const std::string& card : cards) {
    // A virtio or platform device sits below the PCI device it belongs to.
    std::error_code error;
    fs::path device = fs::canonical((drm + "/").append(card).append("/device"), error);
    // Looks at the device itself and at most two parents. If canonical failed, error is set, the
    // loop does not run and the next card is tried.
    for (int up = 0; !error && up < 3 && !device.empty(); ++up, device = device.parent_path()) {
      const fs::path bus = fs::read_symlink(device / "subsystem", error);
      if (error) break;
      // The link's last part names the bus. A virtio device gives "virtio" here, so the search
      // moves up to its parent.
      if (bus.filename() != "pci") continue;
      const auto vendor = HexFile((device / "vendor").string());
      const auto id = HexFile((device / "device").string());
      if (vendor && id) return DrmAdapter{card, {*vendor, *id}};
      // The PCI device was reached but its ids could not be read, so go on to the next card
      // instead of climbing to a bridge above it.
      break;
    }
  }
  return std::nullopt;
}

std::optional<std::string> PciDeviceName(PciId id) {
  const Pci& pci = PciLibrary();
  if (!pci.ok) return std::nullopt;
  pci_access* access = pci.alloc();
  if (access == nullptr) return std::nullopt;
  // pci_init would fill in default callbacks, but it is not called here, so they are set by hand
  // before the lookup.
  access->error = PciError;
  access->warning = PciQuiet;
  access->debug = PciQuiet;
  char name[256];
  const char* found =
      pci.lookupName(access, name, sizeof name, PCI_LOOKUP_VENDOR | PCI_LOOKUP_DEVICE,
                     static_cast<int>(id.vendor), static_cast<int>(id.device));
  std::optional<std::string> result;
  // found may point into the local name buffer, so the text is copied before the function returns.
  if (found != nullptr) result = found;
  pci.cleanup(access);
  return result;
}

// Decides whether XConnection may open this display. Accepted are a path, an empty host, "unix",
// "localhost" and any numeric IP address, wherever it points; other host names are refused, as is
// text without a colon.
bool DisplayIsLocal(std::string_view display) {
  if (display.empty()) return false;
  if (display.front() == '/') return true;  // a socket path
  // The last colon separates the display number, because an IPv6 host has colons of its own:
  // "[::1]:0" gives the host "[::1]", which loses its brackets below.
  const auto colon = display.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string host(display.substr(0, colon));
  if (host.starts_with("unix/")) host.erase(0, 5);
  if (host.empty() || host == "unix" || host == "localhost") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // Sixteen bytes hold an IPv6 address; the IPv4 form uses four of them. Only the parse result
  // matters, not the bytes.
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

}  // namespace lx

int32_t LinuxPlatform::EnumDisplayDevicesA(const char* device, uint32_t index, DisplayDevice& dd,
                                           uint32_t /*flags*/) {
  if (device != nullptr || index != 0) return 0;  // only the first adapter is named
  std::string name;
  std::string id;
  std::string deviceName;
  // The kernel's view comes first because it needs no X server.
  if (const auto adapter = lx::FirstDrmPciDevice("")) {
    name = lx::PciDeviceName(adapter->pci).value_or("");
    char text[32];
    // Vendor 0x8086 with device 0x46A6 becomes PCI\VEN_8086&DEV_46A6, 21 characters, which fits
    // the buffer with its NUL.
    std::snprintf(text, sizeof text, "PCI\\VEN_%04X&DEV_%04X", adapter->pci.vendor,
                  adapter->pci.device);
    id = text;
    deviceName = "/dev/dri/" + adapter->card;
  }
  // Also reached when a card was found but libpci gave no name. The PCI id found above is then
  // kept, while the device name changes to the X display.
  if (name.empty()) {
    const lx::XConnection connection;
    name = lx::ProviderName(connection).value_or("");
    deviceName = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  }
  // dd is written only after this check, so a caller that gets 0 finds its structure unchanged.
  if (name.empty()) return 0;
  lx::CopyField(ToAnsi(deviceName), dd.DeviceName);
  lx::CopyField(ToAnsi(name), dd.DeviceString);
  lx::CopyField(id, dd.DeviceID);
  dd.StateFlags = lx::DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | lx::DISPLAY_DEVICE_PRIMARY_DEVICE;
  return 1;
}

int32_t LinuxPlatform::EnumDisplaySettingsA(const char* device, uint32_t mode, DevMode& dm) {
  // Only the current mode of the default display is answered; a mode index gets 0, as at the end
  // of a list.
  if (device != nullptr || mode != veyrant::kEnumCurrentSettings) return 0;
  const lx::XConnection connection;
  // CurrentMode uses the display without checking it, so a failed connection must stop here.
  if (connection.get() == nullptr) return 0;
  const lx::Mode current = lx::CurrentMode(connection);
  dm.dmPelsWidth = current.width;
  dm.dmPelsHeight = current.height;
  dm.dmBitsPerPel = current.depth;
  return 1;
}

}  // namespace veyrant
