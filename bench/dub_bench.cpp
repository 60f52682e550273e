// dub_bench: how much a dubbed render with burned subtitles costs compared with
// encoding its output once. Builds a 60-second 1280x720 recording with sound and
// an English dub of 10 voiced steps (every other voice outlasting its picture),
// renders it in "freeze" mode with the original sound mixed under the voices,
// then times one plain FFmpeg encode of the same length burning the same
// subtitles, and prints the ratio last.
#include <fmt/format.h>

#include <cstdio>

#include "base/context.h"
#include "base/files.h"
#include "bench_media.h"
#include "dubbing/service.h"
#include "media/ffmpeg.h"
#include "project/dub_folders.h"

using namespace korvel;
using bench::Clock;

int main() {
  const std::string program = media::DetectFFmpeg();
  if (program.empty()) {
    std::fprintf(stderr, "no FFmpeg found\n");
    return 1;
  }
  auto made = base::MakeTempDir("korvel-dub-bench-");
  if (!made.ok()) return 1;
  const std::string dir = *made;
  const std::string raw = base::JoinPath(dir, "raw_capture.mp4");
  const std::string audio = project::dubAudioDir(dir, "en");
  (void)base::MkdirAll(audio);

  std::printf("preparing a 60 s 1280x720 recording and 10 English voices...\n");
  bool ok = bench::makeRecording(program, raw, true);
  dubbing::DubProject dub;
  dub.project_dir = dir;
  dub.target_language = "en";
  dub.sync_mode = "freeze";
  for (int i = 0; ok && i < 10; ++i) {
    std::string wav = base::JoinPath(audio, fmt::format("seg_{:03d}.wav", i + 1));
    const double voice = bench::makeVoice(program, wav, i);
    ok = voice > 0;
    dubbing::DubSegment s;
    s.id = i + 1;
    s.start_sec = i * 6.0;
    s.end_sec = i * 6.0 + 6.0;
    s.narration = fmt::format("Step {}: a short explanation of what happens here", i + 1);
    s.caption = s.narration;
    s.audio_path = wav;
    s.audio_dur_sec = voice;
    dub.segments.push_back(s);
  }
  dubbing::Service service(nullptr, nullptr);
  if (!ok || service.SaveDub(dub)) return 1;

  dubbing::RenderRequest req;
  req.project_dir = dir;
  req.target_language = "en";
  req.sync_mode = "freeze";
  req.mix_original_audio = true;
  req.original_audio_volume = 0.3;
  req.burn_subtitles = true;
  auto t0 = Clock::now();
  auto result = service.RenderDub(base::Context::Background(), req, bench::phaseClock(t0));
  double render = bench::seconds(Clock::now() - t0);
  if (!result.ok()) {
    std::fprintf(stderr, "dub render failed: %s\n", result.error().text().c_str());
    return 1;
  }
  const double length = result->total_duration_sec;
  double plain =
      bench::plainEncode(program, raw, result->subtitles_srt_path, "", length, base::JoinPath(dir, "plain.mp4"));
  (void)base::RemoveAll(dir);
  if (plain <= 0) return 1;

  std::printf("output length      %.2f s (%d steps, %.2f s held)\n", length, result->segments_count,
              result->freeze_added_sec);
  std::printf("RenderDub          %.2f s\n", render);
  std::printf("plain encode       %.2f s\n", plain);
  std::printf("ratio %.2f\n", render / plain);
  return 0;
}
