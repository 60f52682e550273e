// app/diagnostics.h: "Acerca de / Copiar diagnóstico", the text a user pastes
// into a bug report: the studio's version, the system and the desktop
// session, the programs it runs (path and version), the connection (address
// only) and the last lines of its jobs. The cloud token is never in it, not
// even where a job line happened to quote it.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/context.h"
#include "config/state.h"

namespace korvel::app {

// The bound method that answers the report's text.
inline constexpr const char* kDiagnosticsMethod = "GetDiagnostics";

struct DiagnosticTool {
  std::string name;  // "FFmpeg"
  std::string path;  // "" when not found
  std::string version;  // the first line the program prints, "" when unknown
  std::string install_hint;  // what to do when it is missing: "sudo apt install ffmpeg"
};

struct DiagnosticFacts {
  std::string version;  // "1.0.0"
  std::string system;  // "Debian GNU/Linux 12 (bookworm)"
  std::string session;  // "x11", "wayland", "" when unknown
  std::string display;  // ":0", "" when none
  std::vector<DiagnosticTool> tools;
  bool connected = false;
  std::string tenant_url;
  std::string projects_dir;
  std::vector<std::string> job_lines;  // oldest first
};

// The report's text. Every occurrence of each of `secrets` is replaced by "[oculto]".
std::string DiagnosticsReport(const DiagnosticFacts& facts, const std::vector<std::string>& secrets);

// The first line `program args` prints, "" when it cannot be run (within a few seconds).
std::string ToolVersionLine(const base::Context& ctx, const std::string& program, const std::string& arg);

// The system's name from /etc/os-release (PRETTY_NAME), "" when unknown.
std::string SystemName();

// What this machine and `state` say, with the programs run for their versions.
DiagnosticFacts GatherDiagnostics(const base::Context& ctx, const config::State& state);

// The job lines the studio keeps for the report: the last `kKept` of them.
class JobLines {
 public:
  static constexpr size_t kKept = 40;
  void add(const std::string& line);
  std::vector<std::string> last() const;

 private:
  mutable std::mutex mu_;
  std::deque<std::string> lines_;
};
// The studio's own.
JobLines& RecentJobLines();

}  // namespace korvel::app
