// The main road from the page: manual recording with its hotkeys, analysis by
// the cloud, narration step by step, render and publication. Each flow only
// orders the calls into the modules that do the work and reports progress.
#include "app/production_flows.h"

#include <unistd.h>

#include <fmt/printf.h>

#include <algorithm>

#include "api/client.h"
#include "app/app.h"
#include "app/workspace.h"
#include "base/files.h"
#include "base/text.h"
#include "media/probe.h"
#include "project/files.h"
#include "project/script_file.h"
#include "recorder/hotkeys.h"
#include "recorder/service.h"
#include "render/assembler.h"

namespace korvel::app {

int narrationPercent(int index, int count) {
  if (count <= 0) return 0;
  return static_cast<int>(static_cast<double>(index) * 100.0 / static_cast<double>(count));
}

std::string analysisUploadDetail(double proxySizeMB, double durationSec) {
  return fmt::sprintf(kAnalyzingDetailFmt, proxySizeMB, durationSec);
}

base::Result<std::string> App::StartRecording(const recorder::Options& opts) {
  const base::Context ctx = baseContext();
  TRY(std::string dir, newProjectDir(effects_.clock));
  if (base::Error err = recorder_->Start(ctx, dir, opts)) {
    // A recording that cannot start leaves no folder (only an empty one is
    // removed: two projects made in the same second share their folder).
    ::rmdir(dir.c_str());
    returnFromRecording();  // the window had left the screen for it
    return err;
  }
  {
    std::lock_guard<std::mutex> lock(job_mu_);
    recordingDir_ = dir;
  }
  clearHotkeys();
  if (effects_.desktop) {
    // Only events: the page decides whether F9 pauses or resumes.
    setStopHotkeys(recorder::StartHotkeys(
        *effects_.desktop, [this] { emitEvent(kEventHotkeyPause, nullptr); },
        [this] { emitEvent(kEventHotkeyStop, nullptr); }));
  }
  return dir;
}

base::Error App::PauseRecording() { return recorder_->Pause(); }

base::Error App::ResumeRecording() { return recorder_->Resume(baseContext()); }

base::Result<recorder::RecordingResult> App::StopRecording() {
  clearHotkeys();
  // In front again at once, on the project being finished (the page shows it).
  returnFromRecording();
  auto r = recorder_->StopAndFinalize(baseContext());
  if (!r.ok()) waitForRoom(r->project_dir, true);  // a full disk: finished once there is room
  return r;
}

base::Result<api::ScriptResponse> App::AnalyzeRecording(const std::string& projectDir, const std::string& language,
                                                        const std::string& tone, const std::string& contextHint) {
  TRY(std::string dir, paths_.projectFolder(projectDir));
  TRY(JobSlot::Job job, projectJobs_.Start(dir, baseContext(), kJobAnalysis));
  const base::Context& ctx = job.ctx();
  auto analyze = [&]() -> base::Result<api::ScriptResponse> {
    const std::string raw = base::JoinPath(dir, project::kRawCaptureFile);
    const std::string proxy = base::JoinPath(dir, project::kProxyFile);
    const std::string events = base::JoinPath(dir, project::kEventsFile);

    emitProgress(kMeasuringTitle, kMeasuringDetail, 15);
    const double duration = media::ProbeVideoDuration(ctx, raw);
    if (!base::PathExists(proxy)) {
      emitProgress(kProxyTitle, kProxyDetail, 30);
      RETURN_IF_ERROR(media::GenerateProxy(ctx, raw, proxy));
    }
    emitProgress(kAnalyzingTitle, analysisUploadDetail(media::fileSizeMB(proxy), duration), 55);

    api::AnalyzeRequest req;
    req.proxy_video_path = proxy;
    req.events_json_path = events;
    req.language = language;
    req.tone = tone;
    req.context_hint = contextHint;
    req.duration_sec = duration;
    auto answer = client_->AnalyzeVideo(ctx, req);
    if (answer.ok()) {
      emitProgress(kScriptReceivedTitle,
                   fmt::sprintf(kScriptReceivedDetailFmt, static_cast<int>(answer->segments.size())), 100);
      // The page keeps the script it receives and saves it again later.
      base::IgnoreError(project::SaveScript(dir, answer.value()),
                        "the page keeps the script it receives and saves it again later");
    }
    return answer;
  };
  return endedByUser(analyze(), job, kAnalysisCanceled);
}

base::Result<api::TTSResponse> App::GenerateNarration(const std::string& projectDir, const std::string& voiceID,
                                                      const std::string& style,
                                                      const std::vector<api::TTSSegmentInput>& segments) {
  if (segments.empty()) return base::Error(kErrNoSegmentsToNarrate);
  TRY(std::string dir, paths_.projectFolder(projectDir));
  TRY(JobSlot::Job job, narrationJobs_.Start(dir, baseContext(), kJobNarration));
  const base::Context& ctx = job.ctx();
  const std::string audioDir = base::JoinPath(dir, project::kAudioFolder);
  const bool hadAudioFolder = base::PathExists(audioDir);
  const std::vector<std::string> clipsBefore = base::ListDir(audioDir);
  const int n = static_cast<int>(segments.size());
  api::TTSResponse total;
  auto narrate = [&]() -> base::Result<api::TTSResponse> {
    for (int i = 0; i < n; ++i) {
      const api::TTSSegmentInput& seg = segments[static_cast<size_t>(i)];
      emitProgress(kNarratingTitle, fmt::sprintf(kNarratingDetailFmt, i + 1, n, voiceID), narrationPercent(i, n));
      // One step per request, so one failing step costs only itself.
      const std::vector<api::TTSSegmentInput> one{seg};
      auto answer = client_->GenerateTTS(ctx, dir, voiceID, style, one);
      if (!answer.ok() && !ctx.Done()) {
        if (narrationRetryPause)
          narrationRetryPause(ctx, kNarrationRetryPause);
        else
          ctx.SleepFor(kNarrationRetryPause);
        if (!ctx.Done()) answer = client_->GenerateTTS(ctx, dir, voiceID, style, one);
      }
      if (!answer.ok()) {
        return base::Result<api::TTSResponse>(total, base::Errorf(kErrNarrationStepFmt, seg.id, answer.error()));
      }
      for (auto& clip : answer->clips) total.clips.push_back(std::move(clip));
      total.tokens_used += answer->tokens_used;
    }
    emitProgress(kVoicesReadyTitle, fmt::sprintf(kVoicesReadyDetailFmt, static_cast<int>(total.clips.size())), 100);
    return total;
  };
  auto result = endedByUser(narrate(), job, kNarrationCanceled);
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
    result = base::Result<api::TTSResponse>(api::TTSResponse{}, result.error());
  }
  return result;
}

base::Result<std::string> App::renderFile(const std::string& path, bool brandFile) {
  if (brandFile && !base::TrimSpace(path).empty()) {
    // The brand files are the user's own choice: picked in a dialog, or kept
    // in the saved brand kit (which only takes such files).
    const auto saved = cfg_.Load();
    if (saved.ok() && saved->brand_kit) {
      const config::BrandKit& kit = *saved->brand_kit;
      const std::string resolved = base::ResolvePath(path);
      for (const std::string* own : {&kit.logo_path, &kit.intro_video_path, &kit.outro_video_path}) {
        if (!base::TrimSpace(*own).empty() && resolved == base::ResolvePath(*own)) return resolved;
      }
    }
  }
  return paths_.inputFile(path);
}

base::Result<render::AssembleRequest> App::containedRenderRequest(const render::AssembleRequest& req) {
  render::AssembleRequest inside = req;
  TRY(inside.project_dir, paths_.projectFolder(req.project_dir));
  TRY(inside.output_file_name, checkOutputFileName(req.output_file_name));
  TRY(inside.raw_video_path, paths_.inputFile(req.raw_video_path));
  for (auto& seg : inside.segments) {
    TRY(seg.audio_path, paths_.inputFile(seg.audio_path));
  }
  if (inside.auto_zoom) {
    TRY(inside.auto_zoom->events_path, renderFile(req.auto_zoom->events_path, false));
  }
  if (inside.webcam) {
    TRY(inside.webcam->video_path, renderFile(req.webcam->video_path, false));
  }
  if (inside.brand_kit) {
    TRY(inside.brand_kit->logo_path, renderFile(req.brand_kit->logo_path, true));
    TRY(inside.brand_kit->intro_video_path, renderFile(req.brand_kit->intro_video_path, true));
    TRY(inside.brand_kit->outro_video_path, renderFile(req.brand_kit->outro_video_path, true));
  }
  return inside;
}

base::Result<render::AssembleResult> App::RenderSegmentedVideo(const render::AssembleRequest& req) {
  TRY(render::AssembleRequest inside, containedRenderRequest(req));
  TRY(JobSlot::Job job, projectJobs_.Start(inside.project_dir, baseContext(), kJobRender));
  auto rendered = endedByUser(renderer_->AssembleSegments(job.ctx(), inside, pageProgress()), job, kRenderCanceled);
  if (rendered.ok()) addRecentFile(rendered->video_path);
  return rendered;
}

base::Result<api::PublishResponse> App::PublishToKorvel(const api::PublishRequest& req) {
  // Publishing now or later goes to the ticked accounts: with none it would
  // answer "published" and post nowhere.
  const bool toAccounts = req.mode == "publish_now" || req.mode == "schedule";
  if (toAccounts && req.channel_account_ids.empty()) return base::Error(kErrPublishNoAccounts);
  if (req.mode == "schedule" && base::TrimSpace(req.scheduled_at).empty()) return base::Error(kErrScheduleNoDate);
  api::PublishRequest inside = req;
  TRY(inside.video_path, paths_.projectFile(req.video_path));
  emitProgress(kPublishingTitle, fmt::sprintf(kPublishingDetailFmt, media::fileSizeMB(inside.video_path)), 50);
  JobGroup::Job job = cancellableCalls_.Start(baseContext());
  auto answer = client_->PublishVideo(job.ctx(), inside);
  // A draft, a schedule or a library upload is sent, not published.
  const bool sentOnly = req.mode == "draft" || req.mode == "library" || req.mode == "schedule";
  if (answer.ok()) emitProgress(sentOnly ? kSentTitle : kPublishedTitle, kPublishedDetail, 100);
  return endedByUser(std::move(answer), job, kPublishCanceled);
}

void App::CancelJob() {
  auto byUser = [](const std::string& kind) {
    return kind == kJobRender || kind == kJobAnalysis || kind == kJobGuideExport;
  };
  projectJobs_.CancelIf(byUser);
  narrationJobs_.CancelIf([](const std::string&) { return true; });
  cancellableCalls_.CancelAll();
}

}  // namespace korvel::app
