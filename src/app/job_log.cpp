/*
 * Wraps chosen entries of a method table so that a call writes one log line before the original
 * handler runs and one after it returns, with the elapsed time. LogJobCalls takes the set of names
 * and the log function from its caller and changes the table in place, so a method must already be
 * in the table when it runs.
 */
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

void LogJobCalls(platform::MethodTable& methods, const std::set<std::string>& jobs,
                 std::function<void(const std::string&)> log) {
  for (auto& m : methods) {
    if (!jobs.count(m.name)) continue;
    // The old handler is copied into the new one, which then takes its place. A second pass over
    // the same table would nest the wrappers and log each call twice.
    m.handler = [name = m.name, inner = m.handler, log](const base::Json& args) -> base::Result<base::Json> {
      log(name + ": empieza");
      auto started = std::chrono::steady_clock::now();
      base::Result<base::Json> result = inner(args);
      double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      if (result.ok()) {
        log(fmt::format("{}: termina ({:.1f} s)", name, secs));
      } else {
        // The page shows the text; the technical detail is for this line only.
        std::string line = fmt::format("{}: error ({:.1f} s): {}", name, secs, result.error().text());
        if (!result.error().detail().empty()) line += " [" + result.error().detail() + "]";
        log(base::TailOf(line, 4000));
      }
      return result;
    };
  }
}

}  // namespace korvel::app
