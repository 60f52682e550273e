#include "app/job_log.h"

#include <chrono>

#include <fmt/format.h>

#include "base/log.h"

namespace korvel::app {

const std::set<std::string>& LoggedJobs() {
  static const std::set<std::string> jobs = {
      "ConnectTenant",       "ConnectWithCode",       "StartRecording",       "StopRecording",    "ImportVideoFile",
      "AnalyzeRecording",    "GenerateNarration",     "RenderSegmentedVideo", "PublishToKorvel",  "StartAutopilot",
      "TranslateProjectDub", "GenerateDubVoices",     "RenderDubVideo",       "GenerateEduGuide", "ExportEduGuide",
      "RecaptureGuideFrame", "SyncBrandKitFromCloud",
  };
  return jobs;
}

const std::set<std::string>& LoggedFailures() {
  static const std::set<std::string> reads = {"GetAccountInfo"};
  return reads;
}

namespace {

// "Name: error (1.2 s): text [detail]": the page shows the text; the
// technical detail is for this line only.
std::string errorLine(const std::string& name, double secs, const base::Error& err) {
  std::string line = fmt::format("{}: error ({:.1f} s): {}", name, secs, err.text());
  if (!err.detail().empty()) line += " [" + err.detail() + "]";
  return base::TailOf(line, 4000);
}

}  // namespace

void LogJobCalls(platform::MethodTable& methods, const std::set<std::string>& jobs,
                 std::function<void(const std::string&)> log, const std::set<std::string>& failuresOnly) {
  for (auto& m : methods) {
    if (failuresOnly.count(m.name) && !jobs.count(m.name)) {
      m.handler = [name = m.name, inner = m.handler, log](const base::Json& args) -> base::Result<base::Json> {
        auto started = std::chrono::steady_clock::now();
        base::Result<base::Json> result = inner(args);
        if (!result.ok()) {
          log(errorLine(name, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                        result.error()));
        }
        return result;
      };
      continue;
    }
    if (!jobs.count(m.name)) continue;
    m.handler = [name = m.name, inner = m.handler, log](const base::Json& args) -> base::Result<base::Json> {
      log(name + ": empieza");
      auto started = std::chrono::steady_clock::now();
      base::Result<base::Json> result = inner(args);
      double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      if (result.ok()) {
        log(fmt::format("{}: termina ({:.1f} s)", name, secs));
      } else {
        log(errorLine(name, secs, result.error()));
      }
      return result;
    };
  }
}

}  // namespace korvel::app
