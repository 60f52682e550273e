#include "eduguide/frame_capture.h"

#include <fmt/printf.h>

#include <algorithm>

#include "base/files.h"
#include "base/process.h"
#include "base/timefmt.h"

namespace korvel::eduguide {

double bestFrameTimestamp(const api::ScriptSegment& segment) {
  double length = segment.end_sec - segment.start_sec;
  if (length <= 0.2) return std::max(0.0, base::RoundHundredths(segment.start_sec));
  return base::RoundHundredths(segment.start_sec + 0.45 * length);
}

std::string frameFileName(int number) { return fmt::sprintf("step_%03d.png", number); }

std::vector<std::string> extractFrameArgs(const std::string& videoPath, const std::string& outputPath, double seconds) {
  seconds = std::max(0.0, seconds);
  return {"-y",  "-ss", fmt::sprintf("%.2f", seconds), "-i",   videoPath, "-frames:v", "1", "-vf",
          "scale='min(1280,iw)':-2", "-q:v", "2", outputPath};
}

base::Error extractFrame(const base::Context& ctx, const std::string& ffmpegPath, const std::string& videoPath,
                         const std::string& outputPath, double seconds) {
  seconds = std::max(0.0, seconds);
  auto run = base::RunCombined(ctx, ffmpegPath, extractFrameArgs(videoPath, outputPath, seconds));
  if (!run.ok()) return base::Errorf("error extrayendo captura en %.2fs: %w (%s)", seconds, run.error(), run.value());
  // A moment past the end of the video exits 0 without writing anything.
  if (base::FileSize(outputPath) <= 0) {
    return base::Errorf("error extrayendo captura en %.2fs: %w (%s)", seconds,
                        base::Error("FFmpeg no escribió ninguna imagen"), run.value());
  }
  return {};
}

}  // namespace korvel::eduguide
