// platform/open_external.h: handing a folder, a file or a web address to the
// desktop ("xdg-open"), as a double click would. The opener is started
// detached with the target as its single argument, never through a shell, so
// no character of a path or address can become a command.
#pragma once

#include <string>

#include "base/error.h"

namespace korvel::platform {

// The program that opens targets with the user's default handler.
inline constexpr const char* kDesktopOpener = "xdg-open";

// Starts the opener on `target` (an absolute path, or an http/https address)
// without waiting; anything else is refused, and only a failure to start it
// is reported.
base::Error OpenExternal(const std::string& target);

}  // namespace korvel::platform
