// app/job_log.h: diagnostics lines for the studio's jobs. The long bound
// methods (recording, analysis, narration, renders, publication, Autopilot,
// dubbing, guides, log-in) write one line when they start and one when they
// end or fail, with the time they took and the error's text and technical detail; never their
// arguments, which hold passwords and codes.
#pragma once

#include <set>
#include <string>

#include "platform/shell.h"

namespace korvel::app {

// The bound methods whose calls are logged.
const std::set<std::string>& LoggedJobs();

// Wraps the handlers of `methods` named in `jobs` so their calls are logged
// through `log` (base::LogLine in the studio).
void LogJobCalls(platform::MethodTable& methods, const std::set<std::string>& jobs,
                 std::function<void(const std::string&)> log);

}  // namespace korvel::app
