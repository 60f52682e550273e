// recorder/options.h: the recording request the page sends and the result it
// gets back when a recording is finished.
#pragma once

#include <string>
#include <vector>

#include "base/json_fields.h"
#include "base/text.h"

namespace korvel::recorder {

struct Options {
  int fps = 0;  // 0 or less means 30
  std::string window_title;  // blank: the whole primary screen
  bool hide_mouse = false;
  bool track_clicks = false;
  bool record_webcam = false;
  std::string webcam_device;
  bool record_mic = false;
  std::string mic_device;
  bool record_system_audio = false;
  std::string system_audio_device;

  // Every key but "fps" is left out when empty or false.
  KORVEL_JSON_RECORD(Options);
  void normalize() { base::TrimEach(window_title, webcam_device, mic_device, system_audio_device); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("fps", s.fps);
    v.omitEmpty("window_title", s.window_title);
    v.omitEmpty("hide_mouse", s.hide_mouse);
    v.omitEmpty("track_clicks", s.track_clicks);
    v.omitEmpty("record_webcam", s.record_webcam);
    v.omitEmpty("webcam_device", s.webcam_device);
    v.omitEmpty("record_mic", s.record_mic);
    v.omitEmpty("mic_device", s.mic_device);
    v.omitEmpty("record_system_audio", s.record_system_audio);
    v.omitEmpty("system_audio_device", s.system_audio_device);
  }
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

  KORVEL_JSON_RECORD(RecordingResult);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("project_dir", s.project_dir);
    v("raw_video_path", s.raw_video_path);
    v("proxy_video_path", s.proxy_video_path);
    v("events_json_path", s.events_json_path);
    v.omitEmpty("webcam_video_path", s.webcam_video_path);
    v.omitEmpty("mic_track_path", s.mic_track_path);
    v.omitEmpty("system_track_path", s.system_track_path);
    v.omitEmpty("clicks_count", s.clicks_count);
    v("duration_sec", s.duration_sec);
    v("raw_size_mb", s.raw_size_mb);
    v("proxy_size_mb", s.proxy_size_mb);
    v.omitEmpty("missing_sources", s.missing_sources);
  }
};

}  // namespace korvel::recorder
