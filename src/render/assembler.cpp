#include "render/assembler.h"

#include <fmt/printf.h>

#include <functional>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "media/ffmpeg.h"
#include "media/ffmpeg_run.h"
#include "render/brand_clip.h"
#include "render/chapters.h"
#include "render/clip_jobs.h"
#include "render/loudness.h"
#include "render/merged_runs.h"
#include "render/picture_run.h"
#include "render/render_plan.h"
#include "render/render_settings.h"
#include "render/step_args.h"
#include "render/step_pictures.h"
#include "render/texts.h"
#include "render/work_folder.h"

namespace korvel::render {

namespace {

using Job = std::function<base::Error()>;

// One FFmpeg run of the job, in the job's output folder; a failure is worded
// by `wrap` ("...: %w").
Job ffmpegJob(const base::Context& ctx, const std::string& ffmpeg, const WorkFolder& work,
              std::vector<std::string> args, std::string wrap) {
  return [&ctx, &ffmpeg, &work, args = std::move(args), wrap = std::move(wrap)] {
    if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, args, work.parent())) return base::Errorf(wrap, err);
    return base::Error();
  };
}

// kStepFailedFmt with the step's number filled in and "%w" kept for the cause.
std::string stepError(int i) { return base::ReplaceAll(kStepFailedFmt, "%d", std::to_string(i + 1)); }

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

struct JoinInputs {
  std::string picture_list, sound;  // the concat list of the pictures, the joined sound
  base::Error pictures_error, sound_error;
  bool normalized = false;  // the sound was brought to the loudness target
};
// The sounds are joined (the one sound encode) while the step pictures are
// made in runs; `finished` is told how many steps are done.
JoinInputs makePicturesWhileJoiningSound(const base::Context& ctx, const std::string& ffmpeg, const WorkFolder& work,
                                         const RenderPlan& plan, const std::optional<RenderShare>& share,
                                         const std::function<void(int)>& finished) {
  JoinInputs out;
  const StepPictures pictures = planStepPictures(plan, share);
  const std::vector<PictureRun>& runs = pictures.runs;
  std::vector<std::string> sounds;
  for (const JoinClip& c : plan.clips) sounds.push_back(concatLine(c.sound));
  auto pictureList = work.write("concat.txt", concatListText(joinPictureLines(plan, runs)));
  auto soundList = work.write("concat_sound.txt", concatListText(sounds));
  if (!pictureList.ok() || !soundList.ok()) {
    out.pictures_error = pictureList.ok() ? soundList.error() : pictureList.error();
    return out;
  }
  if (base::Error err = writeRunBurnFiles(work, plan, pictures)) {
    out.pictures_error = std::move(err);
    return out;
  }
  out.picture_list = *pictureList;
  out.sound = work.file("sound.m4a");
  std::thread soundJoin([&] {
    auto joined = JoinSound(ctx, ffmpeg, work, *soundList, out.sound, plan.normalize_loudness);
    if (joined.ok()) out.normalized = *joined;
    if (!joined.ok()) out.sound_error = base::Errorf(kJoinFailedFmt, joined.error());
  });
  std::vector<Job> jobs;
  for (const PictureRun& run : runs) {
    jobs.push_back(ffmpegJob(ctx, ffmpeg, work, pictureRunArgs(plan.steps, run, pictures.share.threads),
                             stepError(static_cast<int>(run.first))));
  }
  out.pictures_error = runClipJobs(jobs, pictures.share.workers, [&](int count) { finished(stepsDone(runs, count)); });
  soundJoin.join();
  return out;
}

// Joins pictures and sound by copy inside the work folder, then gives the
// whole video its final name.
base::Error joinAndPublish(const base::Context& ctx, const std::string& ffmpeg, const WorkFolder& work,
                           const JoinInputs& join, const std::string& videoPath, const std::string& chapters) {
  const std::string written = work.file(base::BaseName(videoPath));
  const auto args = joinArgs(join.picture_list, join.sound, written, "", chapters);
  if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, args, work.parent())) return base::Errorf(kJoinFailedFmt, err);
  if (ctx.Done()) return base::Errorf(kJoinFailedFmt, ctx.Err());
  if (base::Error err = publishVideo(ctx, ffmpeg, written, videoPath)) return base::Errorf(kJoinFailedFmt, err);
  return base::Error();
}

}  // namespace

std::string stepProgressDetail(int index, int count, double startSec, double endSec, double freezeSec) {
  std::string detail = fmt::sprintf(kStepDetailFmt, index, count, startSec, endSec);
  if (freezeSec > 0) detail += fmt::sprintf(kStepFreezeDetailFmt, freezeSec);
  return detail;
}

Assembler::Assembler() : locate_(media::DetectFFmpeg) {}
Assembler::Assembler(Locator locateFFmpeg) : locate_(std::move(locateFFmpeg)) {}
Assembler::Assembler(Locator locateFFmpeg, RenderShare share) : locate_(std::move(locateFFmpeg)), share_(share) {}

std::string Assembler::DetectFFmpeg() const { return locate_ ? locate_() : std::string(); }

base::Result<AssembleResult> Assembler::AssembleSegments(const base::Context& ctx, const AssembleRequest& req,
                                                         const ProgressFunc& progress) const {
  auto report = [&](const std::string& title, const std::string& detail, int percent) {
    if (progress) progress(title, detail, percent);
  };
  if (req.segments.empty()) return base::Error(kNoSegments);
  const std::string ffmpeg = DetectFFmpeg();
  if (ffmpeg.empty()) return base::Error(kFFmpegMissing);

  RenderInputs in = gatherRenderInputs(ctx, req);
  // Clean sound: the microphone is measured as a whole, so every step's
  // stretch of it gets the same gain.
  if (req.clean_sound && req.clean_sound->enabled && !in.mic.empty()) {
    if (auto m = MeasureLoudness(ctx, ffmpeg, {"-i", in.mic})) in.mic_gain_db = trackGainDb(*m);
  }
  const int n = static_cast<int>(in.steps.size());
  report(kTimelineTitle, fmt::sprintf(kTimelineDetailFmt, n), 5);
  auto made = WorkFolder::Create(req.project_dir);
  if (!made.ok()) return made.error();
  const WorkFolder& work = **made;
  const RenderPlan plan = planRender(req, in, work.path());

  std::vector<Job> jobs;
  double introLength = 0, outroLength = 0;
  if (plan.intro) {
    report(kIntroTitle, kIntroDetail, 8);
    Job intro = cardJob(ctx, ffmpeg, plan, *plan.intro, &introLength);
    // The subtitles file needs the intro's length: a drawn card's is known, a
    // user's video is made (and measured) first.
    if (isDrawnCard(plan.intro->source_video)) {
      introLength = cardLength(plan.intro->length_sec);
      jobs.push_back(std::move(intro));
    } else {
      RETURN_IF_ERROR(intro());
    }
  }
  // The subtitles file plays over the joined video; each step burns its own
  // cue, from the start of its clip.
  const std::string srt = FormatSRT(subtitleCues(in.timeline.entries, introLength));
  if (auto err = base::WriteFileAtomic(plan.subtitles_path, srt, 0644)) {
    return base::Errorf(kSubtitlesWriteFailedFmt, err);
  }

  // First the sounds (and the outro card, which brings its own): they are
  // quick, and their join can then be encoded while the pictures are made.
  // A few steps' sounds a process: each is little work beside a process start.
  for (const auto& [first, count] : evenGroups(plan.steps.size(), clipWorkers())) {
    std::vector<std::vector<std::string>> sounds;
    for (size_t i = first; i < first + count; ++i) sounds.push_back(stepSoundArgs(plan.steps[i]));
    jobs.push_back(ffmpegJob(ctx, ffmpeg, work, mergeFFmpegRuns(sounds), stepError(static_cast<int>(first))));
  }
  if (plan.outro) jobs.push_back(cardJob(ctx, ffmpeg, plan, *plan.outro, &outroLength));
  // Progress reads as when the steps ran one after another: step k+1 is
  // announced once k clips are done. The steps share 12 % to 74 %.
  constexpr int kStepsFirstPercent = 12;
  constexpr double kStepsPercentSpan = 62;
  auto stepReport = [&](int i) {
    report(kRenderTitle,
           stepProgressDetail(i + 1, n, in.steps[i].start_sec, in.steps[i].end_sec, in.timeline.entries[i].FreezeSec),
           kStepsFirstPercent + static_cast<int>(static_cast<double>(i) / n * kStepsPercentSpan));
  };
  stepReport(0);
  RETURN_IF_ERROR(runClipJobs(jobs, clipWorkers(), nullptr));
  int announced = 0;
  const JoinInputs join = makePicturesWhileJoiningSound(ctx, ffmpeg, work, plan, share_, [&](int done) {
    while (announced + 1 < std::min(done + 1, n)) stepReport(++announced);
  });
  RETURN_IF_ERROR(join.pictures_error);

  if (plan.outro) report(kOutroTitle, kOutroDetail, 76);
  const double total = in.timeline.total_sec + introLength + outroLength;
  report(kJoinTitle, fmt::sprintf(kJoinDetailFmt, n, total), 85);
  RETURN_IF_ERROR(join.sound_error);
  const std::vector<Chapter> chapters = renderChapters(plan, in.steps, introLength, outroLength);
  TRY(const std::string chapterMetadata, writeChapterFiles(work, plan.video_path, chapters));
  RETURN_IF_ERROR(joinAndPublish(ctx, ffmpeg, work, join, plan.video_path, chapterMetadata));
  // The dubbed versions are rendered with the same look; without this file
  // they are plain, so a failed write costs only that.
  if (base::Error err = SaveRenderSettings(req.project_dir, renderSettingsOf(req))) {
    base::LogLine("render_settings.json not written: " + err.text());
  }

  report(kDoneTitle, kDoneDetail, 100);
  AssembleResult result;
  result.video_path = plan.video_path;
  result.subtitles_path = plan.subtitles_path;
  result.total_duration_sec = base::RoundHundredths(total);
  result.freeze_added_sec = base::RoundHundredths(in.timeline.freeze_sec);
  result.segments_count = n;
  result.applied_effects = plan.effects;
  if (join.normalized) result.applied_effects.push_back(kLoudnessEffect);
  result.chapters_description = FormatChapterDescription(chapters);
  return result;
}

}  // namespace korvel::render
