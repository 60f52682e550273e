// Service::GenerateVoices: one cloud speech request per selected step, the dub
// saved on every way out so clips already made stay in the record.
#include "dubbing/voices.h"

#include <fmt/printf.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "api/client.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "media/wav.h"
#include "project/dub_folders.h"

namespace korvel::dubbing {

using base::Error;
using base::Errorf;
using base::Result;

namespace {
// Waited once per step, between a failed request and its only retry.
constexpr auto kRetryPause = std::chrono::milliseconds(1500);
}  // namespace

// The request goes before the stored voice, and "auto" in either ends the search. With "v1"
// stored, an empty request keeps "v1", while a request for "auto" returns to the language's
// default.
std::string ResolveVoice(const std::string& requested, const std::string& stored, const LanguageOption& lang) {
  for (const std::string* v : {&requested, &stored}) {
    if (base::EqualFoldAscii(*v, "auto")) return lang.default_voice;
    if (!v->empty()) return *v;
  }
  return lang.default_voice;
}

// Unlike the voice, "auto" has no special meaning here and would be returned as it is.
std::string ResolveStyle(const std::string& requested, const std::string& stored, const LanguageOption& lang) {
  for (const std::string* v : {&requested, &stored, &lang.default_style}) {
    if (!v->empty()) return *v;
  }
  return "";
}

// An answer without a clip for this step leaves its earlier audio untouched; if several carry the
// id, the last one wins.
void AttachClip(DubSegment& seg, const api::TTSResponse& answer) {
  for (const auto& clip : answer.clips) {
    if (clip.id != seg.id) continue;
    seg.audio_path = clip.local_path;
    double length = media::MeasureWavDuration(clip.local_path);
    // The length measured from the file comes first; the answer's figure is used only when
    // measuring gives nothing above zero.
    if (length <= 0) length = clip.duration_sec;
    seg.audio_dur_sec = base::RoundHundredths(length);
  }
}

// k counts the steps already finished, so the second of four reports 23. The scale stops at 95
// because 100 is reported only after the dub is saved.
int VoiceProgressPercent(int k, int n) { return n > 0 ? static_cast<int>(double(k) / n * 95) : 0; }

// Once the dub is loaded, failures answer it together with the error. The exits before the loop do
// not save it, as no clip has been made yet; from the loop on, each exit tries to save first.
Result<DubProject> Service::GenerateVoices(const base::Context& ctx, const GenerateVoicesRequest& req,
                                           const ProgressFunc& progress) const {
  auto report = [&](const std::string& title, const std::string& detail, int percent) {
    if (progress) progress(title, detail, percent);
  };
  auto loaded = LoadDub(req.project_dir, req.target_language);
  if (!loaded.ok()) return Errorf("no se encontró el guion doblado para %s: %w", req.target_language, loaded.error());
  DubProject dub = std::move(loaded).value();
  if (dub.segments.empty()) return Result<DubProject>(dub, Error(kNoSegmentsToVoice));

  const LanguageOption lang = FindLanguage(dub.target_language);
  dub.voice_id = ResolveVoice(req.voice_id, dub.voice_id, lang);
  dub.voice_style = ResolveStyle(req.voice_style, dub.voice_style, lang);

  // Indexes in the dub's order, not the request's: an id given twice is voiced once, and an
  // unknown id is ignored. An empty id list selects every step that has narration.
  std::vector<size_t> chosen;
  for (size_t i = 0; i < dub.segments.size(); ++i) {
    const auto& seg = dub.segments[i];
    const bool selected = req.segment_ids.empty() ||
                          std::find(req.segment_ids.begin(), req.segment_ids.end(), seg.id) != req.segment_ids.end();
    if (selected && !seg.narration.empty()) chosen.push_back(i);
  }
  if (chosen.empty()) return Result<DubProject>(dub, Error(kNothingToVoice));

  if (!client_) return Result<DubProject>(dub, Error(api::kNotConnected));
  const std::string audioDir = project::dubAudioDir(dub.project_dir, dub.target_language);
  // A voicing that stops keeps the clips made so far; when they cannot be
  // saved either, the answer says so after why it stopped (whose kind it keeps).
  auto stopped = [&](Error why) {
    if (Error saved = SaveDub(dub)) why = Errorf(kVoicesNotSavedFmt, why, saved);
    return Result<DubProject>(dub, std::move(why));
  };
  const int n = static_cast<int>(chosen.size());
  for (int k = 0; k < n; ++k) {
    // A reference into `dub`, so an attached clip is already part of what `stopped` saves. The
    // segment list must not grow or shrink during the loop.
    DubSegment& seg = dub.segments[chosen[k]];
    if (ctx.Done()) return stopped(Error(kVoicesCanceled, base::ErrorKind::Canceled));
    report(fmt::sprintf("Sintetizando voz (%s %s)...", lang.flag, lang.name),
           fmt::sprintf("Segmento %d de %d · voz %s", k + 1, n, dub.voice_id), VoiceProgressPercent(k, n));
    // One step per request, so a failure loses only this step and the clips before it are already
    // attached.
    const std::vector<api::TTSSegmentInput> input = {{seg.id, seg.narration}};
    auto answer = client_->GenerateTTSToDir(ctx, audioDir, dub.voice_id, dub.voice_style, input);
    if (!answer.ok()) {
      // The pause is not cut short by a cancel: the retry then fails at once
      // and its error (wrapping the cancellation) is the one reported.
      std::this_thread::sleep_for(kRetryPause);
      answer = client_->GenerateTTSToDir(ctx, audioDir, dub.voice_id, dub.voice_style, input);
    }
    if (!answer.ok()) {
      return stopped(Errorf("error generando voz del segmento #%d (%s): %w", seg.id, lang.name, answer.error()));
    }
    // Adds to the count loaded with the dub, so it grows with each voicing run.
    dub.tokens_used += answer->tokens_used;
    AttachClip(seg, *answer);
  }
  // If this save fails, the caller still gets the dub with its new clips, next to the error.
  if (Error err = SaveDub(dub)) return Result<DubProject>(dub, err);
  report(fmt::sprintf("¡Voces en %s listas!", lang.name),
         fmt::sprintf("%d clip(s) de audio sincronizados localmente", n), 100);
  return dub;
}

}  // namespace korvel::dubbing
