#include "media/ffmpeg.h"

#include "base/files.h"

namespace korvel::media {

std::string DetectFFmpegFrom(const std::string& executableDir) {
  if (!executableDir.empty()) {
    // Any entry at that path counts: a bundled copy is trusted as it is.
    std::string beside = base::JoinPath(executableDir, kFFmpegFileName);
    if (base::PathExists(beside)) return beside;
  }
  return base::LookPath("ffmpeg");
}

std::string DetectFFmpeg() { return DetectFFmpegFrom(base::ExecutableDir()); }

}  // namespace korvel::media
