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
#include "project/script_wire.h"
#include "render/step_edits.h"

namespace korvel::dubbing {

using base::Error;
using base::Result;

namespace {

// Bounds way 1 alone. When it runs out, the request fails while the caller's own context is still
// live, so the job moves on to the public services.
constexpr auto kCloudTranslateLimit = std::chrono::seconds(20);

// The request after trimming, defaults and range checks. Translate works from these values and
// goes back to the raw request just for the project folder and the two flags on original audio and
// burnt-in subtitles.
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
  s.source = req.source_language.empty() ? "es" : project::sanitizeLangCode(req.source_language);
  s.target = project::sanitizeLangCode(req.target_language);
  s.tone = req.tone.empty() ? "didactico" : req.tone;
  s.glossary = req.glossary_hint;
  s.voice = req.voice_id;
  if (s.voice.empty() || base::EqualFoldAscii(s.voice, "auto")) s.voice = s.lang.default_voice;
  s.style = req.voice_style.empty() ? s.lang.default_style : req.voice_style;
  const std::string& mode = req.sync_mode;
  s.syncMode = (mode == kSyncFreeze || mode == kSyncFitSpeed) ? mode : kSyncFitSpeed;
  s.volume = std::clamp(req.original_audio_volume, 0.0, 1.0);
  return s;
}

api::DubTranslateRequest cloudRequest(const Settings& s, const project::Script& script) {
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

std::vector<DubSegment> segmentsFromAnalysis(const project::Script& analysed, const project::Script& script) {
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
void takeCloudTexts(DubProject& dub, const project::Script& orig, const api::DubTranslateResponse& answer) {
  dub.source = kSourceAITranslate;
  dub.title = firstNonEmpty({answer.title, orig.title});
  dub.description = firstNonEmpty({answer.description, orig.description});
  dub.tags = answer.tags.empty() ? orig.tags : answer.tags;
  dub.tokens_used = answer.tokens_used;
  dub.segments = DubSegmentsFromCloud(orig, answer);
}

// The public services' texts (ways 2 and 3), the title and description of
// `from` where they left one blank.
void takePublicTexts(DubProject& dub, const project::Script& from, const NeuralTranslation& neural) {
  dub.source = kSourceAutoTranslate;
  dub.title = firstNonEmpty({neural.title, from.title});
  dub.description = firstNonEmpty({neural.description, from.description});
  dub.tags = neural.tags;
  dub.segments = neural.segments;
}

// Way 3's texts: the analysis written in the target language, each step with
// the script's step at the same position as its original.
void takeAnalysisTexts(DubProject& dub, const project::Script& orig, const project::Script& analysed) {
  dub.source = kSourceAIAnalyze;
  dub.title = firstNonEmpty({analysed.title, orig.title});
  dub.description = firstNonEmpty({analysed.description, orig.description});
  dub.tags = analysed.tags;
  dub.tokens_used = analysed.tokens_used;
  dub.segments = segmentsFromAnalysis(analysed, orig);
}

// Way 4's texts: the script's own, for the user to translate by hand.
void takeDraftTexts(DubProject& dub, const project::Script& orig) {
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
api::AnalyzeRequest dubAnalysisRequest(const Settings& s, const project::Script& orig, const std::string& proxy,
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

// One translation: its settings, the project's script (when usable) and the
// dub being made. Each way answers the finished dub, the error that ends the
// job (a cancel, a dub that could not be saved), or nothing when it did not
// give texts and the next way is tried.
class TranslationJob {
 public:
  using Outcome = std::optional<Result<DubProject>>;

  TranslationJob(const base::Context& ctx, const TranslateRequest& req, const ProgressFunc& progress,
                 const Service& service, api::Client* client, bool cloud)
      : ctx_(ctx),
        req_(req),
        progress_(progress),
        service_(service),
        client_(client),
        cloud_(cloud),
        s_(resolveSettings(req)),
        script_(UsableScript(req.project_dir)),
        orig_(script_ ? *script_ : noScript_),
        dub_(newDub(req, s_)) {}

  const LanguageOption& lang() const { return s_.lang; }

  void report(const std::string& title, const std::string& detail, int percent) const {
    if (progress_) progress_(title, detail, percent);
  }

  // Way 1: the cloud translates the script.
  Outcome byCloud() {
    if (!cloud_ || !script_) return std::nullopt;
    const int count = static_cast<int>(orig_.segments.size());
    report(fmt::sprintf("Traduciendo guion a %s...", lang().name),
           fmt::sprintf("Consultando KORVEL Cloud para adaptar %d segmentos", count), 25);
    auto [limited, cancel] = base::Context::WithTimeout(ctx_, kCloudTranslateLimit);
    auto answer = client_->TranslateScript(limited, cloudRequest(s_, orig_));
    cancel();
    if (ctx_.Done()) return canceled(kTranslationCanceled);
    if (!answer.ok() || answer->segments.empty()) return std::nullopt;
    takeCloudTexts(dub_, orig_, *answer);
    report("Guardando guion doblado...", fmt::sprintf("%d segmentos listos en %s", count, lang().name), 92);
    return saved("¡Traducción lista!", fmt::sprintf("Guion adaptado a %s %s", lang().flag, lang().name));
  }

  // Way 2: the public services, block by block.
  Outcome byPublicServices() {
    if (!script_) return std::nullopt;
    auto neural =
        translateScriptNeural(ctx_, service_.translators(), s_.source, s_.target, s_.glossary, progress_, orig_);
    if (ctx_.Done()) return canceled(kTranslationCanceled);
    if (!neural.ok() || neural->segments.empty()) return std::nullopt;
    const int n = static_cast<int>(neural->segments.size());
    takePublicTexts(dub_, orig_, *neural);
    report("Guardando guion traducido...", fmt::sprintf("%d segmentos traducidos a %s %s", n, lang().flag, lang().name),
           94);
    return saved("¡Traducción lista!", fmt::sprintf("%d segmentos listos en %s %s", n, lang().flag, lang().name));
  }

  // Way 3: the cloud analyses the recording again, writing in the target language.
  Outcome byAnalysis() {
    if (!cloud_) return std::nullopt;
    const std::string raw = base::JoinPath(req_.project_dir, project::kRawCaptureFile);
    const std::string proxy = base::JoinPath(req_.project_dir, project::kProxyFile);
    if (!base::PathExists(proxy) && base::PathExists(raw)) {
      report("Preparando proxy para doblaje IA...", "Generando copia 480p para análisis multiidioma", 35);
      // Without a proxy this way is skipped below; the draft still follows.
      base::IgnoreError(media::GenerateProxy(ctx_, raw, proxy, render::RedactionFilter(0, project::AllRedactions(orig_))),
                        "without a proxy the analysis way is skipped and the draft still follows");
    }
    if (!base::PathExists(proxy)) return std::nullopt;
    const double duration = media::ProbeVideoDuration(ctx_, raw);
    report(fmt::sprintf("Generando doblaje IA en %s...", lang().name),
           fmt::sprintf("Analizando video y redactando guion en %s (%s)", lang().name, lang().native_name), 60);
    const std::string events = base::JoinPath(req_.project_dir, project::kEventsFile);
    auto answer = client_->AnalyzeVideo(ctx_, dubAnalysisRequest(s_, orig_, proxy, events, duration));
    if (ctx_.Done()) return canceled(kDubbingCanceled);
    if (!answer.ok() || answer->segments.empty()) return std::nullopt;
    const std::optional<project::Script> analysed = project::ScriptFromWire(*answer);
    if (!writtenDirectly(s_)) {
      auto further =
          translateScriptNeural(ctx_, service_.translators(), "en", s_.target, s_.glossary, progress_, *analysed);
      if (ctx_.Done()) return canceled(kTranslationCanceled);
      if (further.ok() && !further->segments.empty()) {
        const int n = static_cast<int>(further->segments.size());
        takePublicTexts(dub_, *analysed, *further);
        dub_.tokens_used = analysed->tokens_used;
        return saved("¡Guion multiidioma listo!",
                     fmt::sprintf("%d pasos traducidos a %s %s", n, lang().flag, lang().name));
      }
    }
    const int n = static_cast<int>(analysed->segments.size());
    takeAnalysisTexts(dub_, orig_, *analysed);
    report("Guardando guion doblado...", fmt::sprintf("%d segmentos generados en %s", n, lang().name), 92);
    return saved("¡Guion multiidioma listo!", fmt::sprintf("%d pasos generados en %s %s", n, lang().flag, lang().name));
  }

  // Way 4: a draft the user edits by hand.
  Result<DubProject> asDraft() {
    if (!script_) return Error(kNoScriptForDub);
    takeDraftTexts(dub_, orig_);
    return saved("Borrador de doblaje creado", "Edita los textos traducidos y guarda los cambios");
  }

 private:
  // The dub saved, then reported finished.
  Result<DubProject> saved(const std::string& title, const std::string& detail) {
    RETURN_IF_ERROR(service_.SaveDub(dub_));
    report(title, detail, 100);
    return dub_;
  }

  const base::Context& ctx_;
  const TranslateRequest& req_;
  const ProgressFunc& progress_;
  const Service& service_;
  api::Client* client_;  // used only when the cloud is configured
  const bool cloud_;
  const Settings s_;
  const std::optional<project::Script> script_;
  const project::Script noScript_;
  const project::Script& orig_;
  DubProject dub_;
};

}  // namespace

Result<DubProject> Service::Translate(const base::Context& ctx, const TranslateRequest& req,
                                      const ProgressFunc& progress) const {
  if (req.project_dir.empty()) return Error(kSelectProjectFirst);
  TranslationJob job(ctx, req, progress, *this, client_.get(), cloudConfigured());
  job.report("Cargando guion base...", fmt::sprintf("Preparando doblaje hacia %s %s", job.lang().flag, job.lang().name),
             15);
  if (auto done = job.byCloud()) return std::move(*done);
  if (ctx.Done()) return canceled(kTranslationCanceled);
  if (auto done = job.byPublicServices()) return std::move(*done);
  if (ctx.Done()) return canceled(kDubbingCanceled);
  if (auto done = job.byAnalysis()) return std::move(*done);
  // A job stopped during the analysis ends here: a draft saved after the
  // cancel would be reported as a finished translation.
  if (ctx.Done()) return canceled(kDubbingCanceled);
  return job.asDraft();
}

}  // namespace korvel::dubbing
