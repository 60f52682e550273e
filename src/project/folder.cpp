/*
 * Turns a clock reading into a project folder that exists by the time its path is returned.
 */
#include "project/folder.h"

#include "base/files.h"

namespace korvel::project {

// Calling an empty std::function would throw.
base::WallClock::time_point Now(const Clock& clock) { return clock ? clock() : base::WallClock::now(); }

base::Result<std::string> NewProjectDir(const std::string& projectsDir, const Clock& clock) {
  std::string dir = base::JoinPath(projectsDir, base::FormatProjectFolderName(Now(clock)));
  RETURN_IF_ERROR(base::MkdirAll(dir, 0755));
  return dir;
}

}  // namespace korvel::project
