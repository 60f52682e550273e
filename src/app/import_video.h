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

// FFmpeg's arguments to turn a non-MP4 video into "raw_capture.mp4". A video
// of odd width or height is cropped to the given even frame (0: no crop), as
// 4:2:0 H.264 cannot hold an odd size.
std::vector<std::string> importConvertArgs(const std::string& input, const std::string& output, int evenCropWidth = 0,
                                           int evenCropHeight = 0);

}  // namespace korvel::app
