// Service::RenderDub: plan, subtitle files, one clip per step, a stream-copy
// join and the optional burn pass. The "render_tmp" work folder goes on every
// way out; the dub record is saved only after a successful render.
#include <fmt/printf.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "dubbing/dub_args.h"
#include "dubbing/dub_folders.h"
#include "dubbing/dub_plan.h"
#include "dubbing/languages.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "dubbing/vtt.h"
#include "media/probe.h"
#include "media/wav.h"
#include "render/step_args.h"
#include "render/timeline.h"

namespace korvel::dubbing {

using base::Error;
using base::Errorf;
using base::Result;

namespace {

class WorkFolder {
 public:
  explicit WorkFolder(std::string path) : path_(std::move(path)) {}
  ~WorkFolder() { (void)base::RemoveAll(path_); }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  std::string file(const std::string& name) const { return base::JoinPath(path_, name); }

 private:
  std::string path_;
};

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
  const std::string raw = base::JoinPath(req.project_dir, "raw_capture.mp4");
  if (!base::PathExists(raw)) return Error(kNoRawCapture);

  const std::string code = sanitizeLangCode(dub.target_language);
  const LanguageOption lang = FindLanguage(code);
  const std::string langDir = dubLangDir(req.project_dir, code);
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

  const std::string srtPath = dubSRTPath(req.project_dir, code);
  const std::string vttPath = dubVTTPath(req.project_dir, code);
  for (const auto& [path, text] : {std::pair{srtPath, render::FormatSRT(plan.entries)},
                                   std::pair{vttPath, FormatVTT(plan.entries)}}) {
    if (Error err = base::WriteFileAtomic(path, text, 0644)) {
      return Errorf("no se pudo escribir %s: %w", base::BaseName(path), err);
    }
  }

  const std::string workPath = base::JoinPath(langDir, "render_tmp");
  RETURN_IF_ERROR(base::MkdirAll(workPath, 0755));
  WorkFolder work(workPath);

  const media::Size size = media::ProbeVideoDimensions(ctx, raw);
  const bool oddSize = size.width > 1 && size.height > 1 && (size.width % 2 != 0 || size.height % 2 != 0);

  std::vector<std::string> concat;
  for (int m = 0; m < n; ++m) {
    if (ctx.Done()) return Error(kRenderCanceled, base::ErrorKind::Canceled);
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
    report(fmt::sprintf("Renderizando doblaje (%s %s)...", lang.flag, lang.name), stepDetail(m, n, step),
           12 + static_cast<int>(double(m) / n * 65));
    auto run = base::RunCombined(ctx, ffmpeg, dubClipArgs(clip));
    if (!run.ok()) return Errorf("error renderizando segmento doblado %d: %w (%s)", m + 1, run.error(), *run);
    concat.push_back(render::concatLine(clip.clip_path));
  }

  std::string list;
  for (size_t i = 0; i < concat.size(); ++i) list += (i > 0 ? "\n" : "") + concat[i];
  const std::string listPath = work.file("concat.txt");
  RETURN_IF_ERROR(base::WriteFileAtomic(listPath, list, 0644));

  const std::string finalPath = dubVideoPath(req.project_dir, code);
  const std::string joined = req.burn_subtitles ? work.file("merged_no_subs.mp4") : finalPath;
  report("Uniendo segmentos doblados...", fmt::sprintf("Ensamblando versión HD en %s (%.1fs)", lang.name, plan.totalSec),
         82);
  if (auto run = base::RunCombined(ctx, ffmpeg, dubJoinArgs(listPath, joined)); !run.ok()) {
    return Errorf("error uniendo segmentos doblados: %w (%s)", run.error(), *run);
  }
  if (req.burn_subtitles) {
    report("Quemando subtítulos...", fmt::sprintf("Incrustando subtítulos modernos en %s", lang.name), 91);
    if (auto run = base::RunCombined(ctx, ffmpeg, dubBurnArgs(joined, srtPath, finalPath)); !run.ok()) {
      return Errorf("error quemando subtítulos del doblaje: %w (%s)", run.error(), *run);
    }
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
