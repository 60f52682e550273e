#include "eduguide/frame_capture.h"

#include <fmt/printf.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/files.h"
#include "base/process.h"
#include "base/timefmt.h"
#include "eduguide/texts.h"
#include "project/files.h"
#include "render/step_edits.h"

namespace korvel::eduguide {

double bestFrameTimestamp(const project::ScriptStep& segment) {
  if (segment.end_sec - segment.start_sec <= 0.2) return std::max(0.0, base::RoundHundredths(segment.start_sec));
  // A little before the middle of what the video shows of the step: its cuts left out.
  const double shown = project::KeptPictureSec(segment.start_sec, segment.end_sec, segment.cuts);
  return base::RoundHundredths(project::RecordingMoment(segment, 0.45 * shown));
}

std::string FrameFileName(int number) { return fmt::sprintf(project::kFrameFileFormat, number); }

std::vector<std::string> ExtractFrameArgs(const std::string& videoPath, const std::string& outputPath, double seconds,
                                          const std::vector<project::Redaction>& redactions) {
  seconds = std::max(0.0, seconds);
  const std::string boxes = render::RedactionFilterAt(seconds, redactions);
  return {"-y",   "-ss",     fmt::sprintf("%.2f", seconds),
          "-i",   videoPath, "-frames:v",
          "1",    "-vf",     (boxes.empty() ? "" : boxes + ",") + "scale='min(1280,iw)':-2",
          "-q:v", "2",       outputPath};
}

base::Error extractFrame(const base::Context& ctx, const std::string& ffmpegPath, const std::string& videoPath,
                         const std::string& outputPath, double seconds,
                         const std::vector<project::Redaction>& redactions) {
  seconds = std::max(0.0, seconds);
  // FFmpeg writes beside the target (same extension, so the same image
  // format), and the frame replaces the target only once it exists: a moment
  // past the end of the video exits 0 without writing anything, and the
  // screenshot taken before must then neither pass for the new one nor be lost.
  const std::string partial = base::TempSiblingPath(outputPath);
  auto run = base::RunCombined(ctx, ffmpegPath, ExtractFrameArgs(videoPath, partial, seconds, redactions));
  base::Error err;
  if (!run.ok()) {
    err = base::Errorf(kFrameFailedFmt, seconds, run.error(), run.value());
  } else if (base::FileSize(partial) <= 0) {
    err = base::Errorf(kFrameFailedFmt, seconds, base::Error(kFFmpegWroteNoImage), run.value());
  } else {
    std::error_code ec;
    std::filesystem::rename(partial, outputPath, ec);
    if (ec) err = base::Errorf(kFrameFileFailedFmt, seconds, ec.message());
  }
  if (err)
    base::IgnoreError(base::RemoveFile(partial),
                      "the frame failed, which is the answer; the partial file is a hidden name");
  return err;
}

}  // namespace korvel::eduguide
