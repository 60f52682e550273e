#include "render/assembler.h"

#include <fmt/printf.h>

#include <cmath>
#include <optional>
#include <vector>

#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "media/ffmpeg.h"
#include "media/probe.h"
#include "media/wav.h"
#include "recorder/event_log.h"
#include "render/brand_clip.h"
#include "render/step_args.h"
#include "render/timeline.h"
#include "render/zoom.h"

namespace korvel::render {

namespace {

constexpr const char* kRenderTitle = "Renderizando segmentos HD localmente...";

// Removes the work folder however the job ends.
class WorkFolder {
 public:
  explicit WorkFolder(std::string path) : path_(std::move(path)) {}
  ~WorkFolder() { base::RemoveAll(path_); }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  std::string file(const std::string& name) const { return base::JoinPath(path_, name); }

 private:
  std::string path_;
};

bool nonEmptyFile(const std::string& path) { return base::IsRegularFile(path) && base::FileSize(path) > 0; }

std::string orDefault(const std::string& value, const std::string& projectDir, const char* name) {
  std::string trimmed = base::TrimSpace(value);
  return trimmed.empty() ? base::JoinPath(projectDir, name) : trimmed;
}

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
  result.video_path = base::JoinPath(dir, outputName.empty() ? std::string("tutorial_final.mp4") : outputName);
  result.subtitles_path = base::JoinPath(dir, "subtitles.srt");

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
  std::optional<recorder::EventLog> clicks;
  if (req.auto_zoom && req.auto_zoom->enabled) {
    auto log = recorder::LoadEventLog(orDefault(req.auto_zoom->events_path, dir, "events.json"));
    clicks = log.ok() ? log.value() : recorder::EventLog{};
    effects.push_back("Auto-Zoom");
  }
  std::string webcam;
  if (req.webcam && req.webcam->enabled) {
    std::string path = orDefault(req.webcam->video_path, dir, "webcam_raw.mp4");
    if (nonEmptyFile(path)) {
      webcam = path;
      effects.push_back("Webcam");
    }
  }
  std::string mic, system;
  if (req.audio_mix && req.audio_mix->enabled) {
    std::string micPath = base::JoinPath(dir, "track_mic.m4a");
    std::string sysPath = base::JoinPath(dir, "track_system.m4a");
    if (req.audio_mix->include_mic && nonEmptyFile(micPath)) mic = micPath;
    if (req.audio_mix->include_system_audio && nonEmptyFile(sysPath)) system = sysPath;
    if (!mic.empty() || !system.empty()) effects.push_back("Audio Multipista");
  }
  const bool multitrack = !mic.empty() || !system.empty();
  const bool brand = req.brand_kit && req.brand_kit->enabled;
  const BrandKitOptions kit = req.brand_kit.value_or(BrandKitOptions{});
  std::string watermark;
  if (brand && kit.watermark_enabled && !base::TrimSpace(kit.logo_path).empty() && base::PathExists(kit.logo_path)) {
    watermark = kit.logo_path;
    effects.push_back("Marca de agua");
  }

  const int n = static_cast<int>(steps.size());
  report("Preparando línea de tiempo...", fmt::sprintf("Calculando sincronización de %d pasos y subtítulos SRT", n), 5);
  Timeline timeline = BuildTimeline(steps);
  double total = timeline.total_sec;

  // Absolute, because the concat demuxer reads relative names from the list's own folder.
  const std::string workPath = base::AbsPath(base::JoinPath(dir, "render_tmp"));
  RETURN_IF_ERROR(base::MkdirAll(workPath, 0755));
  WorkFolder work(workPath);

  std::vector<std::string> concat;
  double introLength = 0;
  if (brand && kit.intro_enabled) {
    report("Generando Intro de marca...", "Aplicando colores y logo del Kit de Marca", 8);
    CardWords words = introCardWords(req.video_title, kit);
    std::string clip = work.file("brand_intro.mp4");
    auto made = NormalizeOrGenerateBrandClip(ctx, ffmpeg, clip, kit.intro_video_path, width, height,
                                             kit.intro_duration_sec, words.title, words.second_line, kit);
    if (!made.ok()) return made.error();
    introLength = *made;
    concat.push_back(concatLine(clip));
    effects.push_back("Intro de marca");
    total += introLength;
  }

  // Burned subtitles play over the joined video, so they start after the intro.
  std::vector<TimelineEntry> cues = timeline.entries;
  if (introLength > 0) {
    for (auto& e : cues) {
      e.StartSec += introLength;
      e.EndSec += introLength;
    }
  }
  if (auto err = base::WriteFileAtomic(result.subtitles_path, FormatSRT(cues), 0644)) {
    return base::Errorf("no se pudo escribir subtitles.srt: %w", err);
  }

  for (int i = 0; i < n; ++i) {
    const SegmentInput& step = steps[i];
    const TimelineEntry& entry = timeline.entries[i];
    StepClipPlan plan;
    plan.clip_path = work.file(fmt::sprintf("part_%03d.mp4", i + 1));
    report(kRenderTitle, stepProgressDetail(i + 1, n, step.start_sec, step.end_sec, entry.FreezeSec),
           12 + static_cast<int>(static_cast<double>(i) / n * 62));
    plan.raw_video = req.raw_video_path;
    plan.start_sec = step.start_sec;
    plan.picture_sec = std::max(0.25, step.end_sec - step.start_sec);
    plan.output_sec = entry.EndSec - entry.StartSec;
    plan.freeze_sec = entry.FreezeSec;
    if (!step.audio_path.empty() && base::PathExists(step.audio_path)) plan.voice = step.audio_path;
    plan.webcam = webcam;
    if (req.webcam) plan.webcam_config = *req.webcam;
    plan.multitrack = multitrack;
    plan.mic = mic;
    plan.system = system;
    if (req.audio_mix) plan.mix = *req.audio_mix;
    if ((size.width % 2 != 0 || size.height % 2 != 0) && width > 0 && height > 0) {
      plan.even_crop_width = width;
      plan.even_crop_height = height;
    }
    if (clicks) {
      Focus focus = ResolveSegmentFocus(step, *clicks);
      if (focus.found) {
        plan.zoom_filter = BuildAutoZoomFilter(width, height, *req.auto_zoom, plan.output_sec, focus.x, focus.y);
      }
    }
    auto run = base::RunCombined(ctx, ffmpeg, stepClipArgs(plan));
    if (!run.ok()) return base::Errorf("error renderizando segmento %d: %w (%s)", i + 1, run.error(), *run);
    concat.push_back(concatLine(plan.clip_path));
  }

  if (brand && kit.outro_enabled) {
    report("Generando Outro de marca...", "Creando cierre institucional del Kit de Marca", 76);
    CardWords words = outroCardWords(kit);
    std::string clip = work.file("brand_outro.mp4");
    auto made = NormalizeOrGenerateBrandClip(ctx, ffmpeg, clip, kit.outro_video_path, width, height,
                                             kit.outro_duration_sec, words.title, words.second_line, kit);
    if (!made.ok()) return made.error();
    concat.push_back(concatLine(clip));
    effects.push_back("Outro de marca");
    total += *made;
  }

  std::string list;
  for (size_t i = 0; i < concat.size(); ++i) list += (i ? "\n" : "") + concat[i];
  const std::string listPath = work.file("concat.txt");
  RETURN_IF_ERROR(base::WriteFileAtomic(listPath, list, 0644));

  report("Ensamblando video HD final...",
         fmt::sprintf("Uniendo %d clips con sincronización continua (%.1fs totales)", n, total), 85);
  FinalPassPlan final;
  final.concat_list = listPath;
  final.subtitles_path = result.subtitles_path;
  final.burn_subtitles = req.burn_subtitles;
  final.watermark_logo = watermark;
  final.frame_width = width;
  final.brand_kit = kit;
  final.output_path = result.video_path;
  auto run = base::RunCombined(ctx, ffmpeg, finalPassArgs(final));
  if (!run.ok()) return base::Errorf("error ensamblando video final: %w (%s)", run.error(), *run);

  report("¡Video HD listo!", "Ensamblado completado con éxito", 100);
  result.total_duration_sec = base::RoundHundredths(total);
  result.freeze_added_sec = base::RoundHundredths(timeline.freeze_sec);
  result.segments_count = n;
  return result;
}

}  // namespace korvel::render
