// render_memory_bench: whether a long session stays lean. One studio (the App
// with its services, in this process) renders the same small project RENDERS
// times (50 unless given as the first argument) and prints the resident size
// after each render, what the heap holds, and last "growth MB", the resident
// size after the last render over the size after the first (the first render
// warms what every render shares: FFmpeg lookups, fonts, thread pools).
#include <fmt/format.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/app.h"
#include "base/files.h"
#include "media/ffmpeg.h"
#include "render/assemble_request.h"
#include "support/app_builder.h"
#include "support/env_guard.h"
#include "support/test_support.h"

using namespace korvel;

namespace {

double residentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return 0;
}

double heapInUseMB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
  const int renders = argc > 1 ? std::atoi(argv[1]) : 50;
  if (media::DetectFFmpeg().empty()) {
    std::fprintf(stderr, "no FFmpeg found\n");
    return 1;
  }
  testing::TempDir home;
  testing::EnvGuard env;
  env.set("HOME", home.path());
  env.set("XDG_CONFIG_HOME", home.file(".config"));
  const std::string project = base::JoinPath(home.path(), "Videos", "KORVEL Studio", "20250114-093000");
  (void)base::MkdirAll(project);
  const std::string raw = base::JoinPath(project, "raw_capture.mp4");
  testing::MakeTestVideo(raw, 6.0, 320, 180, true);

  render::AssembleRequest req;
  req.project_dir = project;
  req.raw_video_path = raw;
  req.burn_subtitles = true;
  for (int i = 0; i < 3; ++i) {
    render::SegmentInput s;
    s.id = i + 1;
    s.start_sec = 2.0 * i;
    s.end_sec = 2.0 * i + 2.0;
    s.caption = fmt::format("Paso {}: lo que se hace aquí", i + 1);
    req.segments.push_back(s);
  }

  auto app = testing::AppBuilder().start();
  double first = 0;
  for (int i = 1; i <= renders; ++i) {
    auto result = app->RenderSegmentedVideo(req);
    if (!result.ok()) {
      std::fprintf(stderr, "render %d failed: %s\n", i, result.error().text().c_str());
      return 1;
    }
    const double rss = residentMB();
    if (i == 1) first = rss;
    std::printf("render %3d  RSS %7.2f MB  heap in use %6.2f MB\n", i, rss, heapInUseMB());
    std::fflush(stdout);
  }
  std::printf("growth MB %.2f over %d renders after the first\n", residentMB() - first, renders - 1);
  return 0;
}
