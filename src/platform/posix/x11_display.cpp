#include "platform/posix/x11_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <arpa/inet.h>

#include <cstdlib>

#include "platform/posix/dynamic_library.h"

namespace veyrant::posix {

namespace {

struct X {
  decltype(&XOpenDisplay) openDisplay = nullptr;
  decltype(&XCloseDisplay) closeDisplay = nullptr;
  decltype(&XDefaultScreen) defaultScreen = nullptr;
  decltype(&XDefaultDepth) defaultDepth = nullptr;
  decltype(&XDisplayWidth) displayWidth = nullptr;
  decltype(&XDisplayHeight) displayHeight = nullptr;
  decltype(&XRootWindow) rootWindow = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;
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
    if (display_ != nullptr) x.closeDisplay(display_);
    x.setErrorHandler(previous_);
  }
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

DisplayFacts ReadDisplay() {
  const XConnection connection;
  DisplayFacts facts;
  if (connection.get() == nullptr) return facts;
  facts.mode = CurrentMode(connection);
  facts.provider = ProviderName(connection);
  return facts;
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
