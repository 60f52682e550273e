/*
 * Converts the requests for translating, voicing and rendering a dub, and the render's result, to
 * and from JSON. Each fromJson reads its fields through an ObjectReader and ends in finish, which
 * joins the record with the reader's error. No value is checked for meaning here: a language code
 * or sync mode passes through as given.
 */
#include "dubbing/job_records.h"

namespace korvel::dubbing {

using base::Json;
using base::ObjectReader;
using base::put;

namespace {
// Call this after the last read, because the error is taken from the reader at that moment. The
// value is returned even when there is an error, so callers must check the result before using it.
template <typename T>
base::Result<T> finish(T value, const ObjectReader& r) {
  return base::Result<T>(std::move(value), r.error());
}
}  // namespace

// Every field is written, even when empty or false. The voice, sync, mix and subtitle settings use
// the same keys as DubProject, so a rename here would make the two differ.
Json TranslateRequest::toJson() const {
  Json j = Json::object();
  put(j, "project_dir", project_dir);
  put(j, "source_language", source_language);
  put(j, "target_language", target_language);
  put(j, "tone", tone);
  put(j, "glossary_hint", glossary_hint);
  put(j, "voice_id", voice_id);
  put(j, "voice_style", voice_style);
  put(j, "sync_mode", sync_mode);
  put(j, "mix_original_audio", mix_original_audio);
  put(j, "original_audio_volume", original_audio_volume);
  put(j, "burn_subtitles", burn_subtitles);
  return j;
}

// Fields start from the struct's defaults, and the keys must match those in toJson letter for
// letter.
base::Result<TranslateRequest> TranslateRequest::fromJson(const Json& j) {
  TranslateRequest t;
  ObjectReader r(j);
  r.read("project_dir", t.project_dir);
  r.read("source_language", t.source_language);
  r.read("target_language", t.target_language);
  r.read("tone", t.tone);
  r.read("glossary_hint", t.glossary_hint);
  r.read("voice_id", t.voice_id);
  r.read("voice_style", t.voice_style);
  r.read("sync_mode", t.sync_mode);
  r.read("mix_original_audio", t.mix_original_audio);
  r.read("original_audio_volume", t.original_audio_volume);
  r.read("burn_subtitles", t.burn_subtitles);
  return finish(std::move(t), r);
}

Json GenerateVoicesRequest::toJson() const {
  Json j = Json::object();
  put(j, "project_dir", project_dir);
  put(j, "target_language", target_language);
  put(j, "voice_id", voice_id);
  put(j, "voice_style", voice_style);
  // This is the one optional key among these records: an empty list is left out and not written as
  // an empty array.
  base::putOmitEmpty(j, "segment_ids", segment_ids);
  return j;
}

base::Result<GenerateVoicesRequest> GenerateVoicesRequest::fromJson(const Json& j) {
  GenerateVoicesRequest g;
  ObjectReader r(j);
  r.read("project_dir", g.project_dir);
  r.read("target_language", g.target_language);
  r.read("voice_id", g.voice_id);
  r.read("voice_style", g.voice_style);
  r.read("segment_ids", g.segment_ids);
  return finish(std::move(g), r);
}

// These are the render settings of TranslateRequest without its text and voice fields. For the
// sync mode, resolveSyncMode can replace an empty or unknown value with the stored one.
Json RenderRequest::toJson() const {
  Json j = Json::object();
  put(j, "project_dir", project_dir);
  put(j, "target_language", target_language);
  put(j, "sync_mode", sync_mode);
  put(j, "mix_original_audio", mix_original_audio);
  put(j, "original_audio_volume", original_audio_volume);
  put(j, "burn_subtitles", burn_subtitles);
  return j;
}

base::Result<RenderRequest> RenderRequest::fromJson(const Json& j) {
  RenderRequest q;
  ObjectReader r(j);
  r.read("project_dir", q.project_dir);
  r.read("target_language", q.target_language);
  r.read("sync_mode", q.sync_mode);
  r.read("mix_original_audio", q.mix_original_audio);
  r.read("original_audio_volume", q.original_audio_volume);
  r.read("burn_subtitles", q.burn_subtitles);
  return finish(std::move(q), r);
}

// The subtitle paths are written even when empty, while DubProject omits them, so a reader of this
// result should test for an empty string and not for a missing key.
Json RenderResult::toJson() const {
  Json j = Json::object();
  put(j, "language", language);
  put(j, "video_path", video_path);
  put(j, "subtitles_srt_path", subtitles_srt_path);
  put(j, "subtitles_vtt_path", subtitles_vtt_path);
  put(j, "total_duration_sec", total_duration_sec);
  put(j, "freeze_added_sec", freeze_added_sec);
  put(j, "speed_adjusted", speed_adjusted);
  put(j, "segments_count", segments_count);
  return j;
}

// Mirrors toJson key by key, so a result that was written out can be read back into an equal
// record.
base::Result<RenderResult> RenderResult::fromJson(const Json& j) {
  RenderResult q;
  ObjectReader r(j);
  r.read("language", q.language);
  r.read("video_path", q.video_path);
  r.read("subtitles_srt_path", q.subtitles_srt_path);
  r.read("subtitles_vtt_path", q.subtitles_vtt_path);
  r.read("total_duration_sec", q.total_duration_sec);
  r.read("freeze_added_sec", q.freeze_added_sec);
  r.read("speed_adjusted", q.speed_adjusted);
  r.read("segments_count", q.segments_count);
  return finish(std::move(q), r);
}

}  // namespace korvel::dubbing
