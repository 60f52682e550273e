// app/leftovers.h: what a studio that died (killed, crashed, out of power)
// left behind, removed when the next studio starts: the atomic writers'
// temporaries (".<name>.tmp-*") in the project folders and the settings
// folder, the render work folders ("render_tmp" and the per-job ones whose
// names start with it), and the PDF printer's browser profiles in the
// temporary folder.
//
// Project and settings folders are shared only by studios of the same user:
// they are swept only by the studio that holds the studio lock (the first one
// running), so a second window never removes the files of a live job. The
// temporary folder is shared by everyone: a profile goes only when it is older
// than this process and no live process owns it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace korvel::app {

inline constexpr const char* kRenderWorkFolderPrefix = "render_tmp";

// The studio lock of a settings folder, held for the life of the process (a
// killed studio's lock goes with it). Answers -1 when another live studio holds it.
int AcquireStudioLock(const std::string& settingsDir);
void ReleaseStudioLock(int fd);

// When this process started (wall clock).
std::chrono::system_clock::time_point ProcessStartTime();

struct LeftoverFolders {
  std::string projectsDir;
  std::vector<std::string> settingsDirs;  // swept for temporaries only, not recursively
};

// Removes the leftovers under the folders; answers the paths removed.
std::vector<std::string> RemoveLeftovers(const LeftoverFolders& folders);

}  // namespace korvel::app
