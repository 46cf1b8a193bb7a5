// How long veyrant takes from its start until its window shows the report,
// under a real X server (bench/window.sh starts one). Watches the
// root window for the map of a window named "Veyrant", then its pixels
// until text is drawn on the text box's white. Prints medians.
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// posix_spawn takes the child's environment as an argument; passing this one on lets the started
// program find the same DISPLAY as the bench.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// xcb hands out replies from malloc that the caller must free. A failed request gives a null
// pointer, so users test it before reading.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::string NameOf(xcb_connection_t* x, xcb_window_t window) {
  // The length is counted in units of four bytes, so 64 asks for up to 256 bytes of the name. The
  // value has no closing NUL, which is why its length is passed along below.
  const auto cookie =
      xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(x, cookie, nullptr), &std::free);
  if (!reply) return {};
  return {static_cast<const char*>(xcb_get_property_value(reply.get())),
          static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

// Text on white: a strip in the middle of the window has both.
bool ReportDrawn(xcb_connection_t* x, xcb_window_t window) {
  const auto geometry = xcb_get_geometry(x, window);
  Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(x, geometry, nullptr), &std::free);
  // From 40 x 40 up, the strip read below lies inside the window: at 40 it spans x 8 to 28 and y
  // 20 to 40. A strip reaching outside would make the server refuse the request.
  if (!g || g->width < 40 || g->height < 40) return false;
  const auto w = static_cast<uint16_t>(g->width / 2);
  const auto cookie = xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 8,
                                    static_cast<int16_t>(g->height / 2), w, 20, ~0U);
  Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(x, cookie, nullptr), &std::free);
  if (!image || image->depth != 24) return false;
  const uint8_t* p = xcb_get_image_data(image.get());
  // Four bytes a pixel at depth 24: a window 510 wide gives a strip of 255 x 20, or 5100 pixels.
  const int n = xcb_get_image_data_length(image.get()) / 4;
  bool white = false, dark = false;
  for (int i = 0; i < n; ++i, p += 4) {
    // The sum of the three colour bytes does not depend on their order. White needs more than 735
    // of 765, dark less than 300, so a plain grey background counts as neither.
    const int sum = p[0] + p[1] + p[2];
    white = white || sum > 3 * 245;
    dark = dark || sum < 3 * 100;
  }
  return white && dark;
}

struct Sample {
  double mapped, shown;
};

bool RunOnce(xcb_connection_t* x, xcb_window_t root, const char* exe, Sample& sample) {
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // Selected and flushed before the program starts, or its map could happen before the server
  // reports it.
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);
  char* argv[] = {const_cast<char*>(exe), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, exe, nullptr, nullptr, argv, environ) != 0) return false;
  xcb_window_t window = 0;
  while (window == 0) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(x),
                                                                     &std::free);
    if (!event) return false;
    // The top bit only marks events sent by another client; errors and other events are skipped.
    if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
    // Override-redirect windows are menus, tooltips and the like, not the main window.
    if (!map->override_redirect && NameOf(x, map->window) == "Veyrant") window = map->window;
  }
  sample.mapped = Ms(Clock::now() - start);
  while (!ReportDrawn(x, window)) {
  }
  // Counted from the same start as mapped, so it includes that time.
  sample.shown = Ms(Clock::now() - start);
  kill(pid, SIGTERM);
  // Reaps the child, so the next run starts only after this one has ended.
  waitpid(pid, nullptr, 0);
  return true;
}

// An even count takes the mean of the middle two: 10, 20, 30, 40 gives 25.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s VEYRANT [RUNS [YARDSTICK]]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 21;
  // The programs take turns, so a busy moment of the machine falls on both.
  std::vector<const char*> programs{argv[1]};
  if (argc > 3) programs.push_back(argv[3]);
  int screenNumber = 0;
  xcb_connection_t* x = xcb_connect(nullptr, &screenNumber);
  // xcb_connect returns a connection object even when it fails, so the error has to be asked for.
  if (xcb_connection_has_error(x) != 0) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  std::vector<std::vector<double>> mapped(programs.size()), shown(programs.size());
  // One round more than asked for, since the first is thrown away: 21 runs start each program 22
  // times.
  for (int i = 0; i < runs + 1; ++i) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      Sample s{};
      if (!RunOnce(x, root, programs[p], s)) {
        std::fprintf(stderr, "run %d of %s failed\n", i, programs[p]);
        return 1;
      }
      if (i == 0) continue;  // warms the page cache
      mapped[p].push_back(s.mapped);
      shown[p].push_back(s.shown);
    }
  }
  const char* names[] = {"veyrant", "trivial Qt text box"};
  for (std::size_t p = 0; p < programs.size(); ++p)
    std::printf(
        "%s window start, %d runs: median %.1f ms to the window, %.1f ms to the text shown"
        " (fastest %.1f, slowest %.1f)\n",
        names[p], runs, Median(mapped[p]), Median(shown[p]),
        *std::min_element(shown[p].begin(), shown[p].end()),
        *std::max_element(shown[p].begin(), shown[p].end()));
  if (programs.size() > 1) {
    // Medians of 220 ms and 200 ms give 10, printed as later; 180 ms and 200 ms give -10, printed
    // as 10.0% sooner.
    const double later = (Median(shown[0]) / Median(shown[1]) - 1) * 100;
    std::printf("veyrant shows its report %.1f%% %s than the trivial text box\n",
                later < 0 ? -later : later, later < 0 ? "sooner" : "later");
  }
  xcb_disconnect(x);
  return 0;
}
