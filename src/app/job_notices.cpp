/*
 * Times the calls of chosen jobs in a method table and passes on a notice when a long one ends.
 * NotifyJobEnds puts a timing wrapper around each handler; the wrapper returns the handler's
 * result unchanged and leaves the choice and the wording to JobEndNotice. The table of titles also
 * decides which jobs are wrapped, so a job added there needs no second list.
 */
#include "app/job_notices.h"

#include <chrono>
#include <map>

#include <fmt/format.h>

#include "app/texts.h"

namespace korvel::app {

namespace {

constexpr double kNoticeAfterSec = 10;

struct Titles {
  const char* done;
  const char* failed;
};

const std::map<std::string, Titles>& titles() {
  static const std::map<std::string, Titles> t = {
      {"AnalyzeRecording", {kNoticeAnalysisDone, kNoticeAnalysisFailed}},
      {"GenerateNarration", {kNoticeNarrationDone, kNoticeNarrationFailed}},
      {"RenderSegmentedVideo", {kNoticeRenderDone, kNoticeRenderFailed}},
      {"PublishToKorvel", {kNoticePublishDone, kNoticePublishFailed}},
      {"StartAutopilot", {kNoticeAutopilotDone, kNoticeAutopilotFailed}},
      {"TranslateProjectDub", {kNoticeTranslateDone, kNoticeTranslateFailed}},
      {"GenerateDubVoices", {kNoticeDubVoicesDone, kNoticeDubVoicesFailed}},
      {"RenderDubVideo", {kNoticeDubRenderDone, kNoticeDubRenderFailed}},
      {"GenerateEduGuide", {kNoticeGuideDone, kNoticeGuideFailed}},
      {"ExportEduGuide", {kNoticeGuideExportDone, kNoticeGuideExportFailed}},
  };
  return t;
}

// "42 s", "3 min 05 s".
std::string spoken(double seconds) {
  // Rounds to whole seconds before choosing the form: 59.6 becomes 60 and reads "1 min 00 s", not
  // "60 s"; 185.4 becomes 185, "3 min 05 s".
  int s = static_cast<int>(seconds + 0.5);
  if (s < 60) return fmt::format("{} s", s);
  return fmt::format("{} min {:02d} s", s / 60, s % 60);
}

}  // namespace

const std::set<std::string>& NotifiedJobs() {
  static const std::set<std::string> jobs = [] {
    std::set<std::string> names;
    for (const auto& [name, t] : titles()) names.insert(name);
    return names;
  }();
  return jobs;
}

std::optional<JobNotice> JobEndNotice(const std::string& job, double seconds, const base::Error& err,
                                      bool windowFocused) {
  auto it = titles().find(job);
  // A job of exactly 10 s still counts as short. The lookup is tested first, as the titles are
  // read through `it` further down.
  if (it == titles().end() || seconds <= kNoticeAfterSec || windowFocused) return std::nullopt;
  if (err.isCanceled()) return std::nullopt;
  JobNotice n;
  n.tag = job;
  if (err.ok()) {
    n.title = it->second.done;
    n.body = fmt::format(kNoticeTookFmt, spoken(seconds));
  } else {
    n.title = it->second.failed;
    // The first line of the error: a notice is no place for FFmpeg's log.
    std::string text = err.text();
    n.body = text.substr(0, text.find('\n'));
    // Cutting to 297 leaves room for the three dots, so the body stays within 300 bytes: a line of
    // 450 becomes 297 + 3.
    if (n.body.size() > 300) n.body = n.body.substr(0, 297) + "...";
  }
  return n;
}

void NotifyJobEnds(platform::MethodTable& methods, std::function<bool()> focused,
                   std::function<void(const JobNotice&)> notify) {
  for (auto& m : methods) {
    if (!NotifiedJobs().count(m.name)) continue;
    m.handler = [name = m.name, inner = m.handler, focused,
                 notify](const base::Json& args) -> base::Result<base::Json> {
      auto started = std::chrono::steady_clock::now();
      base::Result<base::Json> result = inner(args);
      double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      // The focus is asked only of a job long enough to be told about.
      if (secs > kNoticeAfterSec) {
        base::Error none;
        // focused() runs after the handler has returned, so what counts is where the user is
        // looking at the end of the job, not at its start.
        if (auto n = JobEndNotice(name, secs, result.ok() ? none : result.error(), focused())) notify(*n);
      }
      return result;
    };
  }
}

}  // namespace korvel::app
