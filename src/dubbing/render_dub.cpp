// Service::RenderDub: the thin run of a dubbed render. It checks and measures
// what the plan needs (the dub record, the voices, the recording's frame, the
// tutorial's last render settings and the script's highlight boxes), has
// planDubRender name every clip, then makes the clips side by side (sounds and
// cards first, so their join is encoded while the pictures are made) and joins
// them, the pictures copied. The job's own work folder goes on every way out;
// the video takes its name only when whole, and the dub record is saved only
// after a successful render.
#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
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
#include "dubbing/vtt.h"
#include "media/ffmpeg_run.h"
#include "media/probe.h"
#include "media/wav.h"
#include "project/dub_folders.h"
#include "project/files.h"
#include "render/brand_clip.h"
#include "render/chapters.h"
#include "render/clip_jobs.h"
#include "render/loudness.h"
#include "render/merged_runs.h"
#include "render/render_settings.h"
#include "render/step_pictures.h"
#include "render/timeline.h"
#include "render/work_folder.h"

namespace korvel::dubbing {

using base::Error;
using base::Errorf;
using base::Result;

namespace {

using Job = std::function<Error()>;

std::string stepDetail(int m, int n, const segPlan& p) {
  std::string detail = fmt::sprintf("Paso %d de %d (%.1fs → %.1fs)", m + 1, n, p.seg.start_sec, p.seg.end_sec);
  if (p.speedFactor > 1.01) detail += fmt::sprintf(" · ajuste ritmo %.2fx", p.speedFactor);
  if (p.freezeSec > 0) detail += fmt::sprintf(" · pausa suave +%.1fs", p.freezeSec);
  return detail;
}

// The steps with the voices found on disk, and each voice's length (measured
// when the clip reads, else as recorded).
DubPlan timingOf(std::vector<DubSegment> segments, const std::string& mode) {
  std::vector<double> voices;
  for (auto& seg : segments) {
    if (!seg.audio_path.empty() && !base::PathExists(seg.audio_path)) seg.audio_path.clear();
    double measured = seg.audio_path.empty() ? 0 : media::MeasureWavDuration(seg.audio_path);
    voices.push_back(measured > 0 ? measured : seg.audio_dur_sec);
  }
  return planDub(segments, voices, mode);
}

std::map<int, render::HighlightBox> highlightBoxes(const std::optional<api::ScriptResponse>& script) {
  std::map<int, render::HighlightBox> boxes;
  if (!script) return boxes;
  for (const auto& seg : script->segments) {
    if (seg.highlight_box) boxes[seg.id] = *seg.highlight_box;
  }
  return boxes;
}

// What the plan is made from, found on disk: the voices, the recording's
// sound, the tutorial's last render settings (plain without them), the
// script's highlight boxes and title, and what the tutorial's look needs (the
// recording's frame, the click log, the bubble's video, the logo).
DubRenderInputs gatherInputs(const base::Context& ctx, const std::string& ffmpeg, const RenderRequest& req,
                             const DubProject& dub, const std::string& mode, double volume,
                             const render::RenderFileCheck& allowedFiles) {
  DubRenderInputs in;
  in.timing = timingOf(dub.segments, mode);
  const std::string raw = base::JoinPath(req.project_dir, project::kRawCaptureFile);
  // The recording is probed only when its sound was asked for.
  in.mix_original = mixesOriginalAudio(req.mix_original_audio, volume,
                                       req.mix_original_audio && media::hasAudioStream(ctx, ffmpeg, raw));
  in.original_volume = volume;
  // The settings file lies in the project like any other: what it names is
  // read only when a render request could name it too (`allowedFiles`).
  const render::RenderSettings settings =
      render::ContainedSettings(render::LoadRenderSettings(req.project_dir), allowedFiles);
  const std::optional<api::ScriptResponse> script = usableScript(req.project_dir);
  const std::string title = dubIntroTitle(dub.title, settings.video_title, script ? script->title : "");
  in.look =
      dubLookRequest(settings, req.project_dir, raw, in.timing, highlightBoxes(script), title, req.burn_subtitles);
  // The dub has timed its steps itself (voice lengths, pace, held frames).
  in.found = render::gatherRenderInputs(ctx, in.look, render::StepTiming::AsGiven);
  return in;
}

// How many sound jobs run beside `pictureWorkers` picture FFmpegs.
int soundWorkers(int pictureWorkers) { return std::max(1, pictureWorkers / 3); }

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

// Makes every clip of the plan: the sounds and cards (few workers) and then
// the sounds' join run beside the pictures, which take the rest of the machine.
// `pictureDone(count)` follows the pictures. Answers the pictures' error
// first, then the sound side's.
Error makeClips(const base::Context& ctx, const std::string& ffmpeg, const render::WorkFolder& work,
                const std::vector<Job>& soundJobs, const std::vector<Job>& pictureJobs, int workers,
                const std::string& soundList, const std::string& sound, bool normalise,
                const std::function<void(int)>& pictureDone) {
  Error soundError;
  std::thread soundSide([&] {
    soundError = render::runClipJobs(soundJobs, soundWorkers(workers), nullptr);
    if (soundError) return;
    // The dub's sound is normalised as the tutorial's was.
    auto joined = render::JoinSound(ctx, ffmpeg, work, soundList, sound, normalise);
    if (!joined.ok()) soundError = Errorf("error uniendo segmentos doblados: %w", joined.error());
  });
  Error picturesError = render::runClipJobs(pictureJobs, workers, pictureDone);
  soundSide.join();
  return picturesError ? std::move(picturesError) : std::move(soundError);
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
  if (!loaded.ok()) return Errorf("no se encontró el doblaje para %s: %w", req.target_language, loaded.error());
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

  const std::string mode = resolveSyncMode(req.sync_mode, dub.sync_mode);
  const double volume = std::clamp(req.original_audio_volume, 0.0, 1.0);
  dub.sync_mode = mode;
  dub.mix_original_audio = req.mix_original_audio;
  dub.original_audio_volume = volume;
  dub.burn_subtitles = req.burn_subtitles;

  const int n = static_cast<int>(dub.segments.size());
  report(fmt::sprintf("Calculando línea de tiempo (%s)...", lang.name),
         fmt::sprintf("Modo %s · %d segmentos", syncModeLabel(mode), n), 6);
  const DubRenderInputs in = gatherInputs(ctx, ffmpeg, req, dub, mode, volume, mayRead);

  auto made = render::WorkFolder::Create(langDir);
  if (!made.ok()) return made.error();
  const render::WorkFolder& work = **made;
  const DubRenderPlan plan = planDubRender(in, work.path());
  const render::RenderPlan& look = plan.render;

  auto cardJob = [&](const render::CardPlan& card, double* length) -> Job {
    return [&, length] {
      auto clip =
          render::MakeJoinCard(ctx, ffmpeg, card.card, card.source_video, look.width, look.height, card.length_sec,
                               card.words.title, card.words.second_line, look.kit, card.clip.picture, card.clip.sound);
      if (!clip.ok()) return clip.error();
      *length = *clip;
      return Error();
    };
  };
  // The first jobs: the sounds and the cards (which bring their own).
  std::vector<Job> firstJobs;
  double introSec = 0, outroSec = 0;
  if (look.intro) {
    // The subtitles need the intro's length: a drawn card's is known, a
    // user's video is made (and measured) first.
    Job intro = cardJob(*look.intro, &introSec);
    if (render::isDrawnCard(look.intro->source_video)) {
      introSec = render::cardLength(look.intro->length_sec);
      firstJobs.push_back(std::move(intro));
    } else {
      RETURN_IF_ERROR(intro());
    }
  }

  // The subtitle files play over the joined video: their cues start after the intro.
  const std::vector<render::TimelineEntry> cues = render::subtitleCues(in.timing.entries, introSec);
  const std::string srtPath = project::dubSRTPath(req.project_dir, code);
  const std::string vttPath = project::dubVTTPath(req.project_dir, code);
  for (const auto& [path, text] : {std::pair{srtPath, render::FormatSRT(cues)}, std::pair{vttPath, FormatVTT(cues)}}) {
    if (Error err = base::WriteFileAtomic(path, text, 0644)) {
      return Errorf("no se pudo escribir %s: %w", base::BaseName(path), err);
    }
  }
  // The pictures in runs of consecutive steps, as the tutorial's.
  const render::StepPictures pictures = render::planStepPictures(look, std::nullopt);
  RETURN_IF_ERROR(render::writeRunBurnFiles(work, look, pictures));

  auto stepJob = [&](int m, std::vector<std::string> args) -> Job {
    return [&, m, args = std::move(args)]() -> Error {
      if (ctx.Done()) return Error(kRenderCanceled, base::ErrorKind::Canceled);
      if (Error err = media::RunFFmpeg(ctx, ffmpeg, args, work.parent())) {
        return Errorf("error renderizando segmento doblado %d: %w", m + 1, err);
      }
      return Error();
    };
  };
  // A few steps' sounds a process, as many processes as the sound side runs at once.
  for (const auto& [first, count] : render::evenGroups(plan.sounds.size(), soundWorkers(pictures.share.workers))) {
    std::vector<std::vector<std::string>> sounds;
    for (size_t m = first; m < first + count; ++m) sounds.push_back(dubSoundArgs(plan.sounds[m]));
    firstJobs.push_back(stepJob(static_cast<int>(first), render::mergeFFmpegRuns(sounds)));
  }
  if (look.outro) firstJobs.push_back(cardJob(*look.outro, &outroSec));
  std::vector<Job> pictureJobs;
  for (const render::PictureRun& run : pictures.runs) {
    pictureJobs.push_back(
        stepJob(static_cast<int>(run.first), render::pictureRunArgs(look.steps, run, pictures.share.threads)));
  }

  // Progress reads as when the steps ran one after another: step m+1 is
  // announced once m clips are done.
  const DubPlan& timing = in.timing;
  auto stepReport = [&](int m) {
    report(fmt::sprintf("Renderizando doblaje (%s %s)...", lang.flag, lang.name), stepDetail(m, n, timing.steps[m]),
           12 + static_cast<int>(double(m) / n * 65));
  };
  if (ctx.Done()) return Error(kRenderCanceled, base::ErrorKind::Canceled);
  std::vector<std::string> sounds;
  for (const render::JoinClip& c : look.clips) sounds.push_back(render::concatLine(c.sound));
  TRY(const std::string pictureList,
      work.write("concat.txt", render::concatListText(render::joinPictureLines(look, pictures.runs))));
  TRY(const std::string soundList, work.write("concat_sound.txt", render::concatListText(sounds)));
  const std::string sound = work.file("sound.m4a");
  stepReport(0);
  int announced = 0;
  RETURN_IF_ERROR(makeClips(ctx, ffmpeg, work, firstJobs, pictureJobs, pictures.share.workers, soundList, sound,
                            look.normalize_loudness, [&](int runsDone) {
                              const int done = render::stepsDone(pictures.runs, runsDone);
                              while (announced + 1 < std::min(done + 1, n)) stepReport(++announced);
                            }));

  const double total = timing.totalSec + introSec + outroSec;
  const std::string finalPath = project::dubVideoPath(req.project_dir, code);
  // Written inside the work folder and renamed once whole.
  const std::string written = work.file(base::BaseName(finalPath));
  report("Uniendo segmentos doblados...", fmt::sprintf("Ensamblando versión HD en %s (%.1fs)", lang.name, total), 82);
  // The sound track is tagged with the dub's language, so players offer it by name.
  // Chapters with the dub's own step titles, at its own step times.
  TRY(const std::string chapters,
      render::writeChapterFiles(work, finalPath, render::renderChapters(look, in.look.segments, introSec, outroSec)));
  const auto join = render::joinArgs(pictureList, sound, written, iso6392Code(code), chapters);
  if (Error err = media::RunFFmpeg(ctx, ffmpeg, join, langDir)) {
    return Errorf("error uniendo segmentos doblados: %w", err);
  }
  // The subtitles were burned inside the clips; the step is still announced.
  if (req.burn_subtitles) {
    report("Quemando subtítulos...", fmt::sprintf("Incrustando subtítulos modernos en %s", lang.name), 91);
  }
  if (ctx.Done()) return Errorf("error uniendo segmentos doblados: %w", ctx.Err());
  if (Error err = render::publishVideo(ctx, ffmpeg, written, finalPath)) {
    return Errorf("error uniendo segmentos doblados: %w", err);
  }

  dub.output_video_path = finalPath;
  dub.subtitles_srt_path = srtPath;
  dub.subtitles_vtt_path = vttPath;
  dub.total_duration_sec = base::RoundHundredths(total);
  (void)SaveDub(dub);  // the video is made; a failed record update does not undo it
  report(fmt::sprintf("¡Video doblado (%s %s) listo!", lang.flag, lang.name),
         "MP4 HD + SRT + WebVTT generados con éxito", 100);

  RenderResult result;
  result.language = code;
  result.video_path = finalPath;
  result.subtitles_srt_path = srtPath;
  result.subtitles_vtt_path = vttPath;
  result.total_duration_sec = base::RoundHundredths(total);
  result.freeze_added_sec = base::RoundHundredths(timing.freezeSec);
  result.speed_adjusted = timing.speedAdjusted;
  result.segments_count = n;
  return result;
}

}  // namespace korvel::dubbing
