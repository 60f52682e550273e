// app/import_video.h: the pieces of importing a video file as a new project
// that can be checked without a dialog or FFmpeg.
#pragma once

#include <string>
#include <vector>

#include "app/texts.h"
#include "platform/shell.h"

namespace korvel::app {

// The one filter of the import dialog.
platform::FileFilter importFilter();

// The extension after the last "." of the last path element (after "/" or
// "\"), in lower case: ".mp4" of "C:\clips\A.MP4"; "" when none.
std::string importExtension(const std::string& path);

// FFmpeg's arguments to turn a video into "raw_capture.mp4" (any other
// container, or an MP4 that cannot be kept as it is). A video of odd width or
// height is cropped to the given even frame (0: no crop), as 4:2:0 H.264
// cannot hold an odd size; a variable frame rate is made `constantFps` (0:
// kept); `endSec` > 0 ends picture and sound there (where the picture ends).
std::vector<std::string> importConvertArgs(const std::string& input, const std::string& output, int evenCropWidth = 0,
                                           int evenCropHeight = 0, int constantFps = 0, double endSec = 0);

}  // namespace korvel::app
