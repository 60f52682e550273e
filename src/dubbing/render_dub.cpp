// Service::RenderDub: plan, subtitle files, one clip per step (side by side,
// each burning its own subtitle when asked), and one join that copies the
// pictures and encodes the sound once. The job's own work folder goes on every
// way out; the video takes its name only when whole, and the dub record is
// saved only after a successful render.
#include <fmt/printf.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "dubbing/dub_args.h"
#include "project/dub_folders.h"
#include "dubbing/dub_plan.h"
#include "dubbing/languages.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "dubbing/vtt.h"
#include "media/ffmpeg_run.h"
#include "media/probe.h"
#include "media/wav.h"
#include "project/files.h"
#include "render/burn_captions.h"
#include "render/clip_jobs.h"
#include "render/step_args.h"
#include "render/timeline.h"
#include "render/work_folder.h"

namespace korvel::dubbing {

using base::Error;
using base::Errorf;
using base::Result;

namespace {

std::string stepDetail(int m, int n, const segPlan& p) {
  std::string detail = fmt::sprintf("Paso %d de %d (%.1fs → %.1fs)", m + 1, n, p.seg.start_sec, p.seg.end_sec);
  if (p.speedFactor > 1.01) detail += fmt::sprintf(" · ajuste ritmo %.2fx", p.speedFactor);
  if (p.freezeSec > 0) detail += fmt::sprintf(" · pausa suave +%.1fs", p.freezeSec);
  return detail;
}

}  // namespace

Result<RenderResult> Service::RenderDub(const base::Context& ctx, const RenderRequest& req,
                                        const ProgressFunc& progress) const {
  auto report = [&](const std::string& title, const std::string& detail, int percent) {
    if (progress) progress(title, detail, percent);
  };
  const std::string ffmpeg = renderer_ ? renderer_->DetectFFmpeg() : render::Assembler().DetectFFmpeg();
  if (ffmpeg.empty()) return Error(kFFmpegMissing);

  auto loaded = LoadDub(req.project_dir, req.target_language);
  if (!loaded.ok()) return Errorf("no se encontró el doblaje para %s: %w", req.target_language, loaded.error());
  DubProject dub = std::move(loaded).value();
  if (dub.segments.empty()) return Error(kNoSegmentsToRender);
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
  // The recording is probed only when its sound was asked for.
  const bool mixOriginal = mixesOriginalAudio(req.mix_original_audio, volume,
                                              req.mix_original_audio && media::hasAudioStream(ctx, ffmpeg, raw));

  const int n = static_cast<int>(dub.segments.size());
  report(fmt::sprintf("Calculando línea de tiempo (%s)...", lang.name),
         fmt::sprintf("Modo %s · %d segmentos", syncModeLabel(mode), n), 6);
  std::vector<double> voices;
  for (const auto& seg : dub.segments) {
    double measured = seg.audio_path.empty() ? 0 : media::MeasureWavDuration(seg.audio_path);
    voices.push_back(measured > 0 ? measured : seg.audio_dur_sec);
  }
  const DubPlan plan = planDub(dub.segments, voices, mode);

  const std::string srtPath = project::dubSRTPath(req.project_dir, code);
  const std::string vttPath = project::dubVTTPath(req.project_dir, code);
  for (const auto& [path, text] : {std::pair{srtPath, render::FormatSRT(plan.entries)},
                                   std::pair{vttPath, FormatVTT(plan.entries)}}) {
    if (Error err = base::WriteFileAtomic(path, text, 0644)) {
      return Errorf("no se pudo escribir %s: %w", base::BaseName(path), err);
    }
  }

  auto made = render::WorkFolder::Create(langDir);
  if (!made.ok()) return made.error();
  const render::WorkFolder& work = **made;

  const media::Size size = media::ProbeVideoDimensions(ctx, raw);
  const bool oddSize = size.width > 1 && size.height > 1 && (size.width % 2 != 0 || size.height % 2 != 0);

  std::vector<DubClipPlan> clips;
  for (int m = 0; m < n; ++m) {
    const segPlan& step = plan.steps[m];
    DubClipPlan clip;
    clip.raw_video = raw;
    clip.start_sec = step.seg.start_sec;
    clip.picture_sec = step.visualDur;
    clip.target_sec = step.targetDur;
    clip.freeze_sec = step.freezeSec;
    clip.tempo = step.speedFactor;
    if (!step.seg.audio_path.empty() && base::PathExists(step.seg.audio_path)) clip.voice = step.seg.audio_path;
    clip.mix_original = mixOriginal;
    clip.original_volume = volume;
    if (oddSize) {
      clip.even_crop_width = size.width / 2 * 2;
      clip.even_crop_height = size.height / 2 * 2;
    }
    clip.clip_path = work.file(fmt::sprintf("part_%03d.mp4", m + 1));
    clip.sound_path = work.file(fmt::sprintf("part_%03d.wav", m + 1));
    // Each step burns its own cue, timed from the start of its clip.
    const render::TimelineEntry& entry = plan.entries[m];
    if (req.burn_subtitles && !base::TrimSpace(entry.Text).empty()) {
      TRY(clip.subtitles_path,
          work.write(fmt::sprintf("part_%03d.ass", m + 1), render::stepBurnDocument(entry, step.targetDur)));
    }
    clips.push_back(std::move(clip));
  }

  auto clipJobs = [&](std::vector<std::string> (*args)(const DubClipPlan&)) {
    std::vector<std::function<Error()>> jobs;
    for (int m = 0; m < n; ++m) {
      jobs.push_back([&, m, args]() -> Error {
        if (ctx.Done()) return Error(kRenderCanceled, base::ErrorKind::Canceled);
        if (Error err = media::RunFFmpeg(ctx, ffmpeg, args(clips[m]), work.parent())) {
          return Errorf("error renderizando segmento doblado %d: %w", m + 1, err);
        }
        return Error();
      });
    }
    return jobs;
  };
  // Progress reads as when the steps ran one after another: step m+1 is
  // announced once m clips are done.
  auto stepReport = [&](int m) {
    report(fmt::sprintf("Renderizando doblaje (%s %s)...", lang.flag, lang.name), stepDetail(m, n, plan.steps[m]),
           12 + static_cast<int>(double(m) / n * 65));
  };
  if (ctx.Done()) return Error(kRenderCanceled, base::ErrorKind::Canceled);
  stepReport(0);
  // The sounds first: they are quick, and their join is encoded while the
  // pictures are made.
  RETURN_IF_ERROR(render::runClipJobs(clipJobs(dubSoundArgs), render::clipWorkers(), nullptr));
  std::vector<std::string> pictures, sounds;
  for (const DubClipPlan& c : clips) {
    pictures.push_back(render::concatLine(c.clip_path));
    sounds.push_back(render::concatLine(c.sound_path));
  }
  TRY(const std::string pictureList, work.write("concat.txt", render::concatListText(pictures)));
  TRY(const std::string soundList, work.write("concat_sound.txt", render::concatListText(sounds)));
  const std::string sound = work.file("sound.m4a");
  Error soundError;
  std::thread soundJoin([&] {
    if (Error err = media::RunFFmpeg(ctx, ffmpeg, render::soundJoinArgs(soundList, sound), work.parent())) {
      soundError = Errorf("error uniendo segmentos doblados: %w", err);
    }
  });
  Error picturesError = render::runClipJobs(clipJobs(dubClipArgs), render::clipWorkers(), [&](int done) {
    if (done < n) stepReport(done);
  });
  soundJoin.join();
  RETURN_IF_ERROR(picturesError);

  const std::string finalPath = project::dubVideoPath(req.project_dir, code);
  // Written inside the work folder and renamed once whole.
  const std::string written = work.file(base::BaseName(finalPath));
  report("Uniendo segmentos doblados...", fmt::sprintf("Ensamblando versión HD en %s (%.1fs)", lang.name, plan.totalSec),
         82);
  RETURN_IF_ERROR(soundError);
  // The sound track is tagged with the dub's language, so players offer it by name.
  const auto join = render::joinArgs(pictureList, sound, written, iso6392Code(code));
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
  dub.total_duration_sec = base::RoundHundredths(plan.totalSec);
  (void)SaveDub(dub);  // the video is made; a failed record update does not undo it
  report(fmt::sprintf("¡Video doblado (%s %s) listo!", lang.flag, lang.name), "MP4 HD + SRT + WebVTT generados con éxito",
         100);

  RenderResult result;
  result.language = code;
  result.video_path = finalPath;
  result.subtitles_srt_path = srtPath;
  result.subtitles_vtt_path = vttPath;
  result.total_duration_sec = base::RoundHundredths(plan.totalSec);
  result.freeze_added_sec = base::RoundHundredths(plan.freezeSec);
  result.speed_adjusted = plan.speedAdjusted;
  result.segments_count = n;
  return result;
}

}  // namespace korvel::dubbing
