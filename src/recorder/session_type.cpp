#include "recorder/session_type.h"

#include <cstdlib>

#include "base/text.h"

namespace korvel::recorder {

DisplaySession DetectDisplaySession(const SessionEnv& env, bool xDesktopUsable) {
  if (base::ToLowerAscii(base::TrimSpace(env.xdg_session_type)) == "wayland") return DisplaySession::Wayland;
  if (!base::TrimSpace(env.wayland_display).empty() && !xDesktopUsable) return DisplaySession::Wayland;
  return DisplaySession::X11;
}

SessionEnv CurrentSessionEnv() {
  auto var = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  return SessionEnv{var("XDG_SESSION_TYPE"), var("WAYLAND_DISPLAY")};
}

}  // namespace korvel::recorder
