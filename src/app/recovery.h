// app/recovery.h: finishing, at start, the recordings a previous run of the
// studio could not finish (it was killed, or the machine went down). Each
// such project folder still holds its session journal; its playable
// segments are joined and it becomes an ordinary project.
#pragma once

#include <string>
#include <vector>

#include "base/context.h"

namespace korvel::app {

// "Se recuperó una grabación interrumpida: 20250114-093000 (12.3 s)".
std::string recoveryMessage(const std::string& folderName, double seconds);

// Finishes every abandoned recording in `projectsDir`; answers one message
// per recording that was kept. Folders whose recording is still running (in
// another studio) are left alone.
std::vector<std::string> recoverInterruptedRecordings(const base::Context& ctx, const std::string& projectsDir);

}  // namespace korvel::app
