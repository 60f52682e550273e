// Service::Translate: the four ways of making a dub's texts, tried in order;
// a failed way is silent and the next one is tried.
#include <fmt/printf.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "api/client.h"
#include "base/files.h"
#include "base/text.h"
#include "dubbing/languages.h"
#include "dubbing/project_script.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "dubbing/translate_script.h"
#include "media/probe.h"
#include "project/dub_folders.h"
#include "project/files.h"
#include "project/script_file.h"

namespace korvel::dubbing {

using base::Error;
using base::Result;

namespace {

constexpr auto kCloudTranslateLimit = std::chrono::seconds(20);

struct Settings {
  std::string source;
  std::string target;
  std::string tone;
  std::string glossary;
  std::string voice;
  std::string style;
  std::string syncMode;
  double volume = 0;
  LanguageOption lang;
};

Settings resolveSettings(const TranslateRequest& req) {
  Settings s;
  s.lang = FindLanguage(req.target_language);
  s.source = base::TrimSpace(req.source_language).empty() ? "es" : project::sanitizeLangCode(req.source_language);
  s.target = project::sanitizeLangCode(req.target_language);
  s.tone = base::TrimSpace(req.tone);
  if (s.tone.empty()) s.tone = "didactico";
  s.glossary = base::TrimSpace(req.glossary_hint);
  s.voice = base::TrimSpace(req.voice_id);
  if (s.voice.empty() || base::EqualFoldAscii(s.voice, "auto")) s.voice = s.lang.default_voice;
  s.style = base::TrimSpace(req.voice_style);
  if (s.style.empty()) s.style = s.lang.default_style;
  const std::string mode = base::TrimSpace(req.sync_mode);
  s.syncMode = (mode == kSyncFreeze || mode == kSyncFitSpeed) ? mode : kSyncFitSpeed;
  s.volume = std::clamp(req.original_audio_volume, 0.0, 1.0);
  return s;
}

api::DubTranslateRequest cloudRequest(const Settings& s, const api::ScriptResponse& script) {
  api::DubTranslateRequest r;
  r.source_language = s.source;
  r.target_language = s.target;
  r.tone = s.tone;
  r.glossary_hint = s.glossary;
  r.preserve_timing = true;
  r.title = script.title;
  r.description = script.description;
  r.tags = script.tags;
  for (const auto& seg : script.segments) {
    r.segments.push_back({seg.id, seg.start_sec, seg.end_sec, seg.narration, seg.caption});
  }
  return r;
}

std::vector<DubSegment> segmentsFromAnalysis(const api::ScriptResponse& analysed, const api::ScriptResponse& script) {
  std::vector<DubSegment> out;
  for (size_t i = 0; i < analysed.segments.size(); ++i) {
    const auto& a = analysed.segments[i];
    DubSegment d;
    d.id = a.id;
    d.start_sec = a.start_sec;
    d.end_sec = a.end_sec;
    d.narration = a.narration;
    d.caption = a.caption;
    if (i < script.segments.size()) {
      d.original_narration = script.segments[i].narration;
      d.original_caption = script.segments[i].caption;
    }
    out.push_back(std::move(d));
  }
  return out;
}

Error canceled(const char* text) { return Error(text, base::ErrorKind::Canceled); }

// The dub as the request asks for it, before any way has made its texts.
DubProject newDub(const TranslateRequest& req, const Settings& s) {
  DubProject dub;
  dub.project_dir = req.project_dir;
  dub.source_language = s.source;
  dub.target_language = s.target;
  dub.target_label = s.lang.name;
  dub.tone = s.tone;
  dub.glossary_hint = s.glossary;
  dub.voice_id = s.voice;
  dub.voice_style = s.style;
  dub.sync_mode = s.syncMode;
  dub.mix_original_audio = req.mix_original_audio;
  dub.original_audio_volume = s.volume;
  dub.burn_subtitles = req.burn_subtitles;
  return dub;
}

// Way 1's texts: the cloud's translation, the script's where it left one blank.
void takeCloudTexts(DubProject& dub, const api::ScriptResponse& orig, const api::DubTranslateResponse& answer) {
  dub.source = kSourceAITranslate;
  dub.title = firstNonEmpty({answer.title, orig.title});
  dub.description = firstNonEmpty({answer.description, orig.description});
  dub.tags = answer.tags.empty() ? orig.tags : answer.tags;
  dub.tokens_used = answer.tokens_used;
  dub.segments = dubSegmentsFromCloud(orig, answer);
}

// The public services' texts (ways 2 and 3), the title and description of
// `from` where they left one blank.
void takePublicTexts(DubProject& dub, const api::ScriptResponse& from, const NeuralTranslation& neural) {
  dub.source = kSourceAutoTranslate;
  dub.title = firstNonEmpty({neural.title, from.title});
  dub.description = firstNonEmpty({neural.description, from.description});
  dub.tags = neural.tags;
  dub.segments = neural.segments;
}

// Way 3's texts: the analysis written in the target language, each step with
// the script's step at the same position as its original.
void takeAnalysisTexts(DubProject& dub, const api::ScriptResponse& orig, const api::ScriptResponse& analysed) {
  dub.source = kSourceAIAnalyze;
  dub.title = firstNonEmpty({analysed.title, orig.title});
  dub.description = firstNonEmpty({analysed.description, orig.description});
  dub.tags = analysed.tags;
  dub.tokens_used = analysed.tokens_used;
  dub.segments = segmentsFromAnalysis(analysed, orig);
}

// Way 4's texts: the script's own, for the user to translate by hand.
void takeDraftTexts(DubProject& dub, const api::ScriptResponse& orig) {
  dub.source = kSourceManual;
  dub.title = orig.title;
  dub.description = orig.description;
  dub.tags = orig.tags;
  for (const auto& seg : orig.segments) {
    dub.segments.push_back(
        {seg.id, seg.start_sec, seg.end_sec, seg.narration, seg.caption, seg.narration, seg.caption, "", 0});
  }
}

// The cloud writes Spanish and English itself; other languages are translated from its English.
bool writtenDirectly(const Settings& s) { return s.target == "es" || s.target == "en"; }

// The analysis that writes the script in the target language: Spanish and
// English directly, any other language in English (translated afterwards).
api::AnalyzeRequest dubAnalysisRequest(const Settings& s, const api::ScriptResponse& orig, const std::string& proxy,
                                       const std::string& events, double duration) {
  api::AnalyzeRequest analyze;
  analyze.proxy_video_path = proxy;
  analyze.events_json_path = events;
  analyze.language = writtenDirectly(s) ? s.target : "en";
  analyze.tone = s.tone;
  analyze.context_hint = buildDubContextHint(s.glossary, s.lang, orig);
  analyze.duration_sec = duration;
  return analyze;
}

}  // namespace

Result<DubProject> Service::Translate(const base::Context& ctx, const TranslateRequest& req,
                                      const ProgressFunc& progress) const {
  auto report = [&](const std::string& title, const std::string& detail, int percent) {
    if (progress) progress(title, detail, percent);
  };
  if (base::TrimSpace(req.project_dir).empty()) return Error(kSelectProjectFirst);
  const Settings s = resolveSettings(req);
  const LanguageOption& lang = s.lang;
  report("Cargando guion base...", fmt::sprintf("Preparando doblaje hacia %s %s", lang.flag, lang.name), 15);

  const std::optional<api::ScriptResponse> script = usableScript(req.project_dir);
  const api::ScriptResponse noScript;
  const api::ScriptResponse& orig = script ? *script : noScript;
  const int count = static_cast<int>(orig.segments.size());
  DubProject dub = newDub(req, s);

  // Way 1: the cloud translates the script.
  if (cloudConfigured() && script) {
    report(fmt::sprintf("Traduciendo guion a %s...", lang.name),
           fmt::sprintf("Consultando KORVEL Cloud para adaptar %d segmentos", count), 25);
    auto [limited, cancel] = base::Context::WithTimeout(ctx, kCloudTranslateLimit);
    auto answer = client_->TranslateScript(limited, cloudRequest(s, orig));
    cancel();
    if (ctx.Done()) return canceled(kTranslationCanceled);
    if (answer.ok() && !answer->segments.empty()) {
      takeCloudTexts(dub, orig, *answer);
      report("Guardando guion doblado...", fmt::sprintf("%d segmentos listos en %s", count, lang.name), 92);
      RETURN_IF_ERROR(SaveDub(dub));
      report("¡Traducción lista!", fmt::sprintf("Guion adaptado a %s %s", lang.flag, lang.name), 100);
      return dub;
    }
  }
  if (ctx.Done()) return canceled(kTranslationCanceled);

  // Way 2: the public services, block by block.
  if (script) {
    auto neural = translateScriptNeural(ctx, translators_, s.source, s.target, s.glossary, progress, orig);
    if (ctx.Done()) return canceled(kTranslationCanceled);
    if (neural.ok() && !neural->segments.empty()) {
      const int n = static_cast<int>(neural->segments.size());
      takePublicTexts(dub, orig, *neural);
      report("Guardando guion traducido...", fmt::sprintf("%d segmentos traducidos a %s %s", n, lang.flag, lang.name),
             94);
      RETURN_IF_ERROR(SaveDub(dub));
      report("¡Traducción lista!", fmt::sprintf("%d segmentos listos en %s %s", n, lang.flag, lang.name), 100);
      return dub;
    }
  }
  if (ctx.Done()) return canceled(kDubbingCanceled);

  // Way 3: the cloud analyses the recording again, writing in the target language.
  if (cloudConfigured()) {
    const std::string raw = base::JoinPath(req.project_dir, project::kRawCaptureFile);
    const std::string proxy = base::JoinPath(req.project_dir, project::kProxyFile);
    if (!base::PathExists(proxy) && base::PathExists(raw)) {
      report("Preparando proxy para doblaje IA...", "Generando copia 480p para análisis multiidioma", 35);
      // Without a proxy this way is skipped below; the draft still follows.
      (void)media::GenerateProxy(ctx, raw, proxy);
    }
    if (base::PathExists(proxy)) {
      const double duration = media::ProbeVideoDuration(ctx, raw);
      report(fmt::sprintf("Generando doblaje IA en %s...", lang.name),
             fmt::sprintf("Analizando video y redactando guion en %s (%s)", lang.name, lang.native_name), 60);
      const std::string events = base::JoinPath(req.project_dir, project::kEventsFile);
      auto analysed = client_->AnalyzeVideo(ctx, dubAnalysisRequest(s, orig, proxy, events, duration));
      if (ctx.Done()) return canceled(kDubbingCanceled);
      if (analysed.ok() && !analysed->segments.empty()) {
        if (!writtenDirectly(s)) {
          auto further = translateScriptNeural(ctx, translators_, "en", s.target, s.glossary, progress, *analysed);
          if (ctx.Done()) return canceled(kTranslationCanceled);
          if (further.ok() && !further->segments.empty()) {
            const int n = static_cast<int>(further->segments.size());
            takePublicTexts(dub, *analysed, *further);
            dub.tokens_used = analysed->tokens_used;
            RETURN_IF_ERROR(SaveDub(dub));
            report("¡Guion multiidioma listo!", fmt::sprintf("%d pasos traducidos a %s %s", n, lang.flag, lang.name),
                   100);
            return dub;
          }
        }
        const int n = static_cast<int>(analysed->segments.size());
        takeAnalysisTexts(dub, orig, *analysed);
        report("Guardando guion doblado...", fmt::sprintf("%d segmentos generados en %s", n, lang.name), 92);
        RETURN_IF_ERROR(SaveDub(dub));
        report("¡Guion multiidioma listo!", fmt::sprintf("%d pasos generados en %s %s", n, lang.flag, lang.name), 100);
        return dub;
      }
    }
  }

  // A job stopped during the analysis ends here: a draft saved after the
  // cancel would be reported as a finished translation.
  if (ctx.Done()) return canceled(kDubbingCanceled);

  // Way 4: a draft the user edits by hand.
  if (!script) return Error(kNoScriptForDub);
  takeDraftTexts(dub, orig);
  RETURN_IF_ERROR(SaveDub(dub));
  report("Borrador de doblaje creado", "Edita los textos traducidos y guarda los cambios", 100);
  return dub;
}

}  // namespace korvel::dubbing
