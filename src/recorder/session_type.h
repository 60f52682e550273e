// recorder/session_type.h: which capture a desktop session allows. In a
// Wayland session an X11 grab sees, at best, the X11 windows of XWayland; the
// screen is reached through the desktop portal instead.
#pragma once

#include <string>

namespace korvel::recorder {

enum class DisplaySession { X11, Wayland };

// What the environment says about the session.
struct SessionEnv {
  std::string xdg_session_type;  // XDG_SESSION_TYPE
  std::string wayland_display;   // WAYLAND_DISPLAY
};

// Wayland when the session says so (XDG_SESSION_TYPE "wayland", in any case),
// or when a Wayland display is named and no X display can be used for the
// desktop; X11 otherwise.
DisplaySession DetectDisplaySession(const SessionEnv& env, bool xDesktopUsable);

// The environment of this process.
SessionEnv CurrentSessionEnv();

}  // namespace korvel::recorder
