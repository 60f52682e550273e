// list_bench: how long the project list takes. Generates N projects that look
// like real ones (a click log of 20 to 60 events, a voiced script of ten
// steps, narration clips, some with a final video, a guide or a dub), then
// times the first listing of a new process (this program started again with
// --list-once), first without the list's index file and then with it, each
// with the projects' files dropped from the page cache, and the repeated
// listings inside one process; prints min and median.
//
//   list_bench [projects=500,5000,20000] [repeats=9]
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/records.h"
#include "app/workspace.h"
#include "base/context.h"
#include "base/files.h"
#include "base/json.h"
#include "base/process.h"
#include "project/click_log.h"

namespace {

using namespace korvel;
using Clock = std::chrono::steady_clock;

// A plain write: thousands of projects are made, and the atomic writer's
// flush to disk each time would take minutes.
bool put(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  return static_cast<bool>(out);
}

bool makeProject(const std::string& projects, int i) {
  const std::string dir = base::JoinPath(projects, fmt::format("2025{:04d}-{:06d}", 101 + i % 1200, i));
  for (const char* sub : {"audio", "guide", "dubs/en"}) {
    if (base::MkdirAll(base::JoinPath(dir, sub))) return false;
  }
  bool ok = put(base::JoinPath(dir, "raw_capture.mp4"), std::string(4096, 'v'));
  ok = ok && put(base::JoinPath(dir, "proxy_ai.mp4"), std::string(1024, 'p'));
  std::vector<project::InputEvent> events;
  for (int e = 0, n = 20 + i % 41; e < n; ++e) {
    project::InputEvent ev;
    ev.t = e * 0.37;
    ev.type = e % 3 ? "mouse_move" : "click";
    ev.x = (e * 37) % 1280;
    ev.y = (e * 53) % 720;
    if (ev.type == "click") ev.button = "left";
    ev.window_title = "Documento sin título - Editor";
    ev.process_name = "editor";
    events.push_back(ev);
  }
  project::EventLog log{1280, 720, 30, events};
  ok = ok && put(base::JoinPath(dir, "events.json"), base::DumpJson(log.toJson()));
  api::ScriptResponse script;
  script.title = fmt::format("  Tutorial número {}  ", i);
  script.description = "Cómo configurar la cuenta paso a paso";
  script.tags = {"cuenta", "configuración"};
  for (int s = 1; s <= 10; ++s) {
    api::ScriptSegment seg;
    seg.id = s;
    seg.start_sec = s * 6.0;
    seg.end_sec = s * 6.0 + 5.5;
    seg.narration = "Ahora pulsamos el botón de configuración y elegimos la opción de la cuenta.";
    seg.caption = "Pulsa Configuración";
    seg.audio_path = base::JoinPath(dir, "audio", fmt::format("seg_{:03d}.wav", s));
    seg.audio_dur_sec = 4.2;
    script.segments.push_back(seg);
    ok = ok && put(seg.audio_path, "RIFF");
  }
  ok = ok && put(base::JoinPath(dir, "script.json"), base::DumpJson(script.toJson()));
  if (i % 3 == 0) ok = ok && put(base::JoinPath(dir, "tutorial_final.mp4"), "f");
  if (i % 5 == 0) ok = ok && put(base::JoinPath(dir, "guide", "edu_guide.json"), "{}");
  if (i % 7 == 0) ok = ok && put(base::JoinPath(dir, "dubs", "en", "dub_script.json"), "{}");
  return ok;
}

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Drops the pages of every file under `dir` from the page cache (their
// content; the kernel keeps the folders' entries and the files' inodes, which
// only a machine-wide drop would clear). Answers the files dropped.
size_t dropFromPageCache(const std::string& dir) {
  size_t dropped = 0;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
    const std::string path = dir + "/" + e->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      dropped += dropFromPageCache(path);
    } else if (S_ISREG(st.st_mode)) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0) ++dropped;
      if (fd >= 0) ::close(fd);
    }
  }
  ::closedir(d);
  return dropped;
}

// One listing in this process, its milliseconds printed alone.
int listOnce(const std::string& projects) {
  auto t0 = Clock::now();
  auto list = app::ListProjectsIn(projects, projects + ".index");
  const double ms = millis(Clock::now() - t0);
  if (!list.ok()) return 1;
  std::printf("%.3f %zu\n", ms, list->size());
  std::printf(
      "before each first listing the projects' files were dropped from the page cache; folder entries and inodes "
      "stay cached (only a machine-wide drop clears them, not done on a shared machine)\n");
  return 0;
}

// The first listing of a new process, in milliseconds (negative on failure).
double firstListingAnew(const std::string& self, const std::string& projects, size_t expected) {
  ::sync();
  dropFromPageCache(base::DirName(projects));  // the projects and the index beside them
  auto out = base::RunCombined(base::Context::Background(), self, {"--list-once", projects});
  if (!out.ok()) return -1;
  double ms = 0;
  size_t listed = 0;
  if (std::sscanf(out->c_str(), "%lf %zu", &ms, &listed) != 2 || listed != expected) return -1;
  return ms;
}

struct Spread {
  double min = 0, median = 0;
};
Spread spreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--list-once") return listOnce(argv[2]);
  const std::string self = base::JoinPath(base::ExecutableDir(), "list_bench");
  std::vector<int> sizes = {500, 5000, 20000};
  if (argc > 1) {
    sizes.clear();
    std::stringstream list(argv[1]);
    for (std::string n; std::getline(list, n, ',');) sizes.push_back(std::max(1, std::atoi(n.c_str())));
  }
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  for (int n : sizes) {
    auto made = base::MakeTempDir("korvel-list-bench-");
    if (!made.ok()) return 1;
    const std::string projects = base::JoinPath(*made, "projects");
    for (int i = 0; i < n; ++i) {
      if (!makeProject(projects, i)) {
        std::fprintf(stderr, "could not write project %d\n", i);
        return 1;
      }
    }
    // The list reads a file again while it is only moments old; real projects are older.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const size_t expected = static_cast<size_t>(n);
    // Without an index (the first listing ever, or one after an update from
    // a version without it): every click log and script is read.
    const double unindexed = firstListingAnew(self, projects, expected);
    std::vector<double> anew;
    for (int r = 0; r < std::min(repeats, 5) && unindexed >= 0; ++r) {
      const double ms = firstListingAnew(self, projects, expected);
      if (ms < 0) break;
      anew.push_back(ms);
    }
    if (unindexed < 0 || anew.empty()) {
      std::fprintf(stderr, "listing in a new process failed\n");
      return 1;
    }
    std::vector<double> times;
    size_t listed = 0;
    for (int r = 0; r <= repeats; ++r) {
      auto t0 = Clock::now();
      auto list = app::ListProjectsIn(projects, projects + ".index");
      double ms = millis(Clock::now() - t0);
      if (!list.ok() || list->size() != expected) {
        std::fprintf(stderr, "listing failed\n");
        return 1;
      }
      listed = list->size();
      if (r > 0) times.push_back(ms);  // the first fills this process's memory
    }
    const auto first = spreadOf(anew), again = spreadOf(times);
    std::printf(
        "%zu projects: first listing of a new process %.1f ms without the index, with it min %.1f median %.1f ms; "
        "repeated in one process min %.1f median %.1f ms\n",
        listed, unindexed, first.min, first.median, again.min, again.median);
    (void)base::RemoveAll(*made);
  }
  std::printf(
      "before each first listing the projects' files were dropped from the page cache; folder entries and inodes "
      "stay cached (only a machine-wide drop clears them, not done on a shared machine)\n");
  return 0;
}
