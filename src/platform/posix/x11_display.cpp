#include "platform/posix/x11_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <arpa/inet.h>

#include <cstdlib>

#include "platform/posix/dynamic_library.h"

namespace veyrant::posix {

namespace {

struct X {
  DynamicLibrary xlib{VEYRANT_SONAME_X11};
  VEYRANT_BOUND(openDisplay, xlib, XOpenDisplay);
  VEYRANT_BOUND(closeDisplay, xlib, XCloseDisplay);
  VEYRANT_BOUND(defaultScreen, xlib, XDefaultScreen);
  VEYRANT_BOUND(defaultDepth, xlib, XDefaultDepth);
  VEYRANT_BOUND(displayWidth, xlib, XDisplayWidth);
  VEYRANT_BOUND(displayHeight, xlib, XDisplayHeight);
  VEYRANT_BOUND(rootWindow, xlib, XRootWindow);
  VEYRANT_BOUND(setErrorHandler, xlib, XSetErrorHandler);
  bool ok = xlib.Complete();
  // XRandR, when the library is there (and Xlib, which it needs).
  DynamicLibrary xrandr{VEYRANT_SONAME_XRANDR, ok};
  VEYRANT_BOUND(queryExtension, xrandr, XRRQueryExtension);
  VEYRANT_BOUND(queryVersion, xrandr, XRRQueryVersion);
  VEYRANT_BOUND(screenResources, xrandr, XRRGetScreenResourcesCurrent);
  VEYRANT_BOUND(freeScreenResources, xrandr, XRRFreeScreenResources);
  VEYRANT_BOUND(outputPrimary, xrandr, XRRGetOutputPrimary);
  VEYRANT_BOUND(outputInfo, xrandr, XRRGetOutputInfo);
  VEYRANT_BOUND(freeOutputInfo, xrandr, XRRFreeOutputInfo);
  VEYRANT_BOUND(crtcInfo, xrandr, XRRGetCrtcInfo);
  VEYRANT_BOUND(freeCrtcInfo, xrandr, XRRFreeCrtcInfo);
  VEYRANT_BOUND(providerResources, xrandr, XRRGetProviderResources);
  VEYRANT_BOUND(freeProviderResources, xrandr, XRRFreeProviderResources);
  VEYRANT_BOUND(providerInfo, xrandr, XRRGetProviderInfo);
  VEYRANT_BOUND(freeProviderInfo, xrandr, XRRFreeProviderInfo);
  bool randr = xrandr.Complete();
};

const X& XLibrary() {
  static const X x;
  return x;
}

// An X error must not end the program (Xlib's own handler exits).
int IgnoreXError(Display* /*display*/, XErrorEvent* /*event*/) { return 0; }

// One connection to the default display for one call.
class XConnection {
public:
  XConnection() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0' || !DisplayIsLocal(name)) return;
    const X& x = XLibrary();
    if (!x.ok) return;
    handling_ = true;
    previous_ = x.setErrorHandler(IgnoreXError);
    display_ = x.openDisplay(nullptr);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  ~XConnection() {
    if (!handling_) return;
    const X& x = XLibrary();
    if (display_ != nullptr && !leaveOpen_) x.closeDisplay(display_);
    x.setErrorHandler(previous_);
  }
  void LeaveOpen() { leaveOpen_ = true; }
  Display* get() const { return display_; }
  // XRandR 1.4 and up know providers; 1.3 the current screen resources.
  bool HasRandr(int minor) const {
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
  bool leaveOpen_ = false;
};

ScreenMode CurrentMode(const XConnection& connection) {
  const X& x = XLibrary();
  Display* display = connection.get();
  const int screen = x.defaultScreen(display);
  ScreenMode mode{static_cast<uint32_t>(x.displayWidth(display, screen)),
                  static_cast<uint32_t>(x.displayHeight(display, screen)),
                  static_cast<uint32_t>(x.defaultDepth(display, screen))};
  if (!connection.HasRandr(3)) return mode;
  const Window root = x.rootWindow(display, screen);
  XRRScreenResources* resources = x.screenResources(display, root);
  if (resources == nullptr) return mode;
  const RROutput primary = x.outputPrimary(display, root);
  RRCrtc chosen = 0;
  for (int pass = 0; pass < 2 && chosen == 0; ++pass) {
    for (int i = 0; i < resources->noutput && chosen == 0; ++i) {
      if (pass == 0 && resources->outputs[i] != primary) continue;
      XRROutputInfo* output = x.outputInfo(display, resources, resources->outputs[i]);
      if (output == nullptr) continue;
      if (output->connection == RR_Connected && output->crtc != 0) chosen = output->crtc;
      x.freeOutputInfo(output);
    }
  }
  if (chosen != 0) {
    if (XRRCrtcInfo* crtc = x.crtcInfo(display, resources, chosen)) {
      if (crtc->width > 0 && crtc->height > 0) {
        mode.width = crtc->width;
        mode.height = crtc->height;
      }
      x.freeCrtcInfo(crtc);
    }
  }
  x.freeScreenResources(resources);
  return mode;
}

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
        if (info->name != nullptr && info->name[0] != '\0') name = info->name;
        x.freeProviderInfo(info);
      }
    }
    x.freeProviderResources(providers);
  }
  x.freeScreenResources(resources);
  return name;
}

}  // namespace

DisplayFacts ReadDisplay(bool leaveOpen) {
  XConnection connection;
  if (leaveOpen) connection.LeaveOpen();
  DisplayFacts facts;
  if (connection.get() == nullptr) return facts;
  facts.mode = CurrentMode(connection);
  facts.provider = ProviderName(connection);
  return facts;
}

void HoldDisplayOpen() {
  static XConnection* const held = [] {
    auto* connection = new XConnection();  // never freed: held to the end
    connection->LeaveOpen();
    return connection;
  }();
  (void)held;
}

bool DisplayIsLocal(std::string_view display) {
  if (display.empty()) return false;
  if (display.front() == '/') return true;  // a socket path
  const auto colon = display.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string host(display.substr(0, colon));
  if (host.starts_with("unix/")) host.erase(0, 5);
  if (host.empty() || host == "unix" || host == "localhost") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

}  // namespace veyrant::posix
