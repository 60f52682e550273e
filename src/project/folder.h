// project/folder.h: the creation of project folders. A project folder is
// named by the local time it was made ("20250114-093000", base/timefmt.h);
// two projects made in the same second share it. The time comes from a clock
// the caller may replace, so tests name folders without waiting for one.
#pragma once

#include <functional>
#include <string>

#include "base/result.h"
#include "base/timefmt.h"

namespace korvel::project {

// The time new folders are named by; the system clock when empty.
using Clock = std::function<base::WallClock::time_point()>;
base::WallClock::time_point Now(const Clock& clock);

// Makes "<projectsDir>/<name of the clock's time>" with its missing parents
// (mode 0755); a folder already there is not an error. Gives its path.
base::Result<std::string> NewProjectDir(const std::string& projectsDir, const Clock& clock = {});

}  // namespace korvel::project
