#include "posix/x11_display.h"

#include <arpa/inet.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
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
  VEYRANT_BOUND(internAtom, xcb, xcb_intern_atom);
  VEYRANT_BOUND(internAtomReply, xcb, xcb_intern_atom_reply);
  VEYRANT_BOUND(getProperty, xcb, xcb_get_property);
  VEYRANT_BOUND(getPropertyReply, xcb, xcb_get_property_reply);
  VEYRANT_BOUND(propertyValue, xcb, xcb_get_property_value);
  VEYRANT_BOUND(propertyLength, xcb, xcb_get_property_value_length);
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
  VEYRANT_BOUND(crtcs, randr, xcb_randr_get_screen_resources_current_crtcs);
  VEYRANT_BOUND(crtcCount, randr, xcb_randr_get_screen_resources_current_crtcs_length);
  VEYRANT_BOUND(modes, randr, xcb_randr_get_screen_resources_current_modes);
  VEYRANT_BOUND(modeCount, randr, xcb_randr_get_screen_resources_current_modes_length);
  VEYRANT_BOUND(primary, randr, xcb_randr_get_output_primary);
  VEYRANT_BOUND(primaryReply, randr, xcb_randr_get_output_primary_reply);
  VEYRANT_BOUND(outputInfo, randr, xcb_randr_get_output_info);
  VEYRANT_BOUND(outputInfoReply, randr, xcb_randr_get_output_info_reply);
  VEYRANT_BOUND(outputName, randr, xcb_randr_get_output_info_name);
  VEYRANT_BOUND(outputNameLength, randr, xcb_randr_get_output_info_name_length);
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

// xcb hands out replies allocated with malloc, so they are released with free, not delete.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The reply to a request sent before; null for an X error (dropped here)
// or a connection that broke.
template <typename Fn, typename Cookie>
auto Wait(const Fn& reply, xcb_connection_t* connection, Cookie cookie) {
  // Passing an error pointer makes xcb hand a failure to this call instead of leaving it in the
  // event queue. Freeing null is harmless, so success needs no branch.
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

// The longest property value asked for, in 32-bit units: a resource
// database of a desktop is a few kilobytes.
constexpr uint32_t kPropertyLongs = 1 << 16;

// A property's value as text, up to its first NUL.
std::string PropertyText(const Xcb& x, const xcb_get_property_reply_t* reply) {
  if (reply == nullptr || reply->format != 8) return {};
  const std::string_view value(static_cast<const char*>(x.propertyValue(reply)),
                               static_cast<std::size_t>(std::max(x.propertyLength(reply), 0)));
  return std::string(value.substr(0, value.find('\0')));
}

// A property holding one window; 0 when it holds none.
xcb_window_t PropertyWindow(const Xcb& x, const xcb_get_property_reply_t* reply) {
  if (reply == nullptr || reply->format != 32 || reply->type != XCB_ATOM_WINDOW ||
      x.propertyLength(reply) < 1)
    return 0;
  xcb_window_t window = 0;
  std::memcpy(&window, x.propertyValue(reply), sizeof window);
  return window;
}

// The window manager's name and the resource manager's Xft.dpi, for the
// details. Made, it sends its first requests; each step then takes the
// replies of the one before and sends what they allow, beside XRandR's
// requests of the same round trip, so they add none.
class DesktopQuery {
public:
  DesktopQuery(const Xcb& x, xcb_connection_t* c, xcb_window_t root, xcb_window_t firstRoot)
      : x_(x), c_(c), root_(root), firstRoot_(firstRoot) {
    Step();
  }

  // Takes the replies of the step before and sends the next requests.
  void Step() {
    switch (step_++) {
      case 0:
        // Only atoms that exist: one no manager made means no manager to
        // name, and asking makes none.
        for (std::size_t i = 0; i < std::size(kAtoms); ++i)
          atomsAsked_[i] =
              x_.internAtom(c_, 1, static_cast<uint16_t>(std::strlen(kAtoms[i])), kAtoms[i]);
        // The database xrdb loads lies on the first screen's root.
        resourcesAsked_ = x_.getProperty(c_, 0, firstRoot_, XCB_ATOM_RESOURCE_MANAGER,
                                         XCB_ATOM_STRING, 0, kPropertyLongs);
        break;
      case 1:
        for (std::size_t i = 0; i < std::size(kAtoms); ++i)
          if (const auto atom = Wait(x_.internAtomReply, c_, atomsAsked_[i]))
            atoms_[i] = atom->atom;
        if (atoms_[kCheck] != 0)
          checkAsked_ = x_.getProperty(c_, 0, root_, atoms_[kCheck], XCB_ATOM_WINDOW, 0, 1);
        break;
      case 2:
        if (atoms_[kCheck] == 0) break;
        // EWMH: the check window names the manager, and names itself too,
        // so one a manager left behind when it went does not count.
        window_ = PropertyWindow(x_, Wait(x_.getPropertyReply, c_, checkAsked_).get());
        if (window_ != 0 && atoms_[kName] != 0 && atoms_[kUtf8] != 0) {
          selfAsked_ = x_.getProperty(c_, 0, window_, atoms_[kCheck], XCB_ATOM_WINDOW, 0, 1);
          nameAsked_ =
              x_.getProperty(c_, 0, window_, atoms_[kName], atoms_[kUtf8], 0, kPropertyLongs);
        } else {
          window_ = 0;
        }
        break;
      case 3:
        if (window_ == 0) break;
        if (const auto self = Wait(x_.getPropertyReply, c_, selfAsked_);
            PropertyWindow(x_, self.get()) == window_)
          name_ = PropertyText(x_, Wait(x_.getPropertyReply, c_, nameAsked_).get());
        else
          (void)Wait(x_.getPropertyReply, c_, nameAsked_);
        break;
      default:
        break;
    }
  }

  // The steps left, and the answers into `facts`.
  void Finish(DisplayFacts& facts) {
    while (step_ < 4) Step();
    facts.windowManager = name_;
    const auto resources = Wait(x_.getPropertyReply, c_, resourcesAsked_);
    if (const auto scale = XftScalePercent(PropertyText(x_, resources.get())))
      for (DisplayOutputFacts& output : facts.outputs) output.scalePercent = scale;
  }

private:
  static constexpr const char* kAtoms[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME",
                                           "UTF8_STRING"};
  static constexpr std::size_t kCheck = 0;
  static constexpr std::size_t kName = 1;
  static constexpr std::size_t kUtf8 = 2;

  const Xcb& x_;
  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_window_t firstRoot_;
  int step_ = 0;
  xcb_intern_atom_cookie_t atomsAsked_[std::size(kAtoms)] = {};
  xcb_atom_t atoms_[std::size(kAtoms)] = {};
  xcb_get_property_cookie_t resourcesAsked_{};
  xcb_get_property_cookie_t checkAsked_{};
  xcb_get_property_cookie_t selfAsked_{};
  xcb_get_property_cookie_t nameAsked_{};
  xcb_window_t window_ = 0;
  std::string name_;
};

struct ConnectedOutput {
  std::string name;
  xcb_randr_crtc_t crtc = 0;  // 0 when the output is not lit
};

// The refresh rate of a mode line, as X counts it: a double-scanned mode
// draws each line twice, an interlaced one a field of half the lines.
std::optional<double> RefreshOf(const xcb_randr_mode_info_t& mode) {
  double lines = mode.vtotal;
  if ((mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) != 0) lines *= 2;
  if ((mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE) != 0) lines /= 2;
  if (mode.dot_clock == 0 || mode.htotal == 0 || lines <= 0) return std::nullopt;
  return static_cast<double>(mode.dot_clock) / (static_cast<double>(mode.htotal) * lines);
}

// XRandR's answers for the screen: the mode, the first provider's name and
// the connected outputs. The desktop's questions go along.
void ReadRandr(const Xcb& x, xcb_connection_t* c, const xcb_screen_t& screen, DesktopQuery& desktop,
               DisplayFacts& facts) {
  if (!x.hasRandr) return;
  const xcb_query_extension_reply_t* extension = x.extensionData(c, x.randrId);
  desktop.Step();
  if (extension == nullptr || extension->present == 0) return;
  ScreenMode& mode = *facts.mode;
  // Sent together, answered in one round trip; the version goes first, as
  // the extension wants. A server below 1.3 (1.4 for providers) answers the
  // newer requests with an error, which leaves their replies null.
  const xcb_window_t root = screen.root;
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
  if (!atLeast(3) || !resources) return;
  // Every output, every CRTC and the first provider, again in one round
  // trip: which CRTC lights which output is known only from the outputs'
  // replies.
  const xcb_timestamp_t stamp = resources->config_timestamp;
  const xcb_randr_output_t* outputs = x.outputs(resources.get());
  const auto outputCount = static_cast<std::size_t>(std::max(x.outputCount(resources.get()), 0));
  const xcb_randr_crtc_t* crtcs = x.crtcs(resources.get());
  const auto crtcCount = static_cast<std::size_t>(std::max(x.crtcCount(resources.get()), 0));
  std::vector<xcb_randr_get_output_info_cookie_t> outputsAsked;
  outputsAsked.reserve(outputCount);
  for (std::size_t i = 0; i < outputCount; ++i)
    outputsAsked.push_back(x.outputInfo(c, outputs[i], stamp));
  std::vector<xcb_randr_get_crtc_info_cookie_t> crtcsAsked;
  crtcsAsked.reserve(crtcCount);
  for (std::size_t i = 0; i < crtcCount; ++i) crtcsAsked.push_back(x.crtcInfo(c, crtcs[i], stamp));
  const bool named = atLeast(4) && providers && x.providerCount(providers.get()) > 0;
  xcb_randr_get_provider_info_cookie_t providerAsked{};
  if (named) providerAsked = x.providerInfo(c, x.providerList(providers.get())[0], stamp);
  desktop.Step();

  // The primary output's CRTC, else the first lit output's; 0 when none is lit.
  std::vector<ConnectedOutput> connected;
  xcb_randr_crtc_t first = 0;
  xcb_randr_crtc_t chosen = 0;
  const xcb_randr_output_t primaryOutput = primary ? primary->output : 0;
  for (std::size_t i = 0; i < outputCount; ++i) {
    const auto info = Wait(x.outputInfoReply, c, outputsAsked[i]);
    if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED) continue;
    const std::string_view name(reinterpret_cast<const char*>(x.outputName(info.get())),
                                static_cast<std::size_t>(x.outputNameLength(info.get())));
    connected.push_back({std::string(name.substr(0, name.find('\0'))), info->crtc});
    if (info->crtc == 0) continue;
    if (first == 0) first = info->crtc;
    if (outputs[i] == primaryOutput && chosen == 0) chosen = info->crtc;
  }
  const xcb_randr_crtc_t crtc = chosen != 0 ? chosen : first;
  std::vector<Reply<xcb_randr_get_crtc_info_reply_t>> crtcInfos;
  crtcInfos.reserve(crtcCount);
  for (const auto& asked : crtcsAsked) crtcInfos.push_back(Wait(x.crtcInfoReply, c, asked));
  auto infoOf = [&](xcb_randr_crtc_t id) -> const xcb_randr_get_crtc_info_reply_t* {
    for (std::size_t i = 0; i < crtcCount; ++i)
      if (crtcs[i] == id) return crtcInfos[i].get();
    return nullptr;
  };
  if (crtc != 0) {
    if (const auto* info = infoOf(crtc); info != nullptr && info->width > 0 && info->height > 0) {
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
  const xcb_randr_mode_info_t* modes = x.modes(resources.get());
  const int modeCount = x.modeCount(resources.get());
  for (const ConnectedOutput& output : connected) {
    DisplayOutputFacts& shown = facts.outputs.emplace_back();
    shown.name = output.name;
    const auto* info = output.crtc != 0 ? infoOf(output.crtc) : nullptr;
    if (info == nullptr || info->mode == 0) continue;  // connected, switched off
    shown.width = info->width;
    shown.height = info->height;
    for (int i = 0; i < modeCount; ++i)
      if (modes[i].id == info->mode) shown.refreshHertz = RefreshOf(modes[i]);
  }
}

}  // namespace

std::optional<uint32_t> XftScalePercent(std::string_view resources) {
  std::optional<uint32_t> scale;
  constexpr std::string_view kName = "Xft.dpi";
  auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
  while (!resources.empty()) {
    const auto end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    if (!line.starts_with(kName)) continue;
    line.remove_prefix(kName.size());
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() != ':') continue;
    line.remove_prefix(1);
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    double dpi = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), dpi);
    (void)rest;
    // The last line of the name stands, as in a resource database.
    if (error == std::errc() && dpi > 0 && dpi < 10000)
      scale = static_cast<uint32_t>(std::lround(dpi * 100 / 96));
    else
      scale.reset();
  }
  return scale;
}

std::optional<DisplayFacts> ReadDisplay(bool leaveOpen) {
  XConnection connection(Hosts::kAny);
  if (connection.Unreached()) return std::nullopt;
  if (leaveOpen) connection.LeaveOpen();
  std::optional<DisplayFacts> answer(std::in_place);
  xcb_connection_t* c = connection.get();
  if (c == nullptr) return answer;
  DisplayFacts& facts = *answer;
  facts.xAnswered = true;
  const xcb_screen_t* screen = connection.Screen();
  if (screen == nullptr) return answer;
  facts.mode.emplace(
      ScreenMode{screen->width_in_pixels, screen->height_in_pixels, screen->root_depth});
  const Xcb& x = XcbLibrary();
  DesktopQuery desktop(x, c, screen->root, x.roots(x.setup(c)).data->root);
  ReadRandr(x, c, *screen, desktop, facts);
  desktop.Finish(facts);
  return answer;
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

// Accepts forms that need no resolver: ":0" has an empty host and passes, "localhost:10.0" passes,
// and "box:0" does not. A numeric address passes even if it is another machine's, as only the
// lookup matters here.
bool DisplayIsLocal(std::string_view display) {
  if (display.empty()) return false;
  if (display.front() == '/') return true;  // a socket path
  // The last colon is the one before the display number; an IPv6 host has colons of its own.
  const auto colon = display.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string host(display.substr(0, colon));
  // "unix/:0" loses its five-character prefix and is left with an empty host.
  if (host.starts_with("unix/")) host.erase(0, 5);
  if (host.empty() || host == "unix" || host == "localhost") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // Sixteen bytes hold an IPv6 address, the larger of the two. Only whether the text parses
  // counts; the bytes are not used.
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

}  // namespace veyrant::posix
