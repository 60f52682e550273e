// render_bench: how much a full render costs compared with encoding its output
// once. Builds a 60-second 1280x720 project of 10 voiced steps, renders it with
// burned subtitles and a watermark, then times one plain FFmpeg encode of a
// video of the same length carrying the same subtitles and watermark, and
// prints the ratio last.
#include <fmt/format.h>

#include <cstdio>

#include "base/context.h"
#include "base/files.h"
#include "bench_media.h"
#include "media/ffmpeg.h"
#include "render/assembler.h"

using namespace korvel;
using bench::Clock;

int main(int argc, char** argv) {
  // --keep leaves the project folder in place, to look at the rendered video.
  const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
  const std::string program = media::DetectFFmpeg();
  if (program.empty()) {
    std::fprintf(stderr, "no FFmpeg found\n");
    return 1;
  }
  auto made = base::MakeTempDir("korvel-render-bench-");
  if (!made.ok()) return 1;
  const std::string dir = *made;
  const std::string raw = base::JoinPath(dir, "raw_capture.mp4");
  const std::string logo = base::JoinPath(dir, "logo.png");
  (void)base::MkdirAll(base::JoinPath(dir, "audio"));

  std::printf("preparing a 60 s 1280x720 recording and 10 voices...\n");
  bool ok = bench::makeRecording(program, raw, false) &&
            bench::ffmpeg(program, {"-f", "lavfi", "-i", "color=c=orange:s=160x80", "-frames:v", "1", logo});
  render::AssembleRequest req;
  req.project_dir = dir;
  req.raw_video_path = raw;
  req.burn_subtitles = true;
  for (int i = 0; ok && i < 10; ++i) {
    std::string wav = base::JoinPath(dir, fmt::format("audio/seg_{:03d}.wav", i + 1));
    ok = bench::makeVoice(program, wav, i) > 0;
    render::SegmentInput s;
    s.id = i + 1;
    s.start_sec = i * 6.0;
    s.end_sec = i * 6.0 + 6.0;
    s.caption = fmt::format("Paso {}: una explicación breve de lo que se hace aquí", i + 1);
    s.audio_path = wav;
    req.segments.push_back(s);
  }
  render::BrandKitOptions kit;
  kit.enabled = true;
  kit.logo_path = logo;
  kit.watermark_enabled = true;
  req.brand_kit = kit;
  if (!ok) return 1;

  auto t0 = Clock::now();
  auto result = render::Assembler().AssembleSegments(base::Context::Background(), req, bench::phaseClock(t0));
  double assemble = bench::seconds(Clock::now() - t0);
  if (!result.ok()) {
    std::fprintf(stderr, "render failed: %s\n", result.error().text().c_str());
    return 1;
  }
  const double length = result->total_duration_sec;
  double plain =
      bench::plainEncode(program, raw, result->subtitles_path, logo, length, base::JoinPath(dir, "plain.mp4"));
  if (keep)
    std::printf("kept %s\n", result->video_path.c_str());
  else
    (void)base::RemoveAll(dir);
  if (plain <= 0) return 1;

  std::printf("output length      %.2f s (%d steps, %.2f s held)\n", length, result->segments_count,
              result->freeze_added_sec);
  std::printf("AssembleSegments   %.2f s\n", assemble);
  std::printf("plain encode       %.2f s\n", plain);
  std::printf("ratio %.2f\n", assemble / plain);
  return 0;
}
