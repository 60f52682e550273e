// recorder/options.h: the recording request the page sends and the result it
// gets back when a recording is finished.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"

namespace korvel::recorder {

struct Options {
  int fps = 0;               // 0 or less means 30
  std::string window_title;  // blank: the whole primary screen
  bool hide_mouse = false;
  bool track_clicks = false;
  bool record_webcam = false;
  std::string webcam_device;
  bool record_mic = false;
  std::string mic_device;
  bool record_system_audio = false;
  std::string system_audio_device;

  base::Json toJson() const;  // every key but "fps" left out when empty or false
  static base::Result<Options> fromJson(const base::Json& j);
};

struct RecordingResult {
  std::string project_dir;
  std::string raw_video_path;
  std::string proxy_video_path;
  std::string events_json_path;
  std::string webcam_video_path;  // empty when no webcam was recorded
  std::string mic_track_path;
  std::string system_track_path;
  int clicks_count = 0;
  double duration_sec = 0;  // what the capture holds, pauses excluded
  // One Spanish note per requested source that could not be recorded
  // ("micrófono «Mic USB»: …"); the recording went on without it.
  std::vector<std::string> missing_sources;
  double raw_size_mb = 0;
  double proxy_size_mb = 0;

  base::Json toJson() const;
  static base::Result<RecordingResult> fromJson(const base::Json& j);
};

}  // namespace korvel::recorder
