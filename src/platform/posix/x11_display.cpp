#include "posix/x11_display.h"

#include <arpa/inet.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "posix/dynamic_library.h"

namespace veyrant::posix {

namespace {

struct Xcb {
  DynamicLibrary xcb{VEYRANT_SONAME_XCB};
  VEYRANT_BOUND(connect, xcb, xcb_connect);
  VEYRANT_BOUND(disconnect, xcb, xcb_disconnect);
  VEYRANT_BOUND(hasError, xcb, xcb_connection_has_error);
  VEYRANT_BOUND(setup, xcb, xcb_get_setup);
  VEYRANT_BOUND(roots, xcb, xcb_setup_roots_iterator);
  VEYRANT_BOUND(nextScreen, xcb, xcb_screen_next);
  VEYRANT_BOUND(extensionData, xcb, xcb_get_extension_data);
  bool ok = xcb.Complete();
  // XRandR's binding, when the library is there (and xcb, which it needs).
  DynamicLibrary randr{VEYRANT_SONAME_XCB_RANDR, ok};
  xcb_extension_t* randrId = randr.FindObject<xcb_extension_t>("xcb_randr_id");
  VEYRANT_BOUND(queryVersion, randr, xcb_randr_query_version);
  VEYRANT_BOUND(queryVersionReply, randr, xcb_randr_query_version_reply);
  VEYRANT_BOUND(resources, randr, xcb_randr_get_screen_resources_current);
  VEYRANT_BOUND(resourcesReply, randr, xcb_randr_get_screen_resources_current_reply);
  VEYRANT_BOUND(outputs, randr, xcb_randr_get_screen_resources_current_outputs);
  VEYRANT_BOUND(outputCount, randr, xcb_randr_get_screen_resources_current_outputs_length);
  VEYRANT_BOUND(primary, randr, xcb_randr_get_output_primary);
  VEYRANT_BOUND(primaryReply, randr, xcb_randr_get_output_primary_reply);
  VEYRANT_BOUND(outputInfo, randr, xcb_randr_get_output_info);
  VEYRANT_BOUND(outputInfoReply, randr, xcb_randr_get_output_info_reply);
  VEYRANT_BOUND(crtcInfo, randr, xcb_randr_get_crtc_info);
  VEYRANT_BOUND(crtcInfoReply, randr, xcb_randr_get_crtc_info_reply);
  VEYRANT_BOUND(providers, randr, xcb_randr_get_providers);
  VEYRANT_BOUND(providersReply, randr, xcb_randr_get_providers_reply);
  VEYRANT_BOUND(providerList, randr, xcb_randr_get_providers_providers);
  VEYRANT_BOUND(providerCount, randr, xcb_randr_get_providers_providers_length);
  VEYRANT_BOUND(providerInfo, randr, xcb_randr_get_provider_info);
  VEYRANT_BOUND(providerInfoReply, randr, xcb_randr_get_provider_info_reply);
  VEYRANT_BOUND(providerName, randr, xcb_randr_get_provider_info_name);
  VEYRANT_BOUND(providerNameLength, randr, xcb_randr_get_provider_info_name_length);
  bool hasRandr = randr.Complete();
};

const Xcb& XcbLibrary() {
  static const Xcb x;
  return x;
}

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The reply to a request sent before; null for an X error (dropped here)
// or a connection that broke.
template <typename Fn, typename Cookie>
auto Wait(const Fn& reply, xcb_connection_t* connection, Cookie cookie) {
  xcb_generic_error_t* error = nullptr;
  auto* answer = reply(connection, cookie, &error);
  std::free(error);
  return Reply<std::remove_pointer_t<decltype(answer)>>(answer);
}

enum class Hosts { kThisOne, kAny };

// One connection to the default display for one call. On another host it
// needs a name lookup first, which may take as long as the name server.
class XConnection {
public:
  explicit XConnection(Hosts hosts) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return;
    const bool local = DisplayIsLocal(name);
    if (!local && (hosts == Hosts::kThisOne || !DisplayNamesAHost(name))) return;
    const Xcb& x = XcbLibrary();
    if (!x.ok) return;
    int screen = 0;
    xcb_connection_t* connection = x.connect(nullptr, &screen);
    // A connection that failed is still one to free.
    if (x.hasError(connection) != 0) {
      x.disconnect(connection);
      unreached_ = !local;
      return;
    }
    connection_ = connection;
    screen_ = screen;
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  ~XConnection() {
    if (connection_ != nullptr && !leaveOpen_) XcbLibrary().disconnect(connection_);
  }
  void LeaveOpen() { leaveOpen_ = true; }
  xcb_connection_t* get() const { return connection_; }
  // A display on another host that could not be reached (the name not
  // found, refused, no route).
  bool Unreached() const { return unreached_; }
  // The screen DISPLAY names; null when the server has no such screen.
  const xcb_screen_t* Screen() const {
    const Xcb& x = XcbLibrary();
    xcb_screen_iterator_t screens = x.roots(x.setup(connection_));
    for (int i = 0; i < screen_ && screens.rem > 0; ++i) x.nextScreen(&screens);
    return screens.rem > 0 ? screens.data : nullptr;
  }

private:
  xcb_connection_t* connection_ = nullptr;
  int screen_ = 0;
  bool leaveOpen_ = false;
  bool unreached_ = false;
};

// The primary output's CRTC, else the first lit output's; 0 when none is
// lit. The outputs are asked about together.
xcb_randr_crtc_t LitCrtc(const Xcb& x, xcb_connection_t* c,
                         const xcb_randr_get_screen_resources_current_reply_t& resources,
                         xcb_randr_output_t primary) {
  const xcb_randr_output_t* outputs = x.outputs(&resources);
  const int count = x.outputCount(&resources);
  std::vector<xcb_randr_get_output_info_cookie_t> asked;
  asked.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i)
    asked.push_back(x.outputInfo(c, outputs[i], resources.config_timestamp));
  xcb_randr_crtc_t first = 0;
  xcb_randr_crtc_t chosen = 0;
  for (int i = 0; i < count; ++i) {
    const auto info = Wait(x.outputInfoReply, c, asked[static_cast<std::size_t>(i)]);
    if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED || info->crtc == 0) continue;
    if (first == 0) first = info->crtc;
    if (outputs[i] == primary && chosen == 0) chosen = info->crtc;
  }
  return chosen != 0 ? chosen : first;
}

}  // namespace

std::optional<DisplayFacts> ReadDisplay(bool leaveOpen) {
  XConnection connection(Hosts::kAny);
  if (connection.Unreached()) return std::nullopt;
  if (leaveOpen) connection.LeaveOpen();
  DisplayFacts facts;
  xcb_connection_t* c = connection.get();
  const xcb_screen_t* screen = c != nullptr ? connection.Screen() : nullptr;
  if (screen == nullptr) return facts;
  ScreenMode& mode = facts.mode.emplace(
      ScreenMode{screen->width_in_pixels, screen->height_in_pixels, screen->root_depth});
  const Xcb& x = XcbLibrary();
  if (!x.hasRandr) return facts;
  const xcb_query_extension_reply_t* extension = x.extensionData(c, x.randrId);
  if (extension == nullptr || extension->present == 0) return facts;
  // Sent together, answered in one round trip; the version goes first, as
  // the extension wants. A server below 1.3 (1.4 for providers) answers the
  // newer requests with an error, which leaves their replies null.
  const xcb_window_t root = screen->root;
  const auto versionAsked = x.queryVersion(c, XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION);
  const auto resourcesAsked = x.resources(c, root);
  const auto primaryAsked = x.primary(c, root);
  const auto providersAsked = x.providers(c, root);
  const auto version = Wait(x.queryVersionReply, c, versionAsked);
  const auto resources = Wait(x.resourcesReply, c, resourcesAsked);
  const auto primary = Wait(x.primaryReply, c, primaryAsked);
  const auto providers = Wait(x.providersReply, c, providersAsked);
  auto atLeast = [&](uint32_t minor) {
    return version && (version->major_version > 1 ||
                       (version->major_version == 1 && version->minor_version >= minor));
  };
  if (!atLeast(3) || !resources) return facts;
  const xcb_randr_crtc_t crtc = LitCrtc(x, c, *resources, primary ? primary->output : 0);
  // The CRTC's size and the first provider's name, again together.
  const bool named = atLeast(4) && providers && x.providerCount(providers.get()) > 0;
  xcb_randr_get_crtc_info_cookie_t crtcAsked{};
  xcb_randr_get_provider_info_cookie_t providerAsked{};
  if (crtc != 0) crtcAsked = x.crtcInfo(c, crtc, resources->config_timestamp);
  if (named)
    providerAsked =
        x.providerInfo(c, x.providerList(providers.get())[0], resources->config_timestamp);
  if (crtc != 0) {
    if (const auto info = Wait(x.crtcInfoReply, c, crtcAsked);
        info && info->width > 0 && info->height > 0) {
      mode.width = info->width;
      mode.height = info->height;
    }
  }
  if (named) {
    if (const auto info = Wait(x.providerInfoReply, c, providerAsked)) {
      // A name ends at its first NUL, as a C string's would.
      const std::string_view name(x.providerName(info.get()),
                                  static_cast<std::size_t>(x.providerNameLength(info.get())));
      if (const std::string_view text = name.substr(0, name.find('\0')); !text.empty())
        facts.provider = std::string(text);
    }
  }
  return facts;
}

void HoldDisplayOpen() {
  static XConnection* const held = [] {
    // Never freed: held to the end. A server that starts over is a local one.
    auto* connection = new XConnection(Hosts::kThisOne);
    connection->LeaveOpen();
    return connection;
  }();
  (void)held;
}

bool DisplayNamesAHost(std::string_view display) {
  const auto colon = display.rfind(':');
  return colon != std::string_view::npos && colon > 0 && display.front() != '/' &&
         colon + 1 < display.size();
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
