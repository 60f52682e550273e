// render_bench: how much a full render costs compared with encoding its output
// once. For a 60 s recording of 10 voiced steps and a 30 s one of 40, renders
// the 1280x720 project with burned subtitles and a watermark, and times one
// plain FFmpeg encode of a video of the same length carrying the same
// subtitles and watermark; the two in pairs, the plain encode first in every
// other pair. Prints the wall ratio, the CPU ratio (the FFmpeg children's CPU
// time over the plain encode's) and the children's peak memory together.
// Usage: render_bench [pairs] [--keep]
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/context.h"
#include "base/files.h"
#include "bench_media.h"
#include "media/ffmpeg.h"
#include "render/assembler.h"

using namespace korvel;

namespace {

struct Shape {
  int seconds, steps;
};

bool benchShape(const std::string& program, Shape shape, int pairs, bool keep) {
  auto made = base::MakeTempDir("korvel-render-bench-");
  if (!made.ok()) return false;
  const std::string dir = *made;
  const std::string raw = base::JoinPath(dir, "raw_capture.mp4");
  const std::string logo = base::JoinPath(dir, "logo.png");
  (void)base::MkdirAll(base::JoinPath(dir, "audio"));

  std::printf("preparing a %d s 1280x720 recording and %d voices...\n", shape.seconds, shape.steps);
  bool ok = bench::makeRecording(program, raw, false, shape.seconds) &&
            bench::ffmpeg(program, {"-f", "lavfi", "-i", "color=c=orange:s=160x80", "-frames:v", "1", logo});
  render::AssembleRequest req;
  req.project_dir = dir;
  req.raw_video_path = raw;
  req.burn_subtitles = true;
  const double stepSec = static_cast<double>(shape.seconds) / shape.steps;
  for (int i = 0; ok && i < shape.steps; ++i) {
    std::string wav = base::JoinPath(dir, fmt::format("audio/seg_{:03d}.wav", i + 1));
    ok = bench::makeVoice(program, wav, i, stepSec) > 0;
    render::SegmentInput s;
    s.id = i + 1;
    s.start_sec = i * stepSec;
    s.end_sec = (i + 1) * stepSec;
    s.caption = fmt::format("Paso {}: una explicación breve de lo que se hace aquí", i + 1);
    s.audio_path = wav;
    req.segments.push_back(s);
  }
  render::BrandKitOptions kit;
  kit.enabled = true;
  kit.logo_path = logo;
  kit.watermark_enabled = true;
  req.brand_kit = kit;
  if (!ok) return false;

  std::vector<bench::ChildMeter::Reading> job, plain;
  for (int pair = 0; ok && pair < pairs; ++pair) {
    render::AssembleResult result;
    auto renderOnce = [&] {
      bench::ChildMeter meter;
      auto r = render::Assembler().AssembleSegments(base::Context::Background(), req);
      job.push_back(meter.stop());
      if (!r.ok()) std::fprintf(stderr, "render failed: %s\n", r.error().text().c_str());
      if (r.ok()) result = *r;
      return r.ok();
    };
    auto plainOnce = [&] {
      // The plain encode burns the render's subtitles file; it stays the same
      // from one render to the next.
      const double length = result.total_duration_sec > 0 ? result.total_duration_sec : shape.seconds;
      auto r = bench::plainEncode(program, raw, base::JoinPath(dir, "subtitles.srt"), logo, length, shape.seconds,
                                  base::JoinPath(dir, "plain.mp4"));
      plain.push_back(r);
      return r.wall > 0;
    };
    if (pair == 0) ok = renderOnce();  // the subtitles file the plain encode burns
    if (pair % 2 == 1) {
      ok = ok && plainOnce() && renderOnce();
    } else {
      if (pair != 0) ok = renderOnce();
      ok = ok && plainOnce();
    }
    if (ok && pair == 0) {
      std::printf("output length      %.2f s (%d steps, %.2f s held)\n", result.total_duration_sec,
                  result.segments_count, result.freeze_added_sec);
    }
  }
  if (keep)
    std::printf("kept %s\n", dir.c_str());
  else
    (void)base::RemoveAll(dir);
  if (!ok) return false;
  bench::printPairs(fmt::format("render {} s / {} steps", shape.seconds, shape.steps), job, plain);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 3;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keep") == 0)
      keep = true;  // leaves the project folders in place, to look at the videos
    else
      pairs = std::max(1, std::atoi(argv[i]));
  }
  const std::string program = media::DetectFFmpeg();
  if (program.empty()) {
    std::fprintf(stderr, "no FFmpeg found\n");
    return 1;
  }
  for (Shape shape : {Shape{60, 10}, Shape{30, 40}}) {
    if (!benchShape(program, shape, pairs, keep)) return 1;
  }
  return 0;
}
