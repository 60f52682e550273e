#include "render/assembler.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "media/ffmpeg.h"
#include "media/ffmpeg_run.h"
#include "media/probe.h"
#include "media/wav.h"
#include "project/files.h"
#include "render/brand_clip.h"
#include "render/burn_captions.h"
#include "render/render_settings.h"
#include "render/step_look.h"
#include "render/clip_jobs.h"
#include "render/step_args.h"
#include "render/timeline.h"
#include "render/work_folder.h"

namespace korvel::render {

namespace {

constexpr const char* kRenderTitle = "Renderizando segmentos HD localmente...";

}  // namespace

std::string stepProgressDetail(int index, int count, double startSec, double endSec, double freezeSec) {
  std::string detail = fmt::sprintf("Paso %d de %d (%.1fs → %.1fs)", index, count, startSec, endSec);
  if (freezeSec > 0) detail += fmt::sprintf(" · pausa suave +%.1fs para completar voz", freezeSec);
  return detail;
}

CardWords introCardWords(const std::string& videoTitle, const BrandKitOptions& kit) {
  std::string title = base::TrimSpace(videoTitle);
  if (title.empty()) title = kit.brand_name;
  return {title, kit.brand_name};
}

CardWords outroCardWords(const BrandKitOptions& kit) {
  std::string title = base::TrimSpace(kit.brand_name);
  if (title.empty()) title = "Gracias por ver";
  return {title, kit.tagline};
}

Assembler::Assembler() : locate_(media::DetectFFmpeg) {}
Assembler::Assembler(Locator locateFFmpeg) : locate_(std::move(locateFFmpeg)) {}

std::string Assembler::DetectFFmpeg() const { return locate_ ? locate_() : std::string(); }

base::Result<AssembleResult> Assembler::AssembleSegments(const base::Context& ctx, const AssembleRequest& req,
                                                         const ProgressFunc& progress) const {
  auto report = [&](const std::string& title, const std::string& detail, int percent) {
    if (progress) progress(title, detail, percent);
  };
  if (req.segments.empty()) return base::Error("se necesita al menos un segmento para renderizar");
  const std::string ffmpeg = DetectFFmpeg();
  if (ffmpeg.empty()) return base::Error("no se encontró FFmpeg en el equipo");

  const std::string& dir = req.project_dir;
  std::string outputName = base::TrimSpace(req.output_file_name);
  AssembleResult result;
  result.video_path = base::JoinPath(dir, outputName.empty() ? std::string(project::kFinalVideoFile) : outputName);
  result.subtitles_path = base::JoinPath(dir, project::kSubtitlesFile);

  std::vector<SegmentInput> steps = req.segments;
  for (auto& s : steps) {
    if (s.audio_path.empty()) continue;
    double measured = media::MeasureWavDuration(s.audio_path);
    if (measured > 0) s.audio_dur_sec = measured;
  }

  media::Size size = media::ProbeVideoDimensions(ctx, req.raw_video_path);
  double rawDuration = media::ProbeVideoDuration(ctx, req.raw_video_path);
  if (rawDuration > 0.5) steps = NormalizeSegmentsToVideoDuration(steps, rawDuration);
  const int width = size.width / 2 * 2;
  const int height = size.height / 2 * 2;

  auto& effects = result.applied_effects;
  const StepLook look = FindStepLook(dir, size, req.auto_zoom, req.webcam, req.brand_kit);
  if (!look.webcam.empty()) effects.push_back("Webcam");
  std::string mic, system;
  if (req.audio_mix && req.audio_mix->enabled) {
    std::string micPath = base::JoinPath(dir, project::kMicTrackFile);
    std::string sysPath = base::JoinPath(dir, project::kSystemTrackFile);
    if (req.audio_mix->include_mic && nonEmptyFile(micPath)) mic = micPath;
    if (req.audio_mix->include_system_audio && nonEmptyFile(sysPath)) system = sysPath;
    if (!mic.empty() || !system.empty()) effects.push_back("Audio Multipista");
  }
  const bool multitrack = !mic.empty() || !system.empty();
  const bool brand = req.brand_kit && req.brand_kit->enabled;
  const BrandKitOptions& kit = look.kit;
  if (!look.watermark.empty()) effects.push_back("Marca de agua");

  const int n = static_cast<int>(steps.size());
  report("Preparando línea de tiempo...", fmt::sprintf("Calculando sincronización de %d pasos y subtítulos SRT", n), 5);
  Timeline timeline = BuildTimeline(steps);
  double total = timeline.total_sec;

  auto made = WorkFolder::Create(dir);
  if (!made.ok()) return made.error();
  const WorkFolder& work = **made;

  // Every clip of the job in playing order (intro, steps, outro); each leaves
  // a picture file and a sound file for the join.
  struct Clip {
    std::string picture, sound;
  };
  std::vector<Clip> clips;
  std::vector<std::function<base::Error()>> jobs;
  auto addClip = [&](const std::string& stem) {
    clips.push_back({work.file(stem + ".mp4"), work.file(stem + ".wav")});
    return clips.back();
  };
  // A card is drawn (or re-encoded) as before, then split for the join. It
  // shows its own logo, so it gets no watermark.
  double introLength = 0, outroLength = 0;
  auto cardJob = [&](const std::string& stem, const std::string& source, double lengthSec, CardWords words,
                     double* length) -> std::function<base::Error()> {
    Clip clip = addClip(stem);
    return [&ctx, &kit, &work, &ffmpeg, width, height, stem, source, lengthSec, words, length, clip] {
      auto made = MakeJoinCard(ctx, ffmpeg, work.file(stem + "_card.mp4"), source, width, height, lengthSec,
                               words.title, words.second_line, kit, clip.picture, clip.sound);
      if (!made.ok()) return made.error();
      *length = *made;
      return base::Error();
    };
  };

  const bool intro = brand && kit.intro_enabled;
  const bool outro = brand && kit.outro_enabled;
  if (intro) {
    report("Generando Intro de marca...", "Aplicando colores y logo del Kit de Marca", 8);
    auto introJob = cardJob("brand_intro", kit.intro_video_path, kit.intro_duration_sec,
                            introCardWords(req.video_title, kit), &introLength);
    // The subtitles file needs the intro's length: a drawn card's is known, a
    // user's video is made (and measured) first.
    if (isDrawnCard(kit.intro_video_path)) {
      introLength = cardLength(kit.intro_duration_sec);
      jobs.push_back(std::move(introJob));
    } else {
      RETURN_IF_ERROR(introJob());
    }
    effects.push_back("Intro de marca");
    total += introLength;
  }

  // The subtitles file plays over the joined video, so its cues start after
  // the intro; each step burns its own cue, from the start of its clip.
  const std::vector<TimelineEntry> cues = shiftEntries(timeline.entries, introLength);
  if (auto err = base::WriteFileAtomic(result.subtitles_path, FormatSRT(cues), 0644)) {
    return base::Errorf("no se pudo escribir subtitles.srt: %w", err);
  }

  std::vector<StepClipPlan> plans;
  for (int i = 0; i < n; ++i) {
    const SegmentInput& step = steps[i];
    const TimelineEntry& entry = timeline.entries[i];
    StepClipPlan plan;
    Clip clip = addClip(fmt::sprintf("part_%03d", i + 1));
    plan.clip_path = clip.picture;
    plan.sound_path = clip.sound;
    plan.raw_video = req.raw_video_path;
    plan.start_sec = step.start_sec;
    plan.picture_sec = std::max(0.25, step.end_sec - step.start_sec);
    plan.output_sec = entry.EndSec - entry.StartSec;
    plan.freeze_sec = entry.FreezeSec;
    if (!step.audio_path.empty() && base::PathExists(step.audio_path)) plan.voice = step.audio_path;
    plan.multitrack = multitrack;
    plan.mic = mic;
    plan.system = system;
    if (req.audio_mix) plan.mix = *req.audio_mix;
    applyStepLook(plan, look, step);
    if (req.burn_subtitles && !base::TrimSpace(entry.Text).empty()) {
      TRY(plan.subtitles_path,
          work.write(fmt::sprintf("part_%03d.ass", i + 1), stepBurnDocument(entry, plan.output_sec)));
    }
    plans.push_back(std::move(plan));
  }
  // The zoom is named only when a step has a focus to zoom to: a video
  // without clicks or highlight boxes is shown as it was recorded.
  if (std::any_of(plans.begin(), plans.end(), [](const StepClipPlan& p) { return !p.zoom_filter.empty(); })) {
    effects.insert(effects.begin(), "Auto-Zoom");
  }
  // First the sounds (and the outro card, which brings its own): they are
  // quick, and their join can then be encoded while the pictures are made.
  for (int i = 0; i < n; ++i) {
    jobs.push_back([&, i] {
      if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, stepSoundArgs(plans[i]), work.parent())) {
        return base::Errorf("error renderizando segmento %d: %w", i + 1, err);
      }
      return base::Error();
    });
  }
  if (outro) {
    jobs.push_back(
        cardJob("brand_outro", kit.outro_video_path, kit.outro_duration_sec, outroCardWords(kit), &outroLength));
  }

  // Progress reads as when the steps ran one after another: step k+1 is
  // announced once k clips are done.
  auto stepReport = [&](int i) {
    report(kRenderTitle, stepProgressDetail(i + 1, n, steps[i].start_sec, steps[i].end_sec, timeline.entries[i].FreezeSec),
           12 + static_cast<int>(static_cast<double>(i) / n * 62));
  };
  stepReport(0);
  RETURN_IF_ERROR(runClipJobs(jobs, clipWorkers(), nullptr));

  std::vector<std::string> pictures, sounds;
  for (const Clip& c : clips) {
    pictures.push_back(concatLine(c.picture));
    sounds.push_back(concatLine(c.sound));
  }
  TRY(const std::string pictureList, work.write("concat.txt", concatListText(pictures)));
  TRY(const std::string soundList, work.write("concat_sound.txt", concatListText(sounds)));
  const std::string sound = work.file("sound.m4a");
  base::Error soundError;
  std::thread soundJoin([&] {
    if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, soundJoinArgs(soundList, sound), work.parent())) {
      soundError = base::Errorf("error ensamblando video final: %w", err);
    }
  });

  std::vector<std::function<base::Error()>> pictureJobs;
  for (int i = 0; i < n; ++i) {
    pictureJobs.push_back([&, i] {
      if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, stepClipArgs(plans[i]), work.parent())) {
        return base::Errorf("error renderizando segmento %d: %w", i + 1, err);
      }
      return base::Error();
    });
  }
  base::Error picturesError = runClipJobs(pictureJobs, clipWorkers(), [&](int done) {
    if (done < n) stepReport(done);
  });
  soundJoin.join();
  RETURN_IF_ERROR(picturesError);

  if (outro) {
    report("Generando Outro de marca...", "Creando cierre institucional del Kit de Marca", 76);
    effects.push_back("Outro de marca");
    total += outroLength;
  }

  report("Ensamblando video HD final...",
         fmt::sprintf("Uniendo %d clips con sincronización continua (%.1fs totales)", n, total), 85);
  RETURN_IF_ERROR(soundError);
  // Written inside the work folder and renamed once whole.
  const std::string written = work.file(base::BaseName(result.video_path));
  if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, joinArgs(pictureList, sound, written), dir)) {
    return base::Errorf("error ensamblando video final: %w", err);
  }
  if (ctx.Done()) return base::Errorf("error ensamblando video final: %w", ctx.Err());
  if (base::Error err = publishVideo(ctx, ffmpeg, written, result.video_path)) {
    return base::Errorf("error ensamblando video final: %w", err);
  }

  // The dubbed versions are rendered with the same look; without this file
  // they are plain, so a failed write costs only that.
  if (base::Error err = SaveRenderSettings(dir, renderSettingsOf(req))) {
    base::LogLine("render_settings.json not written: " + err.text());
  }
  report("¡Video HD listo!", "Ensamblado completado con éxito", 100);
  result.total_duration_sec = base::RoundHundredths(total);
  result.freeze_added_sec = base::RoundHundredths(timeline.freeze_sec);
  result.segments_count = n;
  return result;
}

}  // namespace korvel::render
