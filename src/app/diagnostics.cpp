/*
 * Gathers facts about the machine, the external programs and the recent job lines, and turns them
 * into the report's plain text. GatherDiagnostics does the probing and fills a DiagnosticFacts;
 * DiagnosticsReport runs nothing, it formats that struct and masks the secrets as its last step.
 * Job lines come from the single JobLines behind RecentJobLines, whose mutex lets jobs add lines
 * while a report is being gathered.
 */
#include "app/diagnostics.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

#include "app/texts.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "cdp/find_browser.h"
#include "config/folders.h"
#include "korvel/version.h"
#include "media/ffmpeg.h"

namespace korvel::app {

namespace {

// The search resumes after the inserted mark, so a secret that also occurs inside the mark cannot
// loop for ever. With "[oculto]" as the mark, "xabcabc" and secret "abc" match at 1, then at 9.
std::string hidden(std::string text, const std::vector<std::string>& secrets) {
  for (const auto& s : secrets) {
    // An empty string is found at every position, so the loop would insert marks without end.
    if (s.empty()) continue;
    for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at)) {
      text.replace(at, s.size(), kDiagHidden);
      at += std::string(kDiagHidden).size();
    }
  }
  return text;
}

std::string orUnknown(const std::string& s) { return s.empty() ? kDiagUnknown : s; }

}  // namespace

std::string DiagnosticsReport(const DiagnosticFacts& f, const std::vector<std::string>& secrets) {
  std::string out = fmt::format("KORVEL Studio {}\n", f.version);
  out += fmt::format("{}: {}\n", kDiagSystem, orUnknown(f.system));
  out += fmt::format("{}: {}{}\n", kDiagSession, orUnknown(f.session), f.display.empty() ? "" : ", " + f.display);
  for (const auto& t : f.tools) {
    if (t.path.empty()) {
      out += fmt::format("{}: {}{}\n", t.name, kDiagNotFound, t.install_hint.empty() ? "" : " (" + t.install_hint + ")");
    } else {
      out += fmt::format("{}: {} ({})\n", t.name, t.path, orUnknown(t.version));
    }
  }
  out += fmt::format("{}: {}\n", kDiagCloud, f.connected ? f.tenant_url : kDiagDisconnected);
  out += fmt::format("{}: {}\n", kDiagProjects, orUnknown(f.projects_dir));
  out += fmt::format("{}:\n", kDiagJobLines);
  if (f.job_lines.empty()) out += fmt::format("  {}\n", kDiagNoJobs);
  for (const auto& line : f.job_lines) out += "  " + line + "\n";
  // Masking the finished text also covers secrets quoted in a path, a version line or the address,
  // not just in job lines.
  return hidden(out, secrets);
}

std::string ToolVersionLine(const base::Context& ctx, const std::string& program, const std::string& arg) {
  auto [limited, cancel] = base::Context::WithTimeout(ctx, std::chrono::seconds(5));
  auto out = base::RunCombined(limited, program, {arg});
  cancel();
  if (!out.ok()) return {};
  std::string text = base::TrimSpace(out.value());
  // Without a line break find gives npos, and substr then takes the whole text.
  return text.substr(0, text.find('\n'));
}

std::string SystemName() {
  std::ifstream in("/etc/os-release");
  for (std::string line; std::getline(in, line);) {
    if (!base::StartsWith(line, "PRETTY_NAME=")) continue;
    // 12 is the length of "PRETTY_NAME=". A quoted value then loses one character at each end.
    std::string v = line.substr(12);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
    return v;
  }
  return {};
}

void JobLines::add(const std::string& line) {
  std::lock_guard lock(mu_);
  lines_.push_back(line);
  while (lines_.size() > kKept) lines_.pop_front();
}

// Answers a copy made under the lock, so the caller can walk it while jobs go on adding.
std::vector<std::string> JobLines::last() const {
  std::lock_guard lock(mu_);
  return {lines_.begin(), lines_.end()};
}

DiagnosticFacts GatherDiagnostics(const base::Context& ctx, const config::State& state) {
  DiagnosticFacts f;
  f.version = KORVEL_VERSION;
  f.system = SystemName();
  const char* session = std::getenv("XDG_SESSION_TYPE");
  f.session = session ? session : "";
  // WAYLAND_DISPLAY comes first because a Wayland session with XWayland sets both. A variable that
  // is set but empty counts as absent.
  for (const char* var : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      f.display = v;
      break;
    }
  }
  // A null versionArg means the program is not run; its version stays empty and the report prints
  // it as unknown.
  auto tool = [&](const char* name, std::string path, const char* versionArg, const char* hint) {
    DiagnosticTool t{name, std::move(path), "", hint};
    if (!t.path.empty() && versionArg) t.version = ToolVersionLine(ctx, t.path, versionArg);
    f.tools.push_back(std::move(t));
  };
  std::string ffmpeg = media::DetectFFmpeg();
  std::string ffprobe = ffmpeg.empty() ? "" : base::JoinPath(base::DirName(ffmpeg), "ffprobe");
  // The ffprobe beside the detected ffmpeg is preferred, so both come from one installation; PATH
  // is the fallback.
  if (!ffprobe.empty() && !base::IsRegularFile(ffprobe)) ffprobe = base::LookPath("ffprobe");
  tool("FFmpeg", ffmpeg, "-version", kFFmpegInstallHint);
  tool("FFprobe", ffprobe, "-version", kFFmpegInstallHint);
  tool(kDiagBrowser, cdp::FindBrowser(), "--version", kBrowserInstallHint);
  tool("xdg-open", base::LookPath("xdg-open"), nullptr, kXdgOpenInstallHint);
  tool("gst-launch-1.0", base::LookPath("gst-launch-1.0"), "--version", kGStreamerInstallHint);
  f.connected = state.connected();
  f.tenant_url = state.tenant_url;
  auto projects = config::ProjectsDir();
  if (projects.ok()) f.projects_dir = projects.value();
  f.job_lines = RecentJobLines().last();
  return f;
}

// Built on the first call, which C++ makes thread-safe, so it does not depend on the
// initialisation order of other globals.
JobLines& RecentJobLines() {
  static JobLines lines;
  return lines;
}

}  // namespace korvel::app
