// dubbing/dub_records.h: the dub record "dub_script.json" (one per language
// folder) and its listing. Fields are named by their JSON keys and written in
// this order; keys marked "omit" are left out when empty or zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"

namespace korvel::dubbing {

struct DubSegment {
  int id = 0;  // the script step it dubs
  double start_sec = 0;
  double end_sec = 0;
  std::string original_narration;
  std::string original_caption;
  std::string narration;   // voiced
  std::string caption;     // subtitle
  std::string audio_path;  // omit
  double audio_dur_sec = 0;  // omit; hundredths

  base::Json toJson() const;
  static base::Result<DubSegment> fromJson(const base::Json& j);
  bool operator==(const DubSegment&) const = default;
};

inline constexpr const char* kSyncFitSpeed = "fit_speed";
inline constexpr const char* kSyncFreeze = "freeze";

inline constexpr const char* kSourceAITranslate = "ai_translate";
inline constexpr const char* kSourceAutoTranslate = "auto_translate";
inline constexpr const char* kSourceAIAnalyze = "ai_analyze";
inline constexpr const char* kSourceManual = "manual";

struct DubProject {
  std::string project_dir;      // replaced by the folder loaded from
  std::string source_language;
  std::string target_language;  // replaced by the folder's code on load
  std::string target_label;
  std::string tone;
  std::string glossary_hint;  // omit
  std::string voice_id;       // a voice name or "auto"
  std::string voice_style;
  std::string sync_mode;      // "fit_speed" or "freeze"
  bool mix_original_audio = false;
  double original_audio_volume = 0;
  bool burn_subtitles = false;
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  std::vector<DubSegment> segments;
  std::string source;            // which way produced the text
  int64_t tokens_used = 0;       // omit
  std::string output_video_path;   // omit
  std::string subtitles_srt_path;  // omit
  std::string subtitles_vtt_path;  // omit
  double total_duration_sec = 0;   // omit
  std::string updated_at;          // "dd/mm/yyyy hh:mm"

  base::Json toJson() const;
  static base::Result<DubProject> fromJson(const base::Json& j);
  bool operator==(const DubProject&) const = default;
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
  std::string output_video_path;   // omit
  std::string subtitles_srt_path;  // omit
  std::string subtitles_vtt_path;  // omit
  std::string updated_at;

  base::Json toJson() const;
  static base::Result<DubSummary> fromJson(const base::Json& j);
  bool operator==(const DubSummary&) const = default;
};

}  // namespace korvel::dubbing
