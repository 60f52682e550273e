#include "recorder/session_type.h"

#include <cstdlib>

#include "base/text.h"

namespace korvel::recorder {

DisplaySession DetectDisplaySession(const SessionEnv& env, bool xDesktopUsable) {
  // A declared "wayland" wins even when an X screen answers, as it can through XWayland. The other
  // variable counts only without a usable X screen.
  if (base::ToLowerAscii(base::TrimSpace(env.xdg_session_type)) == "wayland") return DisplaySession::Wayland;
  if (!base::TrimSpace(env.wayland_display).empty() && !xDesktopUsable) return DisplaySession::Wayland;
  return DisplaySession::X11;
}

SessionEnv CurrentSessionEnv() {
  auto var = [](const char* name) {
    const char* v = std::getenv(name);
    // getenv gives null for an unset variable, which a std::string must not be built from; unset
    // and empty therefore look the same.
    return std::string(v ? v : "");
  };
  return SessionEnv{var("XDG_SESSION_TYPE"), var("WAYLAND_DISPLAY")};
}

DisplaySession CurrentDisplaySession(platform::Desktop& desktop) {
  const SessionEnv env = CurrentSessionEnv();
  // An environment that names no Wayland session is X11 whatever the screen:
  // no desktop is asked (the system's own would open a display connection,
  // which ends the process when that display goes away).
  if (DetectDisplaySession(env, false) == DisplaySession::X11) return DisplaySession::X11;
  if (&desktop != &platform::SystemDesktop()) return DisplaySession::X11;
  // A width above 0 stands for a usable X screen. With WAYLAND_DISPLAY "wayland-0" and no declared
  // type, width 1920 gives X11 and width 0 gives Wayland.
  return DetectDisplaySession(env, desktop.PrimaryScreenSize().width > 0);
}

CaptureLimits CaptureLimitsFor(DisplaySession s, bool portalShortcuts) {
  if (s == DisplaySession::Wayland) return CaptureLimits{"wayland", false, portalShortcuts, false};
  return CaptureLimits{"x11", true, true, true};
}

}  // namespace korvel::recorder
