// dub_bench: how much a dubbed render with burned subtitles costs compared with
// encoding its output once. For a 60 s 1280x720 recording with sound and an
// English dub of 10 voiced steps, and a 30 s one of 40 (every other voice
// outlasting its picture), renders the dub in "freeze" mode with the original
// sound mixed under the voices and times one plain FFmpeg encode of the same
// length burning the same subtitles, in pairs, the plain encode first in
// every other pair; prints the wall and CPU ratios and the peak memory.
// Usage: dub_bench [pairs]
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/context.h"
#include "base/files.h"
#include "bench_media.h"
#include "dubbing/service.h"
#include "media/ffmpeg.h"
#include "project/dub_folders.h"

using namespace korvel;

namespace {

struct Shape {
  int seconds, steps;
};

bool benchShape(const std::string& program, Shape shape, int pairs) {
  auto made = base::MakeTempDir("korvel-dub-bench-");
  if (!made.ok()) return false;
  const std::string dir = *made;
  const std::string raw = base::JoinPath(dir, "raw_capture.mp4");
  const std::string audio = project::dubAudioDir(dir, "en");
  (void)base::MkdirAll(audio);

  std::printf("preparing a %d s 1280x720 recording and %d English voices...\n", shape.seconds, shape.steps);
  bool ok = bench::makeRecording(program, raw, true, shape.seconds);
  dubbing::DubProject dub;
  dub.project_dir = dir;
  dub.target_language = "en";
  dub.sync_mode = "freeze";
  const double stepSec = static_cast<double>(shape.seconds) / shape.steps;
  for (int i = 0; ok && i < shape.steps; ++i) {
    std::string wav = base::JoinPath(audio, fmt::format("seg_{:03d}.wav", i + 1));
    const double voice = bench::makeVoice(program, wav, i, stepSec);
    ok = voice > 0;
    dubbing::DubSegment s;
    s.id = i + 1;
    s.start_sec = i * stepSec;
    s.end_sec = (i + 1) * stepSec;
    s.narration = fmt::format("Step {}: a short explanation of what happens here", i + 1);
    s.caption = s.narration;
    s.audio_path = wav;
    s.audio_dur_sec = voice;
    dub.segments.push_back(s);
  }
  dubbing::Service service(nullptr, nullptr);
  if (!ok || service.SaveDub(dub)) return false;

  dubbing::RenderRequest req;
  req.project_dir = dir;
  req.target_language = "en";
  req.sync_mode = "freeze";
  req.mix_original_audio = true;
  req.original_audio_volume = 0.3;
  req.burn_subtitles = true;
  std::vector<bench::ChildMeter::Reading> job, plain;
  dubbing::RenderResult result;
  auto renderOnce = [&] {
    bench::ChildMeter meter;
    auto r = service.RenderDub(base::Context::Background(), req);
    job.push_back(meter.stop());
    if (!r.ok()) std::fprintf(stderr, "dub render failed: %s\n", r.error().text().c_str());
    if (r.ok()) result = *r;
    return r.ok();
  };
  auto plainOnce = [&] {
    auto r = bench::plainEncode(program, raw, result.subtitles_srt_path, "", result.total_duration_sec, shape.seconds,
                                base::JoinPath(dir, "plain.mp4"));
    plain.push_back(r);
    return r.wall > 0;
  };
  for (int pair = 0; ok && pair < pairs; ++pair) {
    if (pair % 2 == 1) {
      ok = plainOnce() && renderOnce();
    } else {
      ok = renderOnce() && plainOnce();
    }
    if (ok && pair == 0) {
      std::printf("output length      %.2f s (%d steps, %.2f s held)\n", result.total_duration_sec,
                  result.segments_count, result.freeze_added_sec);
    }
  }
  (void)base::RemoveAll(dir);
  if (!ok) return false;
  bench::printPairs(fmt::format("dub {} s / {} steps", shape.seconds, shape.steps), job, plain);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string program = media::DetectFFmpeg();
  if (program.empty()) {
    std::fprintf(stderr, "no FFmpeg found\n");
    return 1;
  }
  for (Shape shape : {Shape{60, 10}, Shape{30, 40}}) {
    if (!benchShape(program, shape, pairs)) return 1;
  }
  return 0;
}
