// The main road from the page: manual recording with its hotkeys, analysis by
// the cloud, narration step by step, render and publication. Each flow only
// orders the calls into the modules that do the work and reports progress.
#include "app/production_flows.h"

#include <unistd.h>

#include <fmt/printf.h>

#include "api/client.h"
#include "app/app.h"
#include "app/workspace.h"
#include "base/files.h"
#include "media/probe.h"
#include "recorder/hotkeys.h"
#include "recorder/service.h"
#include "render/assembler.h"

namespace korvel::app {

int narrationPercent(int index, int count) {
  if (count <= 0) return 0;
  return static_cast<int>(static_cast<double>(index) * 100.0 / static_cast<double>(count));
}

std::string analysisUploadDetail(double proxySizeMB, double durationSec) {
  return fmt::sprintf("Subiendo proxy (%.2f MB · %.1fs) al servidor y redactando guion paso a paso", proxySizeMB,
                      durationSec);
}

namespace {

// The shell's context once it has started; calls made before it run unbound.
base::Context flowContext(const App& app) { return app.shellContext().value_or(base::Context::Background()); }

}  // namespace

base::Result<std::string> App::StartRecording(const recorder::Options& opts) {
  const base::Context ctx = flowContext(*this);
  TRY(std::string dir, newProjectDir());
  if (base::Error err = recorder_->Start(ctx, dir, opts)) {
    // A recording that cannot start leaves no folder (only an empty one is
    // removed: two projects made in the same second share their folder).
    ::rmdir(dir.c_str());
    return err;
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

base::Error App::ResumeRecording() { return recorder_->Resume(flowContext(*this)); }

base::Result<recorder::RecordingResult> App::StopRecording() {
  clearHotkeys();
  return recorder_->StopAndFinalize(flowContext(*this));
}

base::Result<api::ScriptResponse> App::AnalyzeRecording(const std::string& projectDir, const std::string& language,
                                                        const std::string& tone, const std::string& contextHint) {
  const base::Context ctx = flowContext(*this);
  const std::string raw = base::JoinPath(projectDir, kRawCaptureFile);
  const std::string proxy = base::JoinPath(projectDir, kProxyFile);
  const std::string events = base::JoinPath(projectDir, kEventsFile);

  emitProgress("Midiendo video...", "Calculando duración exacta para sincronización continua", 15);
  const double duration = media::ProbeVideoDuration(ctx, raw);
  if (!base::PathExists(proxy)) {
    emitProgress("Generando proxy IA...", "Preparando copia 480p antes de subir a KORVEL Cloud", 30);
    RETURN_IF_ERROR(media::GenerateProxy(ctx, raw, proxy));
  }
  emitProgress("Analizando con Gemini en KORVEL Cloud...", analysisUploadDetail(media::fileSizeMB(proxy), duration),
               55);

  api::AnalyzeRequest req;
  req.proxy_video_path = proxy;
  req.events_json_path = events;
  req.language = language;
  req.tone = tone;
  req.context_hint = contextHint;
  req.duration_sec = duration;
  auto answer = client_->AnalyzeVideo(ctx, req);
  if (answer.ok()) {
    emitProgress("¡Guion recibido!",
                 fmt::sprintf("%d pasos sincronizados listos para revisar", static_cast<int>(answer->segments.size())),
                 100);
    // The page keeps the script it receives and saves it again later.
    (void)SaveScript(projectDir, answer.value());
  }
  return answer;
}

base::Result<api::TTSResponse> App::GenerateNarration(const std::string& projectDir, const std::string& voiceID,
                                                      const std::string& style,
                                                      const std::vector<api::TTSSegmentInput>& segments) {
  if (segments.empty()) return base::Error(kErrNoSegmentsToNarrate);
  const base::Context ctx = flowContext(*this);
  const int n = static_cast<int>(segments.size());
  api::TTSResponse total;
  for (int i = 0; i < n; ++i) {
    const api::TTSSegmentInput& seg = segments[static_cast<size_t>(i)];
    emitProgress("Generando narración IA...",
                 fmt::sprintf("Sintetizando voz del paso %d de %d (%s) en KORVEL Cloud", i + 1, n, voiceID),
                 narrationPercent(i, n));
    // One step per request, so one failing step costs only itself.
    const std::vector<api::TTSSegmentInput> one{seg};
    auto answer = client_->GenerateTTS(ctx, projectDir, voiceID, style, one);
    if (!answer.ok()) {
      if (narrationRetryPause) narrationRetryPause(ctx, kNarrationRetryPause);
      else ctx.SleepFor(kNarrationRetryPause);
      answer = client_->GenerateTTS(ctx, projectDir, voiceID, style, one);
      if (!answer.ok()) {
        return base::Result<api::TTSResponse>(std::move(total),
                                              base::Errorf("error en el paso #%d: %w", seg.id, answer.error()));
      }
    }
    for (auto& clip : answer->clips) total.clips.push_back(std::move(clip));
    total.tokens_used += answer->tokens_used;
  }
  emitProgress("¡Voces listas!",
               fmt::sprintf("%d clips WAV descargados localmente", static_cast<int>(total.clips.size())), 100);
  return total;
}

base::Result<render::AssembleResult> App::RenderSegmentedVideo(const render::AssembleRequest& req) {
  return renderer_->AssembleSegments(flowContext(*this), req, [this](const std::string& title, const std::string& detail,
                                                                int percent) { emitProgress(title, detail, percent); });
}

base::Result<api::PublishResponse> App::PublishToKorvel(const api::PublishRequest& req) {
  emitProgress("Subiendo video final a KORVEL Cloud...",
               fmt::sprintf("Transfiriendo %.1f MB al banco de medios de tu tenant", media::fileSizeMB(req.video_path)),
               50);
  auto answer = client_->PublishVideo(flowContext(*this), req);
  if (answer.ok()) emitProgress("¡Publicado en KORVEL Cloud!", "Video registrado correctamente en tu tenant", 100);
  return answer;
}

}  // namespace korvel::app
