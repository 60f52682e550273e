// eduguide/frame_capture.h: the screenshots of a guide. Each step shows one
// frame of "raw_capture.mp4", taken a little before the middle of its segment
// (where the action is usually visible) and scaled down to at most 1280 wide.
#pragma once

#include <string>
#include <vector>

#include "api/records.h"
#include "base/context.h"
#include "base/error.h"

namespace korvel::eduguide {

// The moment of a segment shown as its screenshot, in seconds.
double bestFrameTimestamp(const api::ScriptSegment& segment);
// "step_%03d.png" with the step number.
std::string frameFileName(int number);
// FFmpeg's arguments for one frame at `seconds` (negative counts as 0).
std::vector<std::string> extractFrameArgs(const std::string& videoPath, const std::string& outputPath, double seconds);
// Writes the frame at `seconds` of the video as an image file.
base::Error extractFrame(const base::Context& ctx, const std::string& ffmpegPath, const std::string& videoPath,
                         const std::string& outputPath, double seconds);

}  // namespace korvel::eduguide
