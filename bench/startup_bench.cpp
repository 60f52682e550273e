// startup_bench: how soon the studio's window is usable, and what it weighs.
// On a private Xvfb screen it starts the studio (this program again, in its
// studio role: the real application, page and GTK window, with the first
// bound-method call noted) several times and prints, for each start, the time
// from starting the process to the page's first bridge call, then min and
// median. The last start is left idle for a while and the PSS of its whole
// process tree (the studio and WebKit's processes) is summed from
// /proc/*/smaps_rollup. Beside it, the distinct resident pages of the tree
// (from /proc/*/pagemap): PSS splits a page shared with other WebKit programs
// of the desktop among them, so it reads lower the more of them run; the
// distinct pages count each physical page the tree maps once, whoever else
// maps it. Reading page frame numbers needs root (CAP_SYS_ADMIN); without it
// the figure is left out and the bench says so.
//
//   startup_bench [starts=7] [idle_seconds=8]
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "base/files.h"
#include "base/process.h"
#include "cdp/process_tree.h"
#include "platform/gtk_shell.h"
#include "support/xvfb_server.h"

namespace {

using namespace korvel;

double monotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The studio role: RunStudio's studio with every bound method wrapped so that
// the first call writes the moment it arrived (CLOCK_MONOTONIC, shared by all
// processes) into `markFile`.
int runStudio(const std::string& markFile) {
  const double entered = monotonicSeconds();
  std::signal(SIGPIPE, SIG_IGN);
  if (!platform::GtkShell::OpenDisplay()) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  auto app = app::NewApp();
  const double built = monotonicSeconds();
  platform::GtkShell shell;
  app->setShell(&shell);
  platform::AppOptions options = app::StudioOptions(*app);
  auto first = std::make_shared<std::atomic<bool>>(false);
  for (auto& m : options.methods) {
    auto inner = m.handler;
    m.handler = [inner, first, markFile, entered, built](const base::Json& args) {
      if (!first->exchange(true)) {
        std::string at =
            std::to_string(monotonicSeconds()) + " " + std::to_string(entered) + " " + std::to_string(built);
        (void)base::WriteFileAtomic(markFile, at);
      }
      return inner(args);
    };
  }
  base::Error err = shell.Run(options);
  if (err) std::fprintf(stderr, "%s\n", err.text().c_str());
  return err ? 1 : 0;
}

struct Pss {
  long long total = 0, anon = 0, file = 0;  // kB
};

Pss pssOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  Pss p;
  while (in >> key) {
    long long kb = 0;
    if (key == "Pss:" || key == "Pss_Anon:" || key == "Pss_File:") in >> kb;
    if (key == "Pss:") p.total = kb;
    if (key == "Pss_Anon:") p.anon = kb;
    if (key == "Pss_File:") p.file = kb;
    in.ignore(4096, '\n');
  }
  return p;
}

// Every physical page resident in any of `pids`, once. Reserved address space
// without access (WebKit reserves tens of gigabytes) is skipped: nothing of it
// is resident. Answers false when the kernel hides the frame numbers.
bool residentFrames(int pid, std::set<uint64_t>& frames) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::FILE* pagemap = std::fopen(("/proc/" + std::to_string(pid) + "/pagemap").c_str(), "rb");
  if (!pagemap) return false;
  const long pageSize = sysconf(_SC_PAGESIZE);
  bool sawFrame = false, sawPresent = false;
  std::string line;
  std::vector<uint64_t> entries;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    if (perms.size() < 3 || perms.substr(0, 3) == "---") continue;
    const auto dash = range.find('-');
    const uint64_t begin = std::stoull(range.substr(0, dash), nullptr, 16);
    const uint64_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
    const uint64_t pages = (end - begin) / static_cast<uint64_t>(pageSize);
    entries.resize(pages);
    if (pages == 0 || std::fseek(pagemap, static_cast<long>(begin / pageSize * 8), SEEK_SET) != 0) continue;
    const size_t got = std::fread(entries.data(), 8, pages, pagemap);
    for (size_t i = 0; i < got; ++i) {
      if (!(entries[i] >> 63 & 1)) continue;  // not resident (swapped pages do not count)
      sawPresent = true;
      const uint64_t frame = entries[i] & ((uint64_t{1} << 55) - 1);
      if (frame == 0) continue;
      sawFrame = true;
      frames.insert(frame);
    }
  }
  std::fclose(pagemap);
  return sawFrame || !sawPresent;
}

std::string processName(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

struct Start {
  double seconds = -1;  // start to first call; -1 when it never came
  long long pss_kb = 0;
  long long distinct_kb = -1;  // -1 when the frame numbers were hidden
};

Start startOnce(const std::string& self, const testing::XvfbServer& x, const std::string& home, int idleSeconds) {
  const std::string mark = base::JoinPath(home, "first-call");
  (void)base::RemoveFile(mark);
  base::ProcessOptions opts;
  opts.capture_output = false;
  opts.extra_env = {x.envEntry(), "HOME=" + home, "XDG_CONFIG_HOME=" + base::JoinPath(home, ".config")};
  const double began = monotonicSeconds();
  auto proc = base::Process::Start(base::Context::Background(), self, {"--studio", mark}, opts);
  if (!proc.ok()) {
    std::fprintf(stderr, "could not start the studio: %s\n", proc.error().text().c_str());
    return {};
  }
  Start s;
  for (int i = 0; i < 3000 && !base::PathExists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto at = base::ReadFile(mark);
  if (at.ok()) {
    double first = 0, entered = 0, built = 0;
    std::sscanf(at->c_str(), "%lf %lf %lf", &first, &entered, &built);
    s.seconds = first - began;
    std::printf("  main entered at %.3f s, application built at %.3f s\n", entered - began, built - began);
  }
  if (idleSeconds > 0) {
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    std::set<uint64_t> frames;
    bool framesVisible = true;
    for (int pid : cdp::StillRunning(cdp::ProcessTree((*proc)->pid()))) {
      framesVisible = residentFrames(pid, frames) && framesVisible;
      Pss p = pssOf(pid);
      std::printf("  pss %-16s %7.1f MB (anonymous %.1f, files %.1f)\n", processName(pid).c_str(),
                  static_cast<double>(p.total) / 1024.0, static_cast<double>(p.anon) / 1024.0,
                  static_cast<double>(p.file) / 1024.0);
      s.pss_kb += p.total;
    }
    if (framesVisible) s.distinct_kb = static_cast<long long>(frames.size()) * sysconf(_SC_PAGESIZE) / 1024;
  }
  ::kill((*proc)->pid(), SIGTERM);  // closes the window like the user would
  (void)(*proc)->Wait();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--studio") return runStudio(argv[2]);
  const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const int idle = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
  auto x = testing::XvfbServer::Start(1280, 800);
  if (!x.ok()) {
    std::fprintf(stderr, "no Xvfb: %s\n", x.error().text().c_str());
    return 1;
  }
  auto home = base::MakeTempDir("korvel-startup-bench-");
  if (!home.ok()) return 1;
  const std::string self = base::JoinPath(base::ExecutableDir(), "startup_bench");
  std::vector<double> times;
  long long pss = 0, distinct = -1;
  for (int i = 0; i < starts; ++i) {
    Start s = startOnce(self, **x, *home, i + 1 == starts ? idle : 0);
    if (s.seconds < 0) {
      std::fprintf(stderr, "start %d: no bridge call within 15 s\n", i + 1);
      continue;
    }
    std::printf("start %d: %.3f s to the first call\n", i + 1, s.seconds);
    times.push_back(s.seconds);
    if (s.pss_kb) pss = s.pss_kb, distinct = s.distinct_kb;
  }
  (void)base::RemoveAll(*home);
  if (times.empty()) return 1;
  std::sort(times.begin(), times.end());
  std::printf("pss %.1f MB (whole tree, idle %d s)\n", static_cast<double>(pss) / 1024.0, idle);
  if (distinct >= 0) {
    std::printf("distinct resident pages %.1f MB (whole tree, each physical page once)\n",
                static_cast<double>(distinct) / 1024.0);
  } else {
    std::printf("distinct resident pages: not shown, the kernel hides page frames from this user (needs root)\n");
  }
  std::printf("first call min %.3f s median %.3f s\n", times.front(), times[times.size() / 2]);
  return 0;
}
