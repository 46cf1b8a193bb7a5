/*
 * Asks the session's Wayland compositor about its outputs, through a client library bound at run
 * time, and reduces the answers to a screen size, a mode or display facts. CompositorOutputs
 * drives the exchange: the registry listener binds globals during the first round trip, AskPlaces
 * then creates the xdg-output objects, and the second round trip delivers the events that fill the
 * Seen records. A Session holds those records for one call, while the library bindings and
 * protocol tables are static and shared. The functions that work on WaylandOutput values need no
 * connection.
 */
#include "posix/wayland_display.h"

#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "posix/dynamic_library.h"

namespace veyrant::posix {

namespace {

// The inline request helpers of the protocol header would link the library;
// these are the same requests through the bound marshalling call.
struct Wayland {
  // Members are initialised in the order of declaration, so the library has to stand before the
  // bindings that look into it, and `ok` after them all.
  DynamicLibrary library{VEYRANT_SONAME_WAYLAND};
  VEYRANT_BOUND(connect, library, wl_display_connect);
  VEYRANT_BOUND(disconnect, library, wl_display_disconnect);
  VEYRANT_BOUND(roundtrip, library, wl_display_roundtrip);
  VEYRANT_BOUND(marshalFlags, library, wl_proxy_marshal_flags);
  VEYRANT_BOUND(addListener, library, wl_proxy_add_listener);
  VEYRANT_BOUND(destroy, library, wl_proxy_destroy);
  VEYRANT_BOUND(version, library, wl_proxy_get_version);
  // Two interfaces the library describes, data rather than functions.
  const wl_interface* registryInterface =
      static_cast<const wl_interface*>(library.Find<const void*>("wl_registry_interface"));
  const wl_interface* outputInterface =
      static_cast<const wl_interface*>(library.Find<const void*>("wl_output_interface"));
  bool ok = library.Complete();
};

const Wayland& WaylandLibrary() {
  static const Wayland wayland;
  return wayland;
}

// xdg-output (unstable v1, from wayland-protocols), which the client library
// does not carry: its manager and its per-output object, as the protocol
// describes them.
struct XdgOutputProtocol {
  // One entry for each argument of get_xdg_output ("no": a new object, then an existing one). The
  // messages point into this object's own arrays, so a copy would still point at the original;
  // XdgOutput keeps a single static one.
  const wl_interface* managerTypes[2] = {};
  wl_message managerRequests[2] = {{"destroy", "", nullptr},
                                   {"get_xdg_output", "no", managerTypes}};
  wl_message outputRequests[1] = {{"destroy", "", nullptr}};
  // Two null entries cover the longest event signature, "ii", as integers and strings have no
  // interface. The 2 in "2s" is the version that introduced the event, not an argument.
  const wl_interface* noTypes[2] = {};
  wl_message outputEvents[5] = {{"logical_position", "ii", noTypes},
                                {"logical_size", "ii", noTypes},
                                {"done", "", nullptr},
                                {"name", "2s", noTypes},
                                {"description", "2s", noTypes}};
  wl_interface output = {"zxdg_output_v1", 3, 1, outputRequests, 5, outputEvents};
  wl_interface manager = {"zxdg_output_manager_v1", 3, 2, managerRequests, 0, nullptr};

  explicit XdgOutputProtocol(const wl_interface* wlOutput) {
    managerTypes[0] = &output;
    managerTypes[1] = wlOutput;
  }
};

// Built on first use from the library's wl_output description, so it must not be called before the
// library is known to be complete; CompositorOutputs checks `ok` before any listener can run.
const XdgOutputProtocol& XdgOutput() {
  static const XdgOutputProtocol protocol(WaylandLibrary().outputInterface);
  return protocol;
}

// A request's number is its place in its interface's request list: get_xdg_output stands second in
// managerRequests, hence 1.
constexpr uint32_t kRegistryBind = 0;         // wl_registry.bind
constexpr uint32_t kDisplayGetRegistry = 1;   // wl_display.get_registry
constexpr uint32_t kManagerGetXdgOutput = 1;  // zxdg_output_manager_v1.get_xdg_output

struct Seen {
  WaylandOutput output;
  wl_proxy* proxy = nullptr;
  wl_proxy* xdg = nullptr;
  bool placed = false;  // xdg-output told its position
};

struct Session {
  std::vector<std::unique_ptr<Seen>> outputs;  // the listeners keep their addresses
  wl_proxy* manager = nullptr;
};

std::string TextOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

void OnGeometry(void* data, wl_output* /*output*/, int32_t x, int32_t y, int32_t /*mmWidth*/,
                int32_t /*mmHeight*/, int32_t /*subpixel*/, const char* make, const char* model,
                int32_t transform) {
  auto* seen = static_cast<Seen*>(data);
  // Geometry can arrive after xdg-output's position, so `placed` keeps it from overwriting the
  // better answer.
  if (!seen->placed) {
    seen->output.x = x;
    seen->output.y = y;
  }
  seen->output.transform = transform;
  std::string both = TextOf(make);
  if (const std::string second = TextOf(model); !second.empty())
    both += both.empty() ? second : " " + second;
  seen->output.makeAndModel = std::move(both);
}
void OnMode(void* data, wl_output* /*output*/, uint32_t flags, int32_t width, int32_t height,
            int32_t refresh) {
  // A compositor may list several modes for an output; those without the current flag are passed
  // over.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* seen = static_cast<Seen*>(data);
  seen->output.modeWidth = width;
  seen->output.modeHeight = height;
  seen->output.refreshMillihertz = refresh;
}
void OnOutputDone(void* /*data*/, wl_output* /*output*/) {}
void OnScale(void* data, wl_output* /*output*/, int32_t factor) {
  static_cast<Seen*>(data)->output.scale = factor;
}
void OnOutputName(void* data, wl_output* /*output*/, const char* name) {
  // Overwrites whatever is there, while OnXdgName fills only an empty name, so wl_output's name
  // wins whichever event comes first.
  static_cast<Seen*>(data)->output.name = TextOf(name);
}
void OnOutputDescription(void* data, wl_output* /*output*/, const char* description) {
  static_cast<Seen*>(data)->output.description = TextOf(description);
}

// The library picks the entry by the event's number, so the order is fixed. The six entries reach
// up to version 4, the highest OnGlobal binds; a higher limit there needs more entries here.
const wl_output_listener kOutputListener = {OnGeometry, OnMode,       OnOutputDone,
                                            OnScale,    OnOutputName, OnOutputDescription};

// zxdg_output_v1's events, in the order of its description.
struct XdgOutputListener {
  void (*logicalPosition)(void*, wl_proxy*, int32_t, int32_t);
  void (*logicalSize)(void*, wl_proxy*, int32_t, int32_t);
  void (*done)(void*, wl_proxy*);
  void (*name)(void*, wl_proxy*, const char*);
  void (*description)(void*, wl_proxy*, const char*);
};

// wl_output's own name and description (version 4) come first.
void OnXdgName(void* data, wl_proxy* /*output*/, const char* name) {
  auto* seen = static_cast<Seen*>(data);
  if (seen->output.name.empty()) seen->output.name = TextOf(name);
}
void OnXdgDescription(void* data, wl_proxy* /*output*/, const char* description) {
  auto* seen = static_cast<Seen*>(data);
  if (seen->output.description.empty()) seen->output.description = TextOf(description);
}

const XdgOutputListener kXdgOutputListener = {
    [](void* data, wl_proxy*, int32_t x, int32_t y) {
      auto* seen = static_cast<Seen*>(data);
      seen->output.x = x;
      seen->output.y = y;
      seen->placed = true;
    },
    [](void* data, wl_proxy*, int32_t width, int32_t height) {
      auto* seen = static_cast<Seen*>(data);
      seen->output.logicalWidth = width;
      seen->output.logicalHeight = height;
    },
    [](void*, wl_proxy*) {}, OnXdgName, OnXdgDescription};

// Binding carries an untyped new object, so the interface's name and version travel as arguments
// too. The final null holds the place of the new object's id, which the library fills in.
wl_proxy* Bind(wl_proxy* registry, uint32_t name, const wl_interface* interface, uint32_t version) {
  const Wayland& wl = WaylandLibrary();
  return wl.marshalFlags(registry, kRegistryBind, interface, version, 0, name, interface->name,
                         version, nullptr);
}

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
  auto* session = static_cast<Session*>(data);
  const Wayland& wl = WaylandLibrary();
  auto* proxy = reinterpret_cast<wl_proxy*>(registry);
  if (std::strcmp(interface, "wl_output") == 0) {
    // Version 2 has the geometry, the modes and the scale, version 4 the
    // output's name and description.
    auto seen = std::make_unique<Seen>();
    // The version bound may not exceed the one announced: an offer of 3 binds 3, an offer of 6
    // binds 4.
    seen->proxy = Bind(proxy, name, wl.outputInterface, std::min(version, 4u));
    if (seen->proxy == nullptr) return;
    // The listener gets the heap address of the Seen, which stays the same when the pointer moves
    // into the vector and when the vector grows.
    wl.addListener(seen->proxy,
                   reinterpret_cast<void (**)()>(const_cast<wl_output_listener*>(&kOutputListener)),
                   seen.get());
    session->outputs.push_back(std::move(seen));
  } else if (std::strcmp(interface, "zxdg_output_manager_v1") == 0 && session->manager == nullptr) {
    // Version 2 adds the output's name, which a wl_output below version 4
    // does not tell.
    session->manager = Bind(proxy, name, &XdgOutput().manager, std::min(version, 2u));
  }
}
// An output unplugged during the exchange stays in the answer. The entry must still exist, since
// the library calls it.
void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// Asks xdg-output, where the compositor offers it, for each output's place.
void AskPlaces(const Wayland& wl, Session& session) {
  // Without a manager the outputs keep the position wl_output's geometry gave them.
  if (session.manager == nullptr) return;
  for (auto& seen : session.outputs) {
    // Globals come in any order, so the manager may be announced before some outputs. Asking only
    // after the first round trip covers them all.
    seen->xdg = wl.marshalFlags(session.manager, kManagerGetXdgOutput, &XdgOutput().output,
                                wl.version(session.manager), 0, nullptr, seen->proxy);
    if (seen->xdg != nullptr)
      wl.addListener(
          seen->xdg,
          reinterpret_cast<void (**)()>(const_cast<XdgOutputListener*>(&kXdgOutputListener)),
          seen.get());
  }
}

// The globals; then each output's modes and, asked for here, its place.
std::optional<std::vector<WaylandOutput>> RoundTrips(const Wayland& wl, wl_display* display,
                                                     Session& session) {
  // The first trip brings the globals, and its handlers send the binds. The events of the bound
  // outputs are certain to be in only after the second, which also answers AskPlaces.
  if (wl.roundtrip(display) < 0) return std::nullopt;
  AskPlaces(wl, session);
  if (wl.roundtrip(display) < 0) return std::nullopt;
  std::vector<WaylandOutput> outputs;
  for (const auto& seen : session.outputs) outputs.push_back(seen->output);
  return outputs;
}

// Must run before the disconnect, and also after a failed round trip. Destroying a proxy frees the
// client's side only and sends no request; closing the connection ends the rest.
void Release(const Wayland& wl, Session& session) {
  for (auto& seen : session.outputs) {
    if (seen->xdg != nullptr) wl.destroy(seen->xdg);
    wl.destroy(seen->proxy);
  }
  if (session.manager != nullptr) wl.destroy(session.manager);
}

// A variable that is set but empty counts as not set.
bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool WaylandSessionNamed() { return Named("WAYLAND_DISPLAY") || Named("WAYLAND_SOCKET"); }

std::optional<ScreenMode> CompositorScreenMode() {
  const auto outputs = CompositorOutputs();
  if (!outputs) return std::nullopt;
  return ScreenModeOf(*outputs);
}

std::optional<ScreenMode> ScreenModeOf(const std::vector<WaylandOutput>& outputs) {
  const auto size = PrimaryOutputSize(outputs);
  if (!size) return std::nullopt;
  return ScreenMode{size->width, size->height, kWaylandBitsPerPixel};
}

DisplayOutputFacts OutputFactsOf(const WaylandOutput& o) {
  DisplayOutputFacts facts;
  facts.name = !o.name.empty() ? o.name : !o.description.empty() ? o.description : o.makeAndModel;
  // A list of one is its own primary, so the turning and the fallback to the logical size follow
  // the same rules as for the whole desktop.
  if (const auto size = PrimaryOutputSize({o})) {
    facts.width = size->width;
    facts.height = size->height;
  }
  // 59940 millihertz become 59.94 hertz, and a scale of 2 becomes 200 percent. A value of zero or
  // less leaves the fact as it was.
  if (o.refreshMillihertz > 0) facts.refreshHertz = o.refreshMillihertz / 1000.0;
  if (o.scale > 0) facts.scalePercent = static_cast<uint32_t>(o.scale) * 100;
  return facts;
}

std::optional<OutputSize> PrimaryOutputSize(const std::vector<WaylandOutput>& outputs) {
  if (outputs.empty()) return std::nullopt;
  // Mirrored outputs can share the origin; the first one announced is then taken.
  auto chosen = std::find_if(outputs.begin(), outputs.end(),
                             [](const WaylandOutput& o) { return o.x == 0 && o.y == 0; });
  if (chosen == outputs.end()) chosen = outputs.begin();
  const WaylandOutput& o = *chosen;
  if (o.modeWidth > 0 && o.modeHeight > 0) {
    // The odd transform values are the quarter turns. A 1920 by 1080 mode with transform 1 is
    // shown as 1080 by 1920.
    const bool quarterTurn = (o.transform & 1) != 0;  // 90, 270 and their mirror images
    const auto width = static_cast<uint32_t>(quarterTurn ? o.modeHeight : o.modeWidth);
    const auto height = static_cast<uint32_t>(quarterTurn ? o.modeWidth : o.modeHeight);
    return OutputSize{width, height};
  }
  // Reached when no usable current mode was told. The logical size already includes the turn, so
  // it is not swapped.
  if (o.logicalWidth > 0 && o.logicalHeight > 0)
    return OutputSize{static_cast<uint32_t>(o.logicalWidth),
                      static_cast<uint32_t>(o.logicalHeight)};
  return std::nullopt;
}

std::optional<std::vector<WaylandOutput>> CompositorOutputs() {
  if (!WaylandSessionNamed()) return std::nullopt;
  const Wayland& wl = WaylandLibrary();
  if (!wl.ok) return std::nullopt;
  wl_display* display = wl.connect(nullptr);
  if (display == nullptr) return std::nullopt;
  auto* displayProxy = reinterpret_cast<wl_proxy*>(display);
  Session session;
  // A wl_display is itself a proxy, object 1 of the connection, which is why the cast holds and
  // the request can be sent on it.
  wl_proxy* registry = wl.marshalFlags(displayProxy, kDisplayGetRegistry, wl.registryInterface,
                                       wl.version(displayProxy), 0, nullptr);
  // Stays empty when no registry could be made or a round trip failed, which callers see as a
  // compositor not reached. A compositor without outputs gives an empty list instead.
  std::optional<std::vector<WaylandOutput>> outputs;
  if (registry != nullptr) {
    wl.addListener(
        registry,
        reinterpret_cast<void (**)()>(const_cast<wl_registry_listener*>(&kRegistryListener)),
        &session);
    // The listeners hold the address of the local session, so events may be dispatched only while
    // it lives; both round trips end before Release.
    outputs = RoundTrips(wl, display, session);
    Release(wl, session);
    wl.destroy(registry);
  }
  wl.disconnect(display);
  return outputs;
}

}  // namespace veyrant::posix
