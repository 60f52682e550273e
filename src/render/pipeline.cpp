#include "render/pipeline.h"

#include <algorithm>
#include <thread>

#include "base/files.h"
#include "base/text.h"
#include "media/ffmpeg_run.h"
#include "render/brand_clip.h"
#include "render/loudness.h"
#include "render/merged_runs.h"
#include "render/step_args.h"
#include "render/step_pictures.h"
#include "render/texts.h"

namespace korvel::render {

namespace {

using Job = std::function<base::Error()>;

// One FFmpeg run of the render, in the folder its video goes to. A failure
// reads `wrap` ("...: %w"); so does a cancellation before the run when the
// render has its own words for one.
Job ffmpegJob(const base::Context& ctx, const std::string& ffmpeg, const WorkFolder& work, const PipelineTexts& texts,
              std::vector<std::string> args, std::string wrap) {
  return [&ctx, &ffmpeg, &work, &texts, args = std::move(args), wrap = std::move(wrap)] {
    if (!texts.canceled.empty() && ctx.Done()) return base::Error(texts.canceled, base::ErrorKind::Canceled);
    if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, args, work.parent())) return base::Errorf(wrap, err);
    return base::Error();
  };
}

// The words of a clip's failure, its first step's number filled in and "%w"
// kept for the cause.
std::string stepError(const PipelineTexts& texts, size_t first) {
  return base::ReplaceAll(texts.step_failed, "%d", std::to_string(first + 1));
}

// A card is drawn (or re-encoded) as before, then split for the join. It
// shows its own logo, so it gets no watermark.
Job cardJob(const base::Context& ctx, const std::string& ffmpeg, const RenderPlan& plan, const CardPlan& card,
            double* length) {
  return [&ctx, &ffmpeg, &plan, &card, length] {
    auto made = MakeJoinCard(ctx, ffmpeg, card.card, card.source_video, plan.width, plan.height, card.length_sec,
                             card.words.title, card.words.second_line, plan.kit, card.clip.picture, card.clip.sound);
    if (!made.ok()) return made.error();
    *length = *made;
    return base::Error();
  };
}

// Writes the subtitle files, their cues after an intro of `introSec`.
base::Error writeSubtitles(const PipelinePlan& plan, double introSec) {
  const std::vector<TimelineEntry> cues = SubtitleCues(plan.timeline.entries, introSec);
  for (const SubtitleFile& file : plan.subtitles) {
    if (base::Error err = base::WriteFileAtomic(file.path, file.format(cues), 0644)) {
      return base::Errorf(kWriteFileFailedFmt, base::BaseName(file.path), err);
    }
  }
  return base::Error();
}

struct JoinInputs {
  std::string picture_list, sound;  // the concat list of the pictures, the joined sound
  base::Error pictures_error, sound_error;
  bool normalized = false;  // the sound was brought to the loudness target
};
// The sounds are joined (the one sound encode) while the step pictures are
// made in runs; `finished` is told how many steps are done.
JoinInputs makePicturesWhileJoiningSound(const base::Context& ctx, const std::string& ffmpeg, const WorkFolder& work,
                                         const PipelinePlan& pipeline, const std::optional<RenderShare>& share,
                                         const std::function<void(int)>& finished) {
  const RenderPlan& plan = pipeline.render;
  JoinInputs out;
  const StepPictures pictures = PlanStepPictures(plan, share);
  const std::vector<PictureRun>& runs = pictures.runs;
  std::vector<std::string> sounds;
  for (const JoinClip& c : plan.clips) sounds.push_back(ConcatLine(c.sound));
  auto pictureList = work.write("concat.txt", ConcatListText(JoinPictureLines(plan, runs)));
  auto soundList = work.write("concat_sound.txt", ConcatListText(sounds));
  if (!pictureList.ok() || !soundList.ok()) {
    out.pictures_error = pictureList.ok() ? soundList.error() : pictureList.error();
    return out;
  }
  if (base::Error err = WriteRunBurnFiles(work, plan, pictures)) {
    out.pictures_error = std::move(err);
    return out;
  }
  out.picture_list = *pictureList;
  out.sound = work.file("sound.m4a");
  const PipelineTexts& texts = pipeline.texts;
  std::thread soundJoin([&] {
    if (!texts.canceled.empty() && ctx.Done()) {
      out.sound_error = base::Error(texts.canceled, base::ErrorKind::Canceled);
      return;
    }
    auto joined = JoinSound(ctx, ffmpeg, work, *soundList, out.sound, plan.normalize_loudness);
    if (joined.ok()) out.normalized = *joined;
    if (!joined.ok()) out.sound_error = base::Errorf(texts.join_failed, joined.error());
  });
  std::vector<Job> jobs;
  for (const PictureRun& run : runs) {
    jobs.push_back(ffmpegJob(ctx, ffmpeg, work, texts, PictureRunArgs(plan.steps, run, pictures.share.threads),
                             stepError(texts, run.first)));
  }
  out.pictures_error = RunClipJobs(jobs, pictures.share.workers, [&](int count) { finished(StepsDone(runs, count)); });
  soundJoin.join();
  return out;
}

// Joins pictures and sound by copy inside the work folder, then gives the
// whole video its final name.
base::Error joinAndPublish(const base::Context& ctx, const std::string& ffmpeg, const WorkFolder& work,
                           const PipelinePlan& plan, const JoinInputs& join, const std::string& chapters,
                           const PipelineProgress& progress) {
  const std::string& videoPath = plan.render.video_path;
  const std::string& failed = plan.texts.join_failed;
  const std::string written = work.file(base::BaseName(videoPath));
  const auto args = JoinArgs(join.picture_list, join.sound, written, plan.sound_language, chapters);
  if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, args, work.parent())) return base::Errorf(failed, err);
  if (progress.joined) progress.joined();
  if (ctx.Done()) return base::Errorf(failed, ctx.Err());
  if (base::Error err = publishVideo(ctx, ffmpeg, written, videoPath)) return base::Errorf(failed, err);
  return base::Error();
}

}  // namespace

PipelinePlan TutorialPipeline(const AssembleRequest& req, const RenderInputs& in, const std::string& workFolder) {
  PipelinePlan p;
  p.render = PlanRender(req, in, workFolder);
  for (const StepClipPlan& step : p.render.steps) p.sounds.push_back(StepSoundArgs(step));
  p.timeline = in.timeline;
  for (size_t i = 0; i < p.render.steps.size() && i < in.steps.size(); ++i) {
    p.chapter_titles.push_back(ChapterTitle(in.steps[i].caption, static_cast<int>(i) + 1));
  }
  p.subtitles = {{p.render.subtitles_path, FormatSRT}};
  p.texts = {kStepFailedFmt, kJoinFailedFmt, ""};
  return p;
}

base::Result<PipelineResult> RunPipeline(const base::Context& ctx, const std::string& ffmpeg, const WorkFolder& work,
                                         const PipelinePlan& plan, const std::optional<RenderShare>& share,
                                         const PipelineProgress& progress) {
  const RenderPlan& r = plan.render;
  std::vector<Job> jobs;
  double introSec = 0, outroSec = 0;
  if (r.intro) {
    if (progress.intro) progress.intro();
    Job intro = cardJob(ctx, ffmpeg, r, *r.intro, &introSec);
    // The subtitles need the intro's length: a drawn card's is known, a
    // user's video is made (and measured) first.
    if (IsDrawnCard(r.intro->source_video)) {
      introSec = CardLength(r.intro->length_sec);
      jobs.push_back(std::move(intro));
    } else {
      RETURN_IF_ERROR(intro());
    }
  }
  // The subtitle files play over the joined video; each step burns its own
  // cue, from the start of its clip.
  RETURN_IF_ERROR(writeSubtitles(plan, introSec));

  // First the sounds (and the outro card, which brings its own): they are
  // quick, and their join can then be encoded while the pictures are made.
  // A few steps' sounds a process: each is little work beside a process start.
  for (const auto& [first, count] : EvenGroups(plan.sounds.size(), ClipWorkers())) {
    const std::vector<std::vector<std::string>> sounds(plan.sounds.begin() + first,
                                                       plan.sounds.begin() + first + count);
    jobs.push_back(ffmpegJob(ctx, ffmpeg, work, plan.texts, MergeFFmpegRuns(sounds), stepError(plan.texts, first)));
  }
  if (r.outro) jobs.push_back(cardJob(ctx, ffmpeg, r, *r.outro, &outroSec));
  if (!plan.texts.canceled.empty() && ctx.Done()) return base::Error(plan.texts.canceled, base::ErrorKind::Canceled);

  // Progress reads as when the steps ran one after another: step k+1 is
  // announced once k clips are done.
  const int n = static_cast<int>(r.steps.size());
  auto stepReport = [&](int i) {
    if (progress.step) progress.step(i);
  };
  stepReport(0);
  RETURN_IF_ERROR(RunClipJobs(jobs, ClipWorkers(), nullptr));
  int announced = 0;
  const JoinInputs join = makePicturesWhileJoiningSound(ctx, ffmpeg, work, plan, share, [&](int done) {
    while (announced + 1 < std::min(done + 1, n)) stepReport(++announced);
  });
  RETURN_IF_ERROR(join.pictures_error);

  if (r.outro && progress.outro) progress.outro();
  const double total = plan.timeline.total_sec + introSec + outroSec;
  if (progress.join) progress.join(total);
  RETURN_IF_ERROR(join.sound_error);
  PipelineResult result;
  result.total_sec = total;
  result.normalized = join.normalized;
  std::vector<double> lengths;
  for (const StepClipPlan& step : r.steps) lengths.push_back(step.output_sec);
  result.chapters = VideoChapters(introSec, plan.chapter_titles, lengths, outroSec);
  TRY(const std::string chapters, WriteChapterFiles(work, r.video_path, result.chapters));
  RETURN_IF_ERROR(joinAndPublish(ctx, ffmpeg, work, plan, join, chapters, progress));
  return result;
}

}  // namespace korvel::render
