#include "platform/posix/x11_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <arpa/inet.h>

#include <climits>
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
  // The XRandR minor version the server speaks, as 1.x (a 2.x counts as
  // every 1.x); -1 without XRandR.
  int RandrMinor() const {
    const X& x = XLibrary();
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!x.randr || !x.queryExtension(display_, &event, &error) ||
        !x.queryVersion(display_, &major, &minor))
      return -1;
    return major > 1 ? INT_MAX : major == 1 ? minor : -1;
  }

private:
  Display* display_ = nullptr;
  XErrorHandler previous_ = nullptr;
  bool handling_ = false;
  bool leaveOpen_ = false;
};

// The screen's resources, asked once for the mode and the provider alike.
class ScreenResources {
public:
  ScreenResources(const X& x, Display* display, Window root)
      : x_(x), resources_(x.screenResources(display, root)) {}
  ScreenResources(const ScreenResources&) = delete;
  ScreenResources& operator=(const ScreenResources&) = delete;
  ~ScreenResources() {
    if (resources_ != nullptr) x_.freeScreenResources(resources_);
  }
  XRRScreenResources* get() const { return resources_; }

private:
  const X& x_;
  XRRScreenResources* resources_;
};

// The primary output's CRTC, else the first lit output's; 0 when none is lit.
RRCrtc LitCrtc(const X& x, Display* display, Window root, XRRScreenResources* resources) {
  const RROutput primary = x.outputPrimary(display, root);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < resources->noutput; ++i) {
      if (pass == 0 && resources->outputs[i] != primary) continue;
      XRROutputInfo* output = x.outputInfo(display, resources, resources->outputs[i]);
      if (output == nullptr) continue;
      const RRCrtc crtc = output->connection == RR_Connected ? output->crtc : 0;
      x.freeOutputInfo(output);
      if (crtc != 0) return crtc;
    }
  }
  return 0;
}

void TakeCrtcSize(const X& x, Display* display, XRRScreenResources* resources, RRCrtc chosen,
                  ScreenMode& mode) {
  if (chosen == 0) return;
  if (XRRCrtcInfo* crtc = x.crtcInfo(display, resources, chosen)) {
    if (crtc->width > 0 && crtc->height > 0) {
      mode.width = crtc->width;
      mode.height = crtc->height;
    }
    x.freeCrtcInfo(crtc);
  }
}

std::optional<std::string> ProviderName(const X& x, Display* display, Window root,
                                        XRRScreenResources* resources) {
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
  return name;
}

}  // namespace

DisplayFacts ReadDisplay(bool leaveOpen) {
  XConnection connection;
  if (leaveOpen) connection.LeaveOpen();
  DisplayFacts facts;
  Display* display = connection.get();
  if (display == nullptr) return facts;
  const X& x = XLibrary();
  const int screen = x.defaultScreen(display);
  ScreenMode& mode =
      facts.mode.emplace(ScreenMode{static_cast<uint32_t>(x.displayWidth(display, screen)),
                                    static_cast<uint32_t>(x.displayHeight(display, screen)),
                                    static_cast<uint32_t>(x.defaultDepth(display, screen))});
  // XRandR 1.3 and up know the current screen resources; 1.4 providers.
  const int minor = connection.RandrMinor();
  if (minor < 3) return facts;
  const Window root = x.rootWindow(display, screen);
  const ScreenResources resources(x, display, root);
  if (resources.get() == nullptr) return facts;
  TakeCrtcSize(x, display, resources.get(), LitCrtc(x, display, root, resources.get()), mode);
  if (minor >= 4) facts.provider = ProviderName(x, display, root, resources.get());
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
