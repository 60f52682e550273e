/*
 * Builds FFmpeg argument lists for a thumbnail strip, a mono WAV of a clip and a voice recording,
 * without running anything. Options placed before "-i" apply to the input and those after it to
 * the output, so the order of the items matters.
 */
#include "media/step_media_args.h"

#include <fmt/format.h>

#include <algorithm>

namespace korvel::media {

std::vector<std::string> ThumbnailStripArgs(const std::string& video, double startSec, double endSec, int frames,
                                            int frameWidth, const std::string& out) {
  frames = std::clamp(frames, kMinStripFrames, kMaxStripFrames);
  frameWidth = std::clamp(frameWidth, kMinStripFrameWidth, kMaxStripFrameWidth);
  // The start is raised to 0 before the length is taken, so a range from -2 to 8 gives 8 seconds,
  // not 10. An empty or reversed range gets the minimum length, which also keeps the division
  // below from a zero.
  const double start = std::max(0.0, startSec);
  const double seconds = std::max(kMinStripSeconds, endSec - start);
  // `fps` keeps one picture per stretch, `tile` lays them in a row and emits
  // the row once full (or at the end of the range, padded).
  const std::string filter = fmt::format("fps={:.6f},scale={}:-2,tile={}x1", frames / seconds, frameWidth, frames);
  return {"-y",
          "-ss",
          fmt::format("{:.3f}", start),
          "-t",
          fmt::format("{:.3f}", seconds),
          "-i",
          video,
          "-an",
          "-vf",
          filter,
          "-frames:v",
          "1",
          "-q:v",
          "5",
          out};
}

std::vector<std::string> WaveformWavArgs(const std::string& clip, int sampleRate, const std::string& out) {
  return {"-y",   "-i",        clip, "-vn", "-ac", "1", "-ar", std::to_string(sampleRate),
          "-c:a", "pcm_s16le", "-f", "wav", out};
}

std::vector<std::string> VoiceRecordingArgs(const std::string& source, const std::string& out) {
  // Flushing after each packet puts the sound in the file while the recording is still running.
  return {"-y",   "-f",        "pulse",          "-i", source, "-ac", "1", "-ar", std::to_string(kVoiceSampleRate),
          "-c:a", "pcm_s16le", "-flush_packets", "1",  "-f",   "wav", out};
}

}  // namespace korvel::media
