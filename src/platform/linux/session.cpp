// [Session]: the desktop and the session type from the session's
// environment; the window manager from the X display (the run's display
// helper, which [Screen] asks too), or, in a Wayland session, from the
// desktop where it settles the compositor.
#include <array>
#include <cstdlib>
#include <utility>

#include "linux/graphics_readers.h"
#include "linux/linux_platform.h"
#include "linux/run_sources.h"

namespace veyrant {

namespace lx {

namespace {

std::string_view FirstOfList(std::string_view list) { return list.substr(0, list.find(':')); }

}  // namespace

std::string DesktopOf(std::string_view currentDesktop, std::string_view desktopSession) {
  if (const std::string_view first = FirstOfList(currentDesktop); !first.empty())
    return std::string(first);
  // Some display managers give the session file's path.
  while (desktopSession.ends_with('/')) desktopSession.remove_suffix(1);
  if (const auto slash = desktopSession.rfind('/'); slash != std::string_view::npos)
    desktopSession.remove_prefix(slash + 1);
  return std::string(desktopSession);
}

std::string SessionTypeOf(std::string_view sessionType, bool compositorAnswered, bool xAnswered) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kTypes{{
      {"x11", "X11"},
      {"wayland", "Wayland"},
      {"tty", "TTY"},
      {"mir", "Mir"},
  }};
  for (const auto& [told, shown] : kTypes)
    if (sessionType == told) return std::string(shown);
  // "unspecified", or no session manager: what the run reached.
  if (compositorAnswered) return "Wayland";
  if (xAnswered) return "X11";
  return {};
}

std::string CompositorOfDesktop(std::string_view currentDesktop) {
  // Only desktops that have one compositor of their own, named as it
  // names itself to X clients where it has an X side.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kCompositors{{
      {"GNOME", "GNOME Shell"},
      {"ubuntu", "GNOME Shell"},  // Ubuntu's own GNOME session
      {"KDE", "KWin"},
      {"sway", "sway"},
      {"Hyprland", "Hyprland"},
      {"niri", "niri"},
      {"labwc", "labwc"},
  }};
  const std::string_view first = FirstOfList(currentDesktop);
  for (const auto& [desktop, compositor] : kCompositors)
    if (first == desktop) return std::string(compositor);
  return {};
}

}  // namespace lx

namespace {

class LinuxSession final : public lx::Answers<SessionTopic> {
public:
  using Answers::Answers;
  SessionFacts ReadSession() override;
};

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::unique_ptr<SessionTopic> lx::MakeSession(LinuxPlatform& os) {
  return std::make_unique<LinuxSession>(os);
}

SessionFacts LinuxSession::ReadSession() {
  SessionFacts facts;
  const std::string_view currentDesktop = Variable("XDG_CURRENT_DESKTOP");
  facts.desktop = lx::DesktopOf(currentDesktop, Variable("DESKTOP_SESSION"));
  const auto sources = Sources();
  // A display that did not answer leaves only the window manager untold.
  const auto& display = sources->Display();
  facts.sessionType =
      lx::SessionTypeOf(Variable("XDG_SESSION_TYPE"), display && display->compositorAnswered,
                        display && display->xAnswered);
  if (facts.sessionType == "Wayland") {
    // The protocol names no compositor, and the X server beside it
    // (Xwayland) may be run by a window manager of its own (wlroots').
    facts.windowManager = lx::CompositorOfDesktop(currentDesktop);
  } else if (facts.sessionType == "X11" && display) {
    facts.windowManager = display->windowManager;
  }
  return facts;
}

}  // namespace veyrant
