// list_bench: how long the project list takes. Generates N projects that look
// like real ones (a click log of 20 to 60 events, a voiced script of ten
// steps, narration clips, some with a final video, a guide or a dub), then
// times the first listing and the repeated ones, and prints min and median.
//
//   list_bench [projects=500,5000] [repeats=9]
#include <fmt/format.h>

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
#include "base/files.h"
#include "base/json.h"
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {500, 5000};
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
    std::vector<double> times;
    double first = 0;
    size_t listed = 0;
    for (int r = 0; r <= repeats; ++r) {
      auto t0 = Clock::now();
      auto list = app::listProjectsIn(projects);
      double ms = millis(Clock::now() - t0);
      if (!list.ok() || list->size() != static_cast<size_t>(n)) {
        std::fprintf(stderr, "listing failed\n");
        return 1;
      }
      listed = list->size();
      if (r == 0)
        first = ms;
      else
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("%zu projects: first listing %.1f ms; then min %.1f ms median %.1f ms\n", listed, first, times.front(),
                times[times.size() / 2]);
    (void)base::RemoveAll(*made);
  }
  return 0;
}
