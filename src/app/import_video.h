// app/import_video.h: importing a video file as a new project, and the pieces
// of it that can be checked without a dialog or FFmpeg.
#pragma once

#include <string>
#include <vector>

#include "app/project_summary.h"
#include "app/texts.h"
#include "base/context.h"
#include "base/progress.h"
#include "base/result.h"
#include "platform/shell.h"
#include "project/folder.h"

namespace korvel::app {

// The one filter of the import dialog.
platform::FileFilter ImportFilter();

// The extension after the last "." of the last path element (after "/" or
// "\"), in lower case: ".mp4" of "C:\clips\A.MP4"; "" when none.
std::string ImportExtension(const std::string& path);

// FFmpeg's arguments to turn a video into "raw_capture.mp4" (any other
// container, or an MP4 that cannot be kept as it is). A video of odd width or
// height is cropped to the given even frame (0: no crop), as 4:2:0 H.264
// cannot hold an odd size; a variable frame rate is made `constantFps` (0:
// kept); `endSec` > 0 ends picture and sound there (where the picture ends).
std::vector<std::string> ImportConvertArgs(const std::string& input, const std::string& output, int evenCropWidth = 0,
                                           int evenCropHeight = 0, int constantFps = 0, double endSec = 0);

// Imports the video file `source` as a new project folder (named by `clock`):
// an MP4 kept as it is, anything else (or an MP4 whose picture and sound do
// not end together at a constant rate) converted, then its proxy, with
// progress to `progress`. A failure or the end of `ctx` keeps nothing.
base::Result<ProjectSummary> ImportVideo(const base::Context& ctx, const std::string& source,
                                         const project::Clock& clock, const base::ProgressFunc& progress);

}  // namespace korvel::app
