/*
 * Runs the page's four long tasks: analysis, narration, render and publication. Each one checks
 * its input and resolves its paths through the host or inputs_, then takes a job, works under that
 * job's context and passes the outcome through EndedByUser with its own cancel text. Analysis and
 * render take their job from the host's project jobs, narration from a set of its own, and
 * publications from a group, so CancelJobs has three places to stop. The job object stays in scope
 * until its method returns.
 */
#include "app/production_service.h"

#include <fmt/printf.h>

#include <algorithm>

#include "api/client.h"
#include "app/bind_method.h"
#include "app/production_flows.h"
#include "base/files.h"
#include "base/text.h"
#include "media/probe.h"
#include "project/files.h"
#include "project/script_file.h"
#include "project/script_wire.h"
#include "render/assembler.h"
#include "render/step_edits.h"

namespace korvel::app {

// The settings store is only handed on to inputs_, and no member here keeps it. An empty
// narrationRetryPause is allowed: GenerateNarration then sleeps on the job's context.
ProductionService::ProductionService(ServiceHost& host, config::Store cfg, std::shared_ptr<api::Client> client,
                                     std::shared_ptr<render::Assembler> renderer, RetryPause narrationRetryPause)
    : host_(host),
      client_(std::move(client)),
      renderer_(std::move(renderer)),
      narrationRetryPause_(std::move(narrationRetryPause)),
      inputs_(host.paths(), std::move(cfg)) {}

void ProductionService::AddMethods(platform::MethodTable& table) {
  using binding::bind;
  table.insert(table.end(), {
                                bind(*this, "AnalyzeRecording", &ProductionService::AnalyzeRecording),
                                bind(*this, "GenerateNarration", &ProductionService::GenerateNarration),
                                bind(*this, "RenderSegmentedVideo", &ProductionService::RenderSegmentedVideo),
                                bind(*this, "PublishToKorvel", &ProductionService::PublishToKorvel),
                            });
}

// The host's project jobs are shared with other services, so only the two kinds started here are
// cancelled there. The narration jobs and publications belong to this service and are cancelled
// without a filter.
void ProductionService::CancelJobs() {
  host_.projectJobs().CancelIf([](const std::string& kind) { return kind == kJobRender || kind == kJobAnalysis; });
  narrationJobs_.CancelIf([](const std::string&) { return true; });
  publications_.CancelAll();
}

namespace {
// The script's boxes over the recording (render/step_edits.h), for a proxy
// made after they were drawn.
std::string scriptCover(const std::string& dir) {
  // A script that cannot be read gives an empty filter, so the analysis goes on without boxes
  // instead of failing.
  auto script = project::ReadScript(dir);
  return script.ok() ? render::RedactionFilter(0, project::AllRedactions(script.value())) : "";
}
}  // namespace

base::Result<project::Script> ProductionService::AnalyzeRecording(const std::string& projectDir,
                                                                  const std::string& language, const std::string& tone,
                                                                  const std::string& contextHint) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  TRY(JobSlot::Job job, host_.projectJobs().Start(dir, host_.baseContext(), kJobAnalysis));
  const base::Context& ctx = job.ctx();
  // The work sits in a lambda so that the early returns of TRY and RETURN_IF_ERROR also pass
  // through EndedByUser below; written straight into the method they would skip it.
  auto analyze = [&]() -> base::Result<project::Script> {
    const std::string raw = base::JoinPath(dir, project::kRawCaptureFile);
    const std::string proxy = base::JoinPath(dir, project::kProxyFile);
    const std::string events = base::JoinPath(dir, project::kEventsFile);

    host_.emitProgress(kMeasuringTitle, kMeasuringDetail, 15);
    const double duration = media::ProbeVideoDuration(ctx, raw);
    // A proxy that already exists is used as it stands, so a repeated analysis goes straight on to
    // the upload.
    if (!base::PathExists(proxy)) {
      host_.emitProgress(kProxyTitle, kProxyDetail, 30);
      RETURN_IF_ERROR(media::GenerateProxy(ctx, raw, proxy, scriptCover(dir)));
    }
    host_.emitProgress(kAnalyzingTitle, AnalysisUploadDetail(media::fileSizeMB(proxy), duration), 55);

    api::AnalyzeRequest req;
    req.proxy_video_path = proxy;
    req.events_json_path = events;
    req.language = language;
    req.tone = tone;
    req.context_hint = contextHint;
    req.duration_sec = duration;
    TRY(api::ScriptResponse answer, client_->AnalyzeVideo(ctx, req));
    project::Script script = project::ScriptFromWire(answer);
    host_.emitProgress(kScriptReceivedTitle,
                       fmt::sprintf(kScriptReceivedDetailFmt, static_cast<int>(script.segments.size())), 100);
    base::IgnoreError(project::SaveScript(dir, script),
                      "the page keeps the script it receives and saves it again later");
    return script;
  };
  return EndedByUser(analyze(), job, kAnalysisCanceled);
}

base::Result<api::TTSResponse> ProductionService::GenerateNarration(const std::string& projectDir,
                                                                    const std::string& voiceID,
                                                                    const std::string& style,
                                                                    const std::vector<api::TTSSegmentInput>& segments) {
  if (segments.empty()) return base::Error(kErrNoSegmentsToNarrate);
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  TRY(JobSlot::Job job, narrationJobs_.Start(dir, host_.baseContext(), kJobNarration));
  const base::Context& ctx = job.ctx();
  const std::string audioDir = base::JoinPath(dir, project::kAudioFolder);
  // Both must be read before the first request, since they are what the cleanup after a cancel
  // compares with. The binary search there also needs clipsBefore in sorted order.
  const bool hadAudioFolder = base::PathExists(audioDir);
  const std::vector<std::string> clipsBefore = base::ListDir(audioDir);
  const int n = static_cast<int>(segments.size());
  api::TTSResponse total;
  auto narrate = [&]() -> base::Result<api::TTSResponse> {
    for (int i = 0; i < n; ++i) {
      const api::TTSSegmentInput& seg = segments[static_cast<size_t>(i)];
      host_.emitProgress(kNarratingTitle, fmt::sprintf(kNarratingDetailFmt, i + 1, n, voiceID), NarrationPercent(i, n));
      // One step per request, so one failing step costs only itself.
      const std::vector<api::TTSSegmentInput> one{seg};
      auto answer = client_->GenerateTTS(ctx, dir, voiceID, style, one);
      // A step gets at most two tries. The context is checked before the pause and again after it,
      // so a cancel during the wait sends no second request and leaves the first error in answer.
      if (!answer.ok() && !ctx.Done()) {
        if (narrationRetryPause_)
          narrationRetryPause_(ctx, kNarrationRetryPause);
        else
          ctx.SleepFor(kNarrationRetryPause);
        if (!ctx.Done()) answer = client_->GenerateTTS(ctx, dir, voiceID, style, one);
      }
      if (!answer.ok()) {
        // The error travels with the clips and tokens of the steps already done: if the third of
        // five steps fails, the result still holds the clips of the first two.
        return base::Result<api::TTSResponse>(total, base::Errorf(kErrNarrationStepFmt, seg.id, answer.error()));
      }
      for (auto& clip : answer->clips) total.clips.push_back(std::move(clip));
      total.tokens_used += answer->tokens_used;
    }
    host_.emitProgress(kVoicesReadyTitle, fmt::sprintf(kVoicesReadyDetailFmt, static_cast<int>(total.clips.size())),
                       100);
    return total;
  };
  auto result = EndedByUser(narrate(), job, kNarrationCanceled);
  // Only a cancel of this job leads to the cleanup. After another failure the finished clips stay
  // on disk, matching the partial result.
  if (result.error().isCanceled() && job.cancelled()) {
    // A cancelled narration takes back the clips it added; clips it replaced
    // are whole and stay, as does a folder that was there before.
    for (const auto& name : base::ListDir(audioDir)) {
      if (!std::binary_search(clipsBefore.begin(), clipsBefore.end(), name)) {
        base::IgnoreError(base::RemoveFile(base::JoinPath(audioDir, name)),
                          "tidying after a cancel: a stray clip is replaced by the next narration");
      }
    }
    if (!hadAudioFolder && base::ListDir(audioDir).empty())
      base::IgnoreError(base::RemoveAll(audioDir), "tidying after a cancel: an empty audio folder holds nothing");
    // The clips gathered so far may name files just removed, so the result is emptied and only the
    // error is kept.
    result = base::Result<api::TTSResponse>(api::TTSResponse{}, result.error());
  }
  return result;
}

base::Result<render::AssembleResult> ProductionService::RenderSegmentedVideo(const render::AssembleRequest& req) {
  // From here on the request returned by inputs_ is used, not the page's: its project_dir chooses
  // the job slot and the renderer gets the same one.
  TRY(render::AssembleRequest inside, inputs_.request(req));
  TRY(JobSlot::Job job, host_.projectJobs().Start(inside.project_dir, host_.baseContext(), kJobRender));
  auto rendered =
      EndedByUser(renderer_->AssembleSegments(job.ctx(), inside, host_.pageProgress()), job, kRenderCanceled);
  // Only a finished video enters the recent files; a failed or cancelled render adds none.
  if (rendered.ok()) host_.addRecentFile(rendered->video_path);
  return rendered;
}

base::Result<api::PublishResponse> ProductionService::PublishToKorvel(const api::PublishRequest& req) {
  // Publishing now or later goes to the ticked accounts: with none it would
  // answer "published" and post nowhere.
  const bool toAccounts = req.mode == "publish_now" || req.mode == "schedule";
  if (toAccounts && req.channel_account_ids.empty()) return base::Error(kErrPublishNoAccounts);
  if (req.mode == "schedule" && base::TrimSpace(req.scheduled_at).empty()) return base::Error(kErrScheduleNoDate);
  // The page's request is const, so a copy carries the resolved video path to the client. A path
  // that projectFile refuses ends the call before progress is reported or a job starts.
  api::PublishRequest inside = req;
  TRY(inside.video_path, host_.paths().projectFile(req.video_path));
  host_.emitProgress(kPublishingTitle, fmt::sprintf(kPublishingDetailFmt, media::fileSizeMB(inside.video_path)), 50);
  JobGroup::Job job = publications_.Start(host_.baseContext());
  auto answer = client_->PublishVideo(job.ctx(), inside);
  // A draft, a schedule or a library upload is sent, not published.
  const bool sentOnly = req.mode == "draft" || req.mode == "library" || req.mode == "schedule";
  // Reported before answer is moved from in the return below. On failure the progress stays at 50
  // and the error alone tells the page.
  if (answer.ok()) host_.emitProgress(sentOnly ? kSentTitle : kPublishedTitle, kPublishedDetail, 100);
  return EndedByUser(std::move(answer), job, kPublishCanceled);
}

}  // namespace korvel::app
