#include "bench_media.h"

#include <fmt/format.h>

#include <cstdio>

#include "base/context.h"
#include "base/process.h"
#include "render/step_args.h"

namespace korvel::bench {

bool ffmpeg(const std::string& program, std::vector<std::string> args) {
  args.insert(args.begin(), {"-hide_banner", "-loglevel", "error", "-y"});
  auto r = base::RunCombined(base::Context::Background(), program, args);
  if (!r.ok()) std::fprintf(stderr, "ffmpeg failed: %s\n%s\n", r.error().text().c_str(), r->c_str());
  return r.ok();
}

std::function<void(const std::string&, const std::string&, int)> phaseClock(Clock::time_point start) {
  return [start](const std::string& title, const std::string& detail, int percent) {
    std::printf("  %6.2f s  %3d %%  %s %s\n", seconds(Clock::now() - start), percent, title.c_str(), detail.c_str());
  };
}

bool makeRecording(const std::string& program, const std::string& path, bool withSound) {
  std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=60"};
  if (withSound) {
    args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=60", "-c:a", "aac"});
  }
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", path});
  return ffmpeg(program, args);
}

double makeVoice(const std::string& program, const std::string& wav, int i) {
  const double voice = i % 2 ? 6.5 : 4.5;
  bool ok = ffmpeg(program, {"-f", "lavfi", "-i",
                             fmt::format("sine=frequency={}:sample_rate=24000:duration={}", 300 + 20 * i, voice), "-ac",
                             "1", "-c:a", "pcm_s16le", wav});
  return ok ? voice : 0;
}

double plainEncode(const std::string& program, const std::string& raw, const std::string& srtPath,
                   const std::string& logo, double lengthSec, const std::string& output) {
  const std::string hold = fmt::format("tpad=stop_mode=clone:stop_duration={:.3f}", std::max(0.0, lengthSec - 60));
  std::vector<std::string> args = {"-i", raw, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=24000"};
  std::string picture;
  if (!logo.empty()) {
    args.insert(args.end(), {"-i", logo});
    picture = fmt::format(
        "[0:v]{}[held];[2:v]scale=128:-1,format=rgba,colorchannelmixer=aa=0.78[wm];"
        "[held][wm]overlay=W-w-24:H-h-24,{},fps=30,format=yuv420p[v]",
        hold, render::subtitlesFilter(srtPath));
    args.insert(args.end(), {"-filter_complex", picture, "-map", "[v]"});
  } else {
    picture = fmt::format("{},{},fps=30,format=yuv420p", hold, render::subtitlesFilter(srtPath));
    args.insert(args.end(), {"-vf", picture, "-map", "0:v:0"});
  }
  args.insert(args.end(), {"-map",      "1:a:0",      "-t",      fmt::format("{:.3f}", lengthSec),
                           "-c:v",      "libx264",    "-preset", "veryfast",
                           "-crf",      "16",         "-r",      "30",
                           "-c:a",      "aac",        "-ar",     "24000",
                           "-ac",       "1",          "-b:a",    "128k",
                           "-movflags", "+faststart", output});
  auto t0 = Clock::now();
  bool ok = ffmpeg(program, args);
  return ok ? seconds(Clock::now() - t0) : -1;
}

}  // namespace korvel::bench
