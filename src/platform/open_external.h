// platform/open_external.h: handing a folder, a file or a web address to the
// desktop ("xdg-open"), as a double click would. The opener is started
// detached with the target as its single argument, never through a shell, so
// no character of a path or address can become a command. An opener that
// gives up at once (no program for that kind of file) is reported as an error.
#pragma once

#include <chrono>
#include <string>

#include "base/error.h"

namespace korvel::platform {

// The program that opens targets with the user's default handler.
inline constexpr const char* kDesktopOpener = "xdg-open";

// How long an opener is watched for giving up before it counts as started.
inline constexpr std::chrono::milliseconds kOpenerGrace{1500};

// Starts the opener on `target` (an absolute path, or an http/https address);
// anything else is refused. Reported: a failure to start it, and an exit
// with a failure status within the grace time.
base::Error OpenExternal(const std::string& target);
// The same with another opener program and grace time (tests).
base::Error OpenWithOpener(const std::string& opener, const std::string& target, std::chrono::milliseconds grace);

}  // namespace korvel::platform
