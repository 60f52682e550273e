// app/job_notices.h: the desktop notification at the end of a long job. A
// render, dub, guide export (or any other of the long jobs) that took more
// than 10 s says it ended, or why it failed, through the desktop's
// notifications, unless the user is looking at the studio's window. A job
// the user cancelled says nothing: they know.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "base/error.h"
#include "platform/shell.h"

namespace korvel::app {

struct JobNotice {
  std::string tag;  // the job's name: a later end of the same job replaces its notice
  std::string title;
  std::string body;
};

// The jobs that end with a notice.
const std::set<std::string>& NotifiedJobs();

// The notice for `job` ending after `seconds` with `err` (none: it ended
// well), or nothing: a short job, a cancelled one, a job that has no notice,
// or one that ended while the window had the focus.
std::optional<JobNotice> JobEndNotice(const std::string& job, double seconds, const base::Error& err,
                                      bool windowFocused);

// Wraps the handlers of NotifiedJobs() in `methods`: at each end, asks
// `focused` and hands the notice, if any, to `notify`.
void NotifyJobEnds(platform::MethodTable& methods, std::function<bool()> focused,
                   std::function<void(const JobNotice&)> notify);

}  // namespace korvel::app
