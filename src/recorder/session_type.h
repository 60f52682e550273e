// recorder/session_type.h: which capture a desktop session allows. In a
// Wayland session an X11 grab sees, at best, the X11 windows of XWayland; the
// screen is reached through the desktop portal instead.
#pragma once

#include <string>

#include "base/json_fields.h"
#include "platform/desktop.h"

namespace korvel::recorder {

enum class DisplaySession { X11, Wayland };

// What the environment says about the session.
struct SessionEnv {
  std::string xdg_session_type;  // XDG_SESSION_TYPE
  std::string wayland_display;  // WAYLAND_DISPLAY
};

// Wayland when the session says so (XDG_SESSION_TYPE "wayland", in any case),
// or when a Wayland display is named and no X display can be used for the
// desktop; X11 otherwise.
DisplaySession DetectDisplaySession(const SessionEnv& env, bool xDesktopUsable);

// The environment of this process.
SessionEnv CurrentSessionEnv();

// The session this process records in: the environment, and whether
// `desktop` reaches an X screen. Only the system's own desktop can be in a
// Wayland session; any other (a test's stand-in) records as X11 does.
DisplaySession CurrentDisplaySession(platform::Desktop& desktop);

// What a recording can do in a session, so the page can say so before the
// user starts rather than fail late. Wayland lets no program list the other
// windows (the portal's dialog picks the screen or window), grab keys for the
// whole desktop (unless its portal binds them) or see clicks made in other
// programs.
struct CaptureLimits {
  std::string session;  // "x11" or "wayland"
  bool window_list = true;  // open windows are listed and picked by title
  bool global_hotkeys = true;  // F9 and F10 reach the studio from any program
  bool click_tracking = true;  // clicks anywhere on the screen are logged
  // The desktop shows status icons, where the recording's controls go (set
  // by the application, which asks its shell).
  bool status_area = true;
  KORVEL_JSON_RECORD(CaptureLimits);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("session", s.session);
    v("window_list", s.window_list);
    v("global_hotkeys", s.global_hotkeys);
    v("click_tracking", s.click_tracking);
    v("status_area", s.status_area);
  }
};
// `portalShortcuts`: the session's portal binds F9 and F10 (GlobalShortcuts).
CaptureLimits CaptureLimitsFor(DisplaySession s, bool portalShortcuts = false);

}  // namespace korvel::recorder
