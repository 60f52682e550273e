// Service::RenderDub: the thin run of a dubbed render. It checks and measures
// what the plan needs (the dub record, the voices, the recording's frame, the
// settings the tutorial was rendered with and the script's highlight boxes),
// has PlanDubRender make it a plan of the tutorial's pipeline and runs it with
// the tutorial's runner (render/pipeline.h). The job's own work folder goes
// on every way out; the video takes its name only when whole, and the dub
// record is saved only after a successful render.
#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "dubbing/dub_render_plan.h"
#include "dubbing/languages.h"
#include "dubbing/project_script.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "media/probe.h"
#include "media/wav.h"
#include "project/dub_folders.h"
#include "project/files.h"
#include "render/pipeline.h"
#include "render/render_settings.h"
#include "render/work_folder.h"

namespace korvel::dubbing {

using base::Error;
using base::Errorf;
using base::Result;

namespace {

std::string stepDetail(int m, int n, const segPlan& p) {
  std::string detail = fmt::sprintf(kDubStepDetailFmt, m + 1, n, p.seg.start_sec, p.seg.end_sec);
  if (p.speedFactor > 1.01) detail += fmt::sprintf(kDubStepTempoFmt, p.speedFactor);
  if (p.freezeSec > 0) detail += fmt::sprintf(kDubStepFreezeFmt, p.freezeSec);
  return detail;
}

// The steps with the voices found on disk, and each voice's length (measured
// when the clip reads, else as recorded).
DubPlan timingOf(std::vector<DubSegment> segments, const std::string& mode, const std::vector<double>& pictures) {
  std::vector<double> voices;
  for (auto& seg : segments) {
    if (!seg.audio_path.empty() && !base::PathExists(seg.audio_path)) seg.audio_path.clear();
    double measured = seg.audio_path.empty() ? 0 : media::MeasureWavDuration(seg.audio_path);
    voices.push_back(measured > 0 ? measured : seg.audio_dur_sec);
  }
  return PlanDub(segments, voices, mode, pictures);
}

// What the plan is made from, found on disk: the voices, the recording's
// sound, the settings the tutorial was rendered with (plain without them), the
// script's highlight boxes and title, and what the tutorial's look needs (the
// recording's frame, the click log, the bubble's video, the logo).
DubRenderInputs gatherInputs(const base::Context& ctx, const std::string& ffmpeg, const RenderRequest& req,
                             const DubProject& dub, const std::string& mode, double volume,
                             const render::RenderFileCheck& allowedFiles) {
  DubRenderInputs in;
  const std::optional<project::Script> script = UsableScript(req.project_dir);
  // A project whose script was edited after the dub was made: the dub follows
  // the edits (order, ranges, cuts); otherwise it keeps its own steps.
  const bool edited = script && base::PathExists(base::JoinPath(req.project_dir, project::kScriptHistoryFile));
  const std::vector<DubSegment> steps = edited ? StepsFollowingScript(dub.segments, *script) : dub.segments;
  const std::map<int, project::ScriptStep> scriptSteps = StepsById(script);
  std::vector<double> pictures;
  for (const auto& seg : steps) {
    auto step = scriptSteps.find(seg.id);
    pictures.push_back(step == scriptSteps.end()
                           ? seg.end_sec - seg.start_sec
                           : project::KeptPictureSec(seg.start_sec, seg.end_sec, step->second.cuts));
  }
  in.timing = timingOf(steps, mode, pictures);
  const std::string raw = base::JoinPath(req.project_dir, project::kRawCaptureFile);
  // The recording is probed only when its sound was asked for.
  in.mix_original = MixesOriginalAudio(req.mix_original_audio, volume,
                                       req.mix_original_audio && media::hasAudioStream(ctx, ffmpeg, raw));
  in.original_volume = volume;
  // The settings file lies in the project like any other: what it names is
  // read only when a render request could name it too (`allowedFiles`).
  const render::RenderSettings settings =
      render::ContainedSettings(render::LoadRenderSettings(req.project_dir, project::kFinalVideoFile), allowedFiles);
  const std::string title = DubIntroTitle(dub.title, settings.video_title, script ? script->title : "");
  in.look = DubLookRequest(settings, req.project_dir, raw, in.timing, scriptSteps, title, req.burn_subtitles);
  // The dub has timed its steps itself (voice lengths, pace, held frames).
  in.found = render::GatherRenderInputs(ctx, in.look, render::StepTiming::AsGiven);
  return in;
}

// The dub's file lies in the project like any other: a voice it names is
// played only when a render may read that file; another is left out (the step
// keeps its picture's length), after a diagnostics line.
void keepReadableVoices(std::vector<DubSegment>& segments, const render::RenderFileCheck& mayRead) {
  for (auto& seg : segments) {
    if (seg.audio_path.empty()) continue;
    auto allowed = mayRead(seg.audio_path, false);
    if (allowed.ok()) {
      seg.audio_path = std::move(allowed).value();
      continue;
    }
    base::LogLine(fmt::format("dub step {}: voice left out ({}): {}", seg.id, seg.audio_path, allowed.error().text()));
    seg.audio_path.clear();
    seg.audio_dur_sec = 0;
  }
}

// The steps' progress, as when they ran one after another (12 % to 77 %),
// then the join's and, when the captions are burned, the burning's.
render::PipelineProgress dubProgress(const ProgressFunc& progress, const LanguageOption& lang, const DubPlan& timing,
                                     bool burnSubtitles) {
  render::PipelineProgress steps;
  if (!progress) return steps;
  const int n = static_cast<int>(timing.steps.size());
  steps.step = [=, &timing](int m) {
    progress(fmt::sprintf(kDubStepTitleFmt, lang.flag, lang.name), stepDetail(m, n, timing.steps[m]),
             12 + static_cast<int>(double(m) / n * 65));
  };
  steps.join = [=](double total) { progress(kDubJoinTitle, fmt::sprintf(kDubJoinDetailFmt, lang.name, total), 82); };
  // The subtitles are burned inside the clips; the step is still announced.
  if (burnSubtitles) steps.joined = [=] { progress(kDubBurnTitle, fmt::sprintf(kDubBurnDetailFmt, lang.name), 91); };
  return steps;
}

RenderResult dubResult(const std::string& code, const DubFiles& files, double totalSec, const DubPlan& timing) {
  RenderResult result;
  result.language = code;
  result.video_path = files.video;
  result.subtitles_srt_path = files.srt;
  result.subtitles_vtt_path = files.vtt;
  result.total_duration_sec = base::RoundHundredths(totalSec);
  result.freeze_added_sec = base::RoundHundredths(timing.freezeSec);
  result.speed_adjusted = timing.speedAdjusted;
  result.segments_count = static_cast<int>(timing.steps.size());
  return result;
}

}  // namespace

Result<RenderResult> Service::RenderDub(const base::Context& ctx, const RenderRequest& req,
                                        const ProgressFunc& progress,
                                        const render::RenderFileCheck& allowedFiles) const {
  auto report = [&](const std::string& title, const std::string& detail, int percent) {
    if (progress) progress(title, detail, percent);
  };
  const std::string ffmpeg = renderer_ ? renderer_->DetectFFmpeg() : render::Assembler().DetectFFmpeg();
  if (ffmpeg.empty()) return Error(kFFmpegMissing);

  auto loaded = LoadDub(req.project_dir, req.target_language);
  if (!loaded.ok()) return Errorf(kDubNotFoundFmt, req.target_language, loaded.error());
  DubProject dub = std::move(loaded).value();
  if (dub.segments.empty()) return Error(kNoSegmentsToRender);
  const render::RenderFileCheck mayRead = allowedFiles ? allowedFiles : render::ProjectFilesOnly(req.project_dir);
  keepReadableVoices(dub.segments, mayRead);
  const std::string raw = base::JoinPath(req.project_dir, project::kRawCaptureFile);
  if (!base::PathExists(raw)) return Error(kNoRawCapture);

  const std::string code = project::sanitizeLangCode(dub.target_language);
  const LanguageOption lang = FindLanguage(code);
  const std::string langDir = project::dubLangDir(req.project_dir, code);
  RETURN_IF_ERROR(base::MkdirAll(langDir, 0755));

  const std::string mode = ResolveSyncMode(req.sync_mode, dub.sync_mode);
  const double volume = std::clamp(req.original_audio_volume, 0.0, 1.0);
  dub.sync_mode = mode;
  dub.mix_original_audio = req.mix_original_audio;
  dub.original_audio_volume = volume;
  dub.burn_subtitles = req.burn_subtitles;

  const int n = static_cast<int>(dub.segments.size());
  report(fmt::sprintf(kDubPlanTitleFmt, lang.name), fmt::sprintf(kDubPlanDetailFmt, SyncModeLabel(mode), n), 6);
  const DubRenderInputs in = gatherInputs(ctx, ffmpeg, req, dub, mode, volume, mayRead);

  auto made = render::WorkFolder::Create(langDir);
  if (!made.ok()) return made.error();
  const DubFiles files{project::DubVideoPath(req.project_dir, code), project::DubSRTPath(req.project_dir, code),
                       project::DubVTTPath(req.project_dir, code), Iso6392Code(code)};
  const render::PipelinePlan plan = PlanDubRender(in, files, (*made)->path());

  TRY(const render::PipelineResult rendered,
      render::RunPipeline(ctx, ffmpeg, **made, plan, std::nullopt,
                          dubProgress(progress, lang, in.timing, req.burn_subtitles)));
  const double total = rendered.total_sec;

  dub.output_video_path = files.video;
  dub.subtitles_srt_path = files.srt;
  dub.subtitles_vtt_path = files.vtt;
  dub.total_duration_sec = base::RoundHundredths(total);
  base::IgnoreError(SaveDub(dub), "the video is made; a failed record update does not undo it");
  report(fmt::sprintf(kDubDoneTitleFmt, lang.flag, lang.name), kDubDoneDetail, 100);

  return dubResult(code, files, total, in.timing);
}

}  // namespace korvel::dubbing
