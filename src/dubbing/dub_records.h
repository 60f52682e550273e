// dubbing/dub_records.h: the dub record "dub_script.json" (one per language
// folder) and its listing. Fields are named by their JSON keys and written in
// this order; keys marked "omit" are left out when empty or zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json_fields.h"
#include "base/text.h"

namespace korvel::dubbing {

struct DubSegment {
  int id = 0;  // the script step it dubs
  double start_sec = 0;
  double end_sec = 0;
  std::string original_narration;
  std::string original_caption;
  std::string narration;  // voiced
  std::string caption;  // subtitle
  std::string audio_path;  // omit
  double audio_dur_sec = 0;  // omit; hundredths

  KORVEL_JSON_RECORD(DubSegment);
  void normalize() {
    base::TrimEach(narration, caption);  // the originals are kept as the script has them
    base::ClearIfBlank(audio_path);
  }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("start_sec", s.start_sec);
    v("end_sec", s.end_sec);
    v("original_narration", s.original_narration);
    v("original_caption", s.original_caption);
    v("narration", s.narration);
    v("caption", s.caption);
    v.omitEmpty("audio_path", s.audio_path);
    v.omitEmpty("audio_dur_sec", s.audio_dur_sec);
  }
};

inline constexpr const char* kSyncFitSpeed = "fit_speed";
inline constexpr const char* kSyncFreeze = "freeze";

inline constexpr const char* kSourceAITranslate = "ai_translate";
inline constexpr const char* kSourceAutoTranslate = "auto_translate";
inline constexpr const char* kSourceAIAnalyze = "ai_analyze";
inline constexpr const char* kSourceManual = "manual";

struct DubProject {
  std::string project_dir;  // replaced by the folder loaded from
  std::string source_language;
  std::string target_language;  // replaced by the folder's code on load
  std::string target_label;
  std::string tone;
  std::string glossary_hint;  // omit
  std::string voice_id;  // a voice name or "auto"
  std::string voice_style;
  std::string sync_mode;  // "fit_speed" or "freeze"
  bool mix_original_audio = false;
  double original_audio_volume = 0;
  bool burn_subtitles = false;
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  std::vector<DubSegment> segments;
  std::string source;  // which way produced the text
  int64_t tokens_used = 0;  // omit
  std::string output_video_path;  // omit
  std::string subtitles_srt_path;  // omit
  std::string subtitles_vtt_path;  // omit
  double total_duration_sec = 0;  // omit
  std::string updated_at;  // "dd/mm/yyyy hh:mm"

  KORVEL_JSON_RECORD(DubProject);
  void normalize() {
    base::TrimEach(source_language, target_language, target_label, tone, glossary_hint, voice_id, voice_style,
                   sync_mode, title, description);
    base::ClearEachIfBlank(project_dir, output_video_path, subtitles_srt_path, subtitles_vtt_path);
  }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("project_dir", s.project_dir);
    v("source_language", s.source_language);
    v("target_language", s.target_language);
    v("target_label", s.target_label);
    v("tone", s.tone);
    v.omitEmpty("glossary_hint", s.glossary_hint);
    v("voice_id", s.voice_id);
    v("voice_style", s.voice_style);
    v("sync_mode", s.sync_mode);
    v("mix_original_audio", s.mix_original_audio);
    v("original_audio_volume", s.original_audio_volume);
    v("burn_subtitles", s.burn_subtitles);
    v("title", s.title);
    v("description", s.description);
    // Always arrays, so the page can iterate them without a null check.
    v("tags", s.tags);
    v("segments", s.segments);
    v("source", s.source);
    v.omitEmpty("tokens_used", s.tokens_used);
    v.omitEmpty("output_video_path", s.output_video_path);
    v.omitEmpty("subtitles_srt_path", s.subtitles_srt_path);
    v.omitEmpty("subtitles_vtt_path", s.subtitles_vtt_path);
    v.omitEmpty("total_duration_sec", s.total_duration_sec);
    v("updated_at", s.updated_at);
  }
};

// One dub as the project's dub list shows it (not stored).
struct DubSummary {
  std::string language;
  std::string label;
  std::string flag;
  std::string title;
  int segments_count = 0;
  int voiced_count = 0;
  bool has_video = false;
  std::string output_video_path;  // omit
  std::string subtitles_srt_path;  // omit
  std::string subtitles_vtt_path;  // omit
  std::string updated_at;

  KORVEL_JSON_RECORD(DubSummary);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("language", s.language);
    v("label", s.label);
    v("flag", s.flag);
    v("title", s.title);
    v("segments_count", s.segments_count);
    v("voiced_count", s.voiced_count);
    v("has_video", s.has_video);
    v.omitEmpty("output_video_path", s.output_video_path);
    v.omitEmpty("subtitles_srt_path", s.subtitles_srt_path);
    v.omitEmpty("subtitles_vtt_path", s.subtitles_vtt_path);
    v("updated_at", s.updated_at);
  }
};

}  // namespace korvel::dubbing
