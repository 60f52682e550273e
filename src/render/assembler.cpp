/*
 * Carries a render from request to result: it checks that there are segments and an FFmpeg,
 * gathers the inputs, plans the work and hands the plan to the pipeline. The microphone's gain is
 * stored in the inputs before the plan is built from them. The pipeline reports back through
 * callbacks that turn its stages into titles and percentages. The work folder is held until
 * AssembleSegments returns, because the plan is built on its path.
 */
#include "render/assembler.h"

#include <fmt/printf.h>

#include "base/log.h"
#include "base/timefmt.h"
#include "media/ffmpeg.h"
#include "render/loudness.h"
#include "render/pipeline.h"
#include "render/render_settings.h"
#include "render/texts.h"
#include "render/work_folder.h"

namespace korvel::render {

std::string StepProgressDetail(int index, int count, double startSec, double endSec, double freezeSec) {
  std::string detail = fmt::sprintf(kStepDetailFmt, index, count, startSec, endSec);
  if (freezeSec > 0) detail += fmt::sprintf(kStepFreezeDetailFmt, freezeSec);
  return detail;
}

Assembler::Assembler() : locate_(media::DetectFFmpeg) {}
Assembler::Assembler(Locator locateFFmpeg) : locate_(std::move(locateFFmpeg)) {}
Assembler::Assembler(Locator locateFFmpeg, RenderShare share) : locate_(std::move(locateFFmpeg)), share_(share) {}

// An empty locator gives an empty path, which AssembleSegments treats the same as a machine
// without FFmpeg.
std::string Assembler::DetectFFmpeg() const { return locate_ ? locate_() : std::string(); }

base::Result<AssembleResult> Assembler::AssembleSegments(const base::Context& ctx, const AssembleRequest& req,
                                                         const ProgressFunc& progress) const {
  auto report = [&](const std::string& title, const std::string& detail, int percent) {
    if (progress) progress(title, detail, percent);
  };
  if (req.segments.empty()) return base::Error(kNoSegments);
  const std::string ffmpeg = DetectFFmpeg();
  if (ffmpeg.empty()) return base::Error(kFFmpegMissing);

  RenderInputs in = GatherRenderInputs(ctx, req);
  // Clean sound: the microphone is measured as a whole, so every step's
  // stretch of it gets the same gain.
  if (req.clean_sound && req.clean_sound->enabled && !in.mic.empty()) {
    // Without a measurement the gain stays as gathered and the render goes on.
    if (auto m = MeasureLoudness(ctx, ffmpeg, {"-i", in.mic})) in.mic_gain_db = TrackGainDb(*m);
  }
  const int n = static_cast<int>(in.steps.size());
  report(kTimelineTitle, fmt::sprintf(kTimelineDetailFmt, n), 5);
  auto made = WorkFolder::Create(req.project_dir);
  if (!made.ok()) return made.error();
  const PipelinePlan pipeline = TutorialPipeline(req, in, (*made)->path());
  const RenderPlan& plan = pipeline.render;

  // The steps share 12 % to 74 % of the progress.
  constexpr int kStepsFirstPercent = 12;
  // With n = 4 the steps report 12, 27, 43 and 58, as the cast drops the fraction. 74 is the end
  // of the span and is not reported, since i stays below n.
  constexpr double kStepsPercentSpan = 62;
  PipelineProgress steps;
  steps.intro = [&] { report(kIntroTitle, kIntroDetail, 8); };
  // The index counts from 0 for the lookups and is shown from 1. Steps and timeline entries are
  // read with the same index, so the two lists must stay parallel.
  steps.step = [&](int i) {
    report(kRenderTitle,
           StepProgressDetail(i + 1, n, in.steps[i].start_sec, in.steps[i].end_sec, in.timeline.entries[i].FreezeSec),
           kStepsFirstPercent + static_cast<int>(static_cast<double>(i) / n * kStepsPercentSpan));
  };
  steps.outro = [&] { report(kOutroTitle, kOutroDetail, 76); };
  steps.join = [&](double total) { report(kJoinTitle, fmt::sprintf(kJoinDetailFmt, n, total), 85); };
  // The callbacks hold references to locals of this function, so they must not be called after it
  // returns. A failure leaves here, before any settings are recorded.
  TRY(const PipelineResult rendered, RunPipeline(ctx, ffmpeg, **made, pipeline, share_, steps));
  // The dubbed versions are rendered with the look of the tutorial they are
  // made from; without this record they are plain, so a failed write costs
  // only that.
  if (base::Error err = SaveRenderSettings(req.project_dir, OutputFileName(req), RenderSettingsOf(req))) {
    base::LogLine("render_settings.json not written: " + err.text());
  }

  report(kDoneTitle, kDoneDetail, 100);
  AssembleResult result;
  result.video_path = plan.video_path;
  result.subtitles_path = plan.subtitles_path;
  result.total_duration_sec = base::RoundHundredths(rendered.total_sec);
  // The freeze total comes from the planned timeline, while the total duration above is what the
  // pipeline answered.
  result.freeze_added_sec = base::RoundHundredths(in.timeline.freeze_sec);
  result.segments_count = n;
  result.applied_effects = plan.effects;
  // The plan's effects were fixed before rendering. Whether the loudness was normalized is known
  // only from the pipeline's result, so that effect is added last.
  if (rendered.normalized) result.applied_effects.push_back(kLoudnessEffect);
  result.chapters_description = FormatChapterDescription(rendered.chapters);
  return result;
}

}  // namespace korvel::render
