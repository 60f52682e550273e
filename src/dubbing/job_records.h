// dubbing/job_records.h: what the page sends to start a dubbing job
// (translation, voices, render) and what the render answers. Keys are the
// field names, in this order.
#pragma once

#include <string>
#include <vector>

#include "base/json_fields.h"
#include "base/text.h"

namespace korvel::dubbing {

struct TranslateRequest {
  std::string project_dir;
  std::string source_language;
  std::string target_language;
  std::string tone;
  std::string glossary_hint;
  std::string voice_id;
  std::string voice_style;
  std::string sync_mode;
  bool mix_original_audio = false;
  // Kept as sent: normalize() does not bring it into a range.
  double original_audio_volume = 0;
  bool burn_subtitles = false;
  KORVEL_JSON_RECORD(TranslateRequest);
  // The path is left out of the trimming, since spaces at its ends can belong to a folder's real
  // name; it is merely cleared when blank.
  void normalize() {
    base::TrimEach(source_language, target_language, tone, glossary_hint, voice_id, voice_style, sync_mode);
    base::ClearIfBlank(project_dir);
  }
  // Self is deduced, so one list of keys serves both a const record and one being filled. A new
  // member has to be added here too, or it has no key.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("project_dir", s.project_dir);
    v("source_language", s.source_language);
    v("target_language", s.target_language);
    v("tone", s.tone);
    v("glossary_hint", s.glossary_hint);
    v("voice_id", s.voice_id);
    v("voice_style", s.voice_style);
    v("sync_mode", s.sync_mode);
    v("mix_original_audio", s.mix_original_audio);
    v("original_audio_volume", s.original_audio_volume);
    v("burn_subtitles", s.burn_subtitles);
  }
};

struct GenerateVoicesRequest {
  std::string project_dir;
  std::string target_language;
  std::string voice_id;
  std::string voice_style;
  std::vector<int> segment_ids;  // omit; empty means every segment
  KORVEL_JSON_RECORD(GenerateVoicesRequest);
  // segment_ids is not touched: order and duplicates stay as they were sent.
  void normalize() {
    base::TrimEach(target_language, voice_id, voice_style);
    base::ClearIfBlank(project_dir);
  }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("project_dir", s.project_dir);
    v("target_language", s.target_language);
    v("voice_id", s.voice_id);
    v("voice_style", s.voice_style);
    // The key is written when the list has ids; a missing key and an empty list therefore mean the
    // same.
    v.omitEmpty("segment_ids", s.segment_ids);
  }
};

struct RenderRequest {
  std::string project_dir;
  std::string target_language;
  std::string sync_mode;  // "freeze" or "fit_speed"; anything else defers to the dub
  bool mix_original_audio = false;
  double original_audio_volume = 0;  // clamped to 0..1
  bool burn_subtitles = false;
  KORVEL_JSON_RECORD(RenderRequest);
  // The volume is not clamped here but in RenderDub: a request with 1.7 still holds 1.7 after this
  // and is mixed at 1.0.
  void normalize() {
    base::TrimEach(target_language, sync_mode);
    base::ClearIfBlank(project_dir);
  }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("project_dir", s.project_dir);
    v("target_language", s.target_language);
    v("sync_mode", s.sync_mode);
    v("mix_original_audio", s.mix_original_audio);
    v("original_audio_volume", s.original_audio_volume);
    v("burn_subtitles", s.burn_subtitles);
  }
};

// Filled by dubResult once the pipeline has succeeded, so the paths name the files of a finished
// render. It has no normalize() because the render makes its values itself.
struct RenderResult {
  std::string language;
  std::string video_path;
  std::string subtitles_srt_path;
  std::string subtitles_vtt_path;
  // Taken from the pipeline's result, not added up from the planned steps.
  double total_duration_sec = 0;  // hundredths
  double freeze_added_sec = 0;  // hundredths
  int speed_adjusted = 0;
  // Counts the steps of the timing plan. Those follow an edited script, so the number can differ
  // from the segments in the dub record.
  int segments_count = 0;
  KORVEL_JSON_RECORD(RenderResult);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("language", s.language);
    v("video_path", s.video_path);
    v("subtitles_srt_path", s.subtitles_srt_path);
    v("subtitles_vtt_path", s.subtitles_vtt_path);
    v("total_duration_sec", s.total_duration_sec);
    v("freeze_added_sec", s.freeze_added_sec);
    v("speed_adjusted", s.speed_adjusted);
    v("segments_count", s.segments_count);
  }
};

}  // namespace korvel::dubbing
