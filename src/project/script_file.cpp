/*
 * Reads and writes the project's script, and mends its links to narration clips on loading.
 * LoadProjectScript starts from what ReadScript decodes and changes only that copy in memory, so
 * mended paths and lengths reach the disk only through a later SaveScript.
 */
#include "project/script_file.h"

#include <fmt/printf.h>

#include "base/files.h"
#include "base/timefmt.h"
#include "media/wav.h"
#include "project/files.h"

namespace korvel::project {

double MeasuredClipDuration(const std::string& path) { return base::RoundHundredths(media::MeasureWavDuration(path)); }

base::Result<Script> ReadScript(const std::string& projectDir) {
  TRY(std::string text, base::ReadFile(base::JoinPath(projectDir, kScriptFile)));
  return base::DecodeRecord<Script>(text);
}

base::Result<Script> LoadProjectScript(const std::string& projectDir) {
  TRY(Script script, ReadScript(projectDir));
  const std::string audioDir = base::JoinPath(projectDir, kAudioFolder);
  for (auto& seg : script.segments) {
    if (seg.audio_path.empty() || !base::PathExists(seg.audio_path)) {
      // The first file found wins. With neither there, the stored path and length stay as they
      // were.
      for (const char* ext : {"wav", "mp3"}) {
        std::string clip = base::JoinPath(audioDir, fmt::sprintf(kClipFileFormat, seg.id, ext));
        if (base::PathExists(clip)) {
          seg.audio_path = clip;
          // The stored length belonged to the former clip, so it is replaced along with the path.
          seg.audio_dur_sec = MeasuredClipDuration(clip);
          break;
        }
      }
    } else if (seg.audio_dur_sec <= 0) {
      seg.audio_dur_sec = MeasuredClipDuration(seg.audio_path);
    }
  }
  return script;
}

base::Error SaveScript(const std::string& projectDir, const Script& script) {
  return base::WriteJsonFile(base::JoinPath(projectDir, kScriptFile), script.toJson(), 0644);
}

}  // namespace korvel::project
