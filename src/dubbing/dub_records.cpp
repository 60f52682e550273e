/*
 * Converts the dub script, its segments and the dub list's rows to and from JSON. Each toJson
 * builds an object key by key, and each fromJson fills a default record through one ObjectReader
 * and returns it with the reader's error. The two halves of a pair share their key names only by
 * spelling, so a field added or renamed must change in both.
 */
#include "dubbing/dub_records.h"

namespace korvel::dubbing {

using base::Json;
using base::ObjectReader;
using base::put;
using base::putOmitEmpty;

// The ids and times tie the segment to its place in the recording. The original texts are stored
// beside the translated ones, so both survive a save.
Json DubSegment::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "start_sec", start_sec);
  put(j, "end_sec", end_sec);
  put(j, "original_narration", original_narration);
  put(j, "original_caption", original_caption);
  put(j, "narration", narration);
  put(j, "caption", caption);
  // A segment with no voice yet carries neither audio key. Service::LoadDub may still find its
  // clip by name and fill both fields in.
  putOmitEmpty(j, "audio_path", audio_path);
  putOmitEmpty(j, "audio_dur_sec", audio_dur_sec);
  return j;
}

// The error is asked for once, after the last read, and the partly filled segment is returned with
// it.
base::Result<DubSegment> DubSegment::fromJson(const Json& j) {
  DubSegment s;
  ObjectReader r(j);
  r.read("id", s.id);
  r.read("start_sec", s.start_sec);
  r.read("end_sec", s.end_sec);
  r.read("original_narration", s.original_narration);
  r.read("original_caption", s.original_caption);
  r.read("narration", s.narration);
  r.read("caption", s.caption);
  r.read("audio_path", s.audio_path);
  r.read("audio_dur_sec", s.audio_dur_sec);
  return base::Result<DubSegment>(std::move(s), r.error());
}

// Segments are nested inside the project, so one object holds the whole dub. Service::SaveDub
// calls this on a copy whose language code, defaults and time stamp are already settled.
Json DubProject::toJson() const {
  Json j = Json::object();
  put(j, "project_dir", project_dir);
  put(j, "source_language", source_language);
  put(j, "target_language", target_language);
  put(j, "target_label", target_label);
  put(j, "tone", tone);
  putOmitEmpty(j, "glossary_hint", glossary_hint);
  put(j, "voice_id", voice_id);
  put(j, "voice_style", voice_style);
  put(j, "sync_mode", sync_mode);
  // The mix and subtitle switches are written even when false, so an option turned off is stated
  // in the file and not merely absent.
  put(j, "mix_original_audio", mix_original_audio);
  put(j, "original_audio_volume", original_audio_volume);
  put(j, "burn_subtitles", burn_subtitles);
  put(j, "title", title);
  put(j, "description", description);
  // Always arrays, so the page can iterate them without a null check.
  put(j, "tags", tags);
  put(j, "segments", segments);
  put(j, "source", source);
  // From here on, a zero count or an empty path leaves no key, so a dub not rendered yet shows no
  // output paths or total length.
  putOmitEmpty(j, "tokens_used", tokens_used);
  putOmitEmpty(j, "output_video_path", output_video_path);
  putOmitEmpty(j, "subtitles_srt_path", subtitles_srt_path);
  putOmitEmpty(j, "subtitles_vtt_path", subtitles_vtt_path);
  putOmitEmpty(j, "total_duration_sec", total_duration_sec);
  put(j, "updated_at", updated_at);
  return j;
}

// Service::LoadDub drops the value when an error comes with it, so a single field the reader
// reports makes the whole dub fail to load.
base::Result<DubProject> DubProject::fromJson(const Json& j) {
  DubProject d;
  ObjectReader r(j);
  r.read("project_dir", d.project_dir);
  r.read("source_language", d.source_language);
  r.read("target_language", d.target_language);
  r.read("target_label", d.target_label);
  r.read("tone", d.tone);
  r.read("glossary_hint", d.glossary_hint);
  r.read("voice_id", d.voice_id);
  r.read("voice_style", d.voice_style);
  r.read("sync_mode", d.sync_mode);
  r.read("mix_original_audio", d.mix_original_audio);
  r.read("original_audio_volume", d.original_audio_volume);
  r.read("burn_subtitles", d.burn_subtitles);
  r.read("title", d.title);
  r.read("description", d.description);
  r.read("tags", d.tags);
  r.read("segments", d.segments);
  r.read("source", d.source);
  r.read("tokens_used", d.tokens_used);
  r.read("output_video_path", d.output_video_path);
  r.read("subtitles_srt_path", d.subtitles_srt_path);
  r.read("subtitles_vtt_path", d.subtitles_vtt_path);
  r.read("total_duration_sec", d.total_duration_sec);
  r.read("updated_at", d.updated_at);
  return base::Result<DubProject>(std::move(d), r.error());
}

// Service::ListDubs fills these rows from a loaded dub and the language table.
Json DubSummary::toJson() const {
  Json j = Json::object();
  put(j, "language", language);
  put(j, "label", label);
  put(j, "flag", flag);
  put(j, "title", title);
  put(j, "segments_count", segments_count);
  put(j, "voiced_count", voiced_count);
  // has_video tells whether the file was there when listed. The path below is copied from the dub
  // without that check, so it can be present while has_video is false.
  put(j, "has_video", has_video);
  putOmitEmpty(j, "output_video_path", output_video_path);
  putOmitEmpty(j, "subtitles_srt_path", subtitles_srt_path);
  putOmitEmpty(j, "subtitles_vtt_path", subtitles_vtt_path);
  put(j, "updated_at", updated_at);
  return j;
}

// This reads back each key toJson may write, including the three optional paths, and a reader
// error comes back with the row filled so far.
base::Result<DubSummary> DubSummary::fromJson(const Json& j) {
  DubSummary s;
  ObjectReader r(j);
  r.read("language", s.language);
  r.read("label", s.label);
  r.read("flag", s.flag);
  r.read("title", s.title);
  r.read("segments_count", s.segments_count);
  r.read("voiced_count", s.voiced_count);
  r.read("has_video", s.has_video);
  r.read("output_video_path", s.output_video_path);
  r.read("subtitles_srt_path", s.subtitles_srt_path);
  r.read("subtitles_vtt_path", s.subtitles_vtt_path);
  r.read("updated_at", s.updated_at);
  return base::Result<DubSummary>(std::move(s), r.error());
}

}  // namespace korvel::dubbing
