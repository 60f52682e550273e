// dubbing/job_records.h: what the page sends to start a dubbing job
// (translation, voices, render) and what the render answers. Keys are the
// field names, in this order.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"

namespace korvel::dubbing {

#define KORVEL_DUB_RECORD(Name)                            \
  base::Json toJson() const;                               \
  static base::Result<Name> fromJson(const base::Json& j); \
  bool operator==(const Name&) const = default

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
  double original_audio_volume = 0;
  bool burn_subtitles = false;
  KORVEL_DUB_RECORD(TranslateRequest);
};

struct GenerateVoicesRequest {
  std::string project_dir;
  std::string target_language;
  std::string voice_id;
  std::string voice_style;
  std::vector<int> segment_ids;  // omit; empty means every segment
  KORVEL_DUB_RECORD(GenerateVoicesRequest);
};

struct RenderRequest {
  std::string project_dir;
  std::string target_language;
  std::string sync_mode;  // "freeze" or "fit_speed"; anything else defers to the dub
  bool mix_original_audio = false;
  double original_audio_volume = 0;  // clamped to 0..1
  bool burn_subtitles = false;
  KORVEL_DUB_RECORD(RenderRequest);
};

struct RenderResult {
  std::string language;
  std::string video_path;
  std::string subtitles_srt_path;
  std::string subtitles_vtt_path;
  double total_duration_sec = 0;  // hundredths
  double freeze_added_sec = 0;    // hundredths
  int speed_adjusted = 0;
  int segments_count = 0;
  KORVEL_DUB_RECORD(RenderResult);
};

#undef KORVEL_DUB_RECORD

}  // namespace korvel::dubbing
