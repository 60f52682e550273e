#include "bench_media.h"

#include <fmt/format.h>

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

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

bool makeRecording(const std::string& program, const std::string& path, bool withSound, int seconds) {
  std::vector<std::string> args = {"-f", "lavfi", "-i",
                                   fmt::format("testsrc2=size=1280x720:rate=30:duration={}", seconds)};
  if (withSound) {
    args.insert(args.end(), {"-f", "lavfi", "-i",
                             fmt::format("sine=frequency=220:sample_rate=48000:duration={}", seconds), "-c:a", "aac"});
  }
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", path});
  return ffmpeg(program, args);
}

double makeVoice(const std::string& program, const std::string& wav, int i, double stepSec) {
  const double voice = i % 2 ? stepSec * 13 / 12 : stepSec * 3 / 4;
  bool ok = ffmpeg(program, {"-f", "lavfi", "-i",
                             fmt::format("sine=frequency={}:sample_rate=24000:duration={}", 300 + 20 * i, voice), "-ac",
                             "1", "-c:a", "pcm_s16le", wav});
  return ok ? voice : 0;
}

namespace {
double childCpu() {
  rusage u{};
  ::getrusage(RUSAGE_CHILDREN, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// The resident memory of this process's children and their children, in kB.
long childrenRssKb() {
  const pid_t self = ::getpid();
  std::vector<std::pair<pid_t, pid_t>> procs;  // (pid, parent)
  std::vector<long> rss;
  if (DIR* d = ::opendir("/proc")) {
    while (dirent* e = ::readdir(d)) {
      const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
      if (pid <= 0) continue;
      std::ifstream status(fmt::format("/proc/{}/status", pid));
      std::string key;
      long parent = 0, kb = 0;
      for (std::string line; std::getline(status, line);) {
        if (line.rfind("PPid:", 0) == 0) parent = std::atol(line.c_str() + 5);
        if (line.rfind("VmRSS:", 0) == 0) kb = std::atol(line.c_str() + 6);
      }
      procs.emplace_back(pid, static_cast<pid_t>(parent));
      rss.push_back(kb);
    }
    ::closedir(d);
  }
  std::vector<pid_t> ours = {self};
  long total = 0;
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < procs.size(); ++i) {
      if (procs[i].first == self || std::find(ours.begin(), ours.end(), procs[i].first) != ours.end()) continue;
      if (std::find(ours.begin(), ours.end(), procs[i].second) == ours.end()) continue;
      ours.push_back(procs[i].first);
      total += rss[i];
      grew = true;
    }
  }
  return total;
}
}  // namespace

struct ChildMeter::State {
  Clock::time_point start = Clock::now();
  double cpu = childCpu();
  std::atomic<bool> done{false};
  std::atomic<long> peak{0};
  std::thread sampler;
};

ChildMeter::ChildMeter() : state_(new State) {
  state_->sampler = std::thread([s = state_] {
    while (!s->done) {
      const long now = childrenRssKb();
      if (now > s->peak) s->peak = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
}

ChildMeter::~ChildMeter() {
  state_->done = true;
  if (state_->sampler.joinable()) state_->sampler.join();
  delete state_;
}

ChildMeter::Reading ChildMeter::stop() {
  state_->done = true;
  if (state_->sampler.joinable()) state_->sampler.join();
  return {seconds(Clock::now() - state_->start), childCpu() - state_->cpu, state_->peak / 1024.0};
}

int usableCores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

Spread spread(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2};
}

void printPairs(const std::string& what, const std::vector<ChildMeter::Reading>& job,
                const std::vector<ChildMeter::Reading>& plain) {
  std::vector<double> wall, cpu, jobRss, plainRss, jobWall, plainWall;
  for (size_t i = 0; i < job.size() && i < plain.size(); ++i) {
    wall.push_back(job[i].wall / plain[i].wall);
    cpu.push_back(job[i].cpu / plain[i].cpu);
    jobRss.push_back(job[i].peak_rss_mb);
    plainRss.push_back(plain[i].peak_rss_mb);
    jobWall.push_back(job[i].wall);
    plainWall.push_back(plain[i].wall);
  }
  auto show = [](const char* name, const Spread& s, const char* unit) {
    std::printf("  %-28s min %7.2f  median %7.2f %s\n", name, s.min, s.median, unit);
  };
  std::printf("%s: %zu pairs on %d cores (the plain encode first in every other pair)\n", what.c_str(), wall.size(),
              usableCores());
  show("job wall", spread(jobWall), "s");
  show("plain encode wall", spread(plainWall), "s");
  show("wall ratio", spread(wall), "");
  show("CPU ratio (children)", spread(cpu), "");
  show("job children peak RSS", spread(jobRss), "MB");
  show("plain encode peak RSS", spread(plainRss), "MB");
}

ChildMeter::Reading plainEncode(const std::string& program, const std::string& raw, const std::string& srtPath,
                                const std::string& logo, double lengthSec, double recordingSec,
                                const std::string& output) {
  const std::string hold =
      fmt::format("tpad=stop_mode=clone:stop_duration={:.3f}", std::max(0.0, lengthSec - recordingSec));
  std::vector<std::string> args = {"-i", raw, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=24000"};
  std::string picture;
  if (!logo.empty()) {
    args.insert(args.end(), {"-i", logo});
    picture = fmt::format(
        "[0:v]{}[held];[2:v]scale=128:-1,format=rgba,colorchannelmixer=aa=0.78[wm];"
        "[held][wm]overlay=W-w-24:H-h-24,{},fps=30,format=yuv420p[v]",
        hold, render::SubtitlesFilter(srtPath));
    args.insert(args.end(), {"-filter_complex", picture, "-map", "[v]"});
  } else {
    picture = fmt::format("{},{},fps=30,format=yuv420p", hold, render::SubtitlesFilter(srtPath));
    args.insert(args.end(), {"-vf", picture, "-map", "0:v:0"});
  }
  args.insert(args.end(), {"-map",      "1:a:0",      "-t",      fmt::format("{:.3f}", lengthSec),
                           "-c:v",      "libx264",    "-preset", "veryfast",
                           "-crf",      "16",         "-r",      "30",
                           "-c:a",      "aac",        "-ar",     "24000",
                           "-ac",       "1",          "-b:a",    "128k",
                           "-movflags", "+faststart", output});
  ChildMeter meter;
  bool ok = ffmpeg(program, args);
  ChildMeter::Reading r = meter.stop();
  if (!ok) r.wall = -1;
  return r;
}

}  // namespace korvel::bench
