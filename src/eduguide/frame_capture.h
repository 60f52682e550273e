// eduguide/frame_capture.h: the screenshots of a guide. Each step shows one
// frame of "raw_capture.mp4", taken a little before the middle of what the
// video shows of its segment (where the action is usually visible), with the
// script's solid boxes over it, and scaled down to at most 1280 wide.
#pragma once

#include <string>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "project/script.h"

namespace korvel::eduguide {

// The moment of a segment shown as its screenshot, in seconds.
double bestFrameTimestamp(const project::ScriptStep& segment);
// "step_%03d.png" with the step number.
std::string FrameFileName(int number);
// FFmpeg's arguments for one frame at `seconds` (negative counts as 0), with
// the script's boxes that cover that moment drawn over it.
std::vector<std::string> ExtractFrameArgs(const std::string& videoPath, const std::string& outputPath, double seconds,
                                          const std::vector<project::Redaction>& redactions = {});
// Writes the frame at `seconds` of the video as an image file.
base::Error extractFrame(const base::Context& ctx, const std::string& ffmpegPath, const std::string& videoPath,
                         const std::string& outputPath, double seconds,
                         const std::vector<project::Redaction>& redactions = {});

}  // namespace korvel::eduguide
