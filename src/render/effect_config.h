// render/effect_config.h: the settings of the per-step visual effects (click
// zoom and webcam bubble) and of the brand kit and the sound mix, as the page
// sends them with a render request.
#pragma once

#include <string>

#include "base/json_fields.h"
#include "base/text.h"

namespace korvel::render {

struct AutoZoomConfig {
  bool enabled = false;
  double zoom_factor = 0;  // below 1.1 (or unset) means 1.35, above 2.2 means 2.2 (see BuildAutoZoomFilter)
  double smooth_sec = 0;  // ramp length; below 0.15 counts as 0.45
  std::string events_path;  // "" means the project's "events.json"

  KORVEL_JSON_RECORD(AutoZoomConfig);
  void normalize() { base::ClearIfBlank(events_path); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("enabled", s.enabled);
    v("zoom_factor", s.zoom_factor);
    v("smooth_sec", s.smooth_sec);
    v.omitEmpty("events_path", s.events_path);
  }
};

struct WebcamConfig {
  bool enabled = false;
  std::string video_path;  // "" means the project's "webcam_raw.mp4"
  std::string position;  // "top-left", "top-right", "bottom-left", else bottom right
  int size = 0;  // bubble diameter in pixels
  std::string border_color;  // carried only

  KORVEL_JSON_RECORD(WebcamConfig);
  void normalize() {
    base::ClearIfBlank(video_path);
    base::TrimEach(position, border_color);
  }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("enabled", s.enabled);
    v.omitEmpty("video_path", s.video_path);
    v("position", s.position);
    v("size", s.size);
    v.omitEmpty("border_color", s.border_color);
  }
};

struct BrandKitOptions {
  bool enabled = false;
  std::string brand_name;
  std::string tagline;
  std::string primary_color;  // card bars
  std::string secondary_color;  // card background
  std::string text_color;
  std::string logo_path;
  bool watermark_enabled = false;
  std::string watermark_position;
  double watermark_opacity = 0;  // 0.1..1, else 0.78
  double watermark_scale = 0;  // 0.04..0.35 of the frame width, else 0.1
  bool intro_enabled = false;
  std::string intro_video_path;
  double intro_duration_sec = 0;
  bool outro_enabled = false;
  std::string outro_video_path;
  double outro_duration_sec = 0;

  KORVEL_JSON_RECORD(BrandKitOptions);
  void normalize() {
    base::TrimEach(brand_name, tagline, primary_color, secondary_color, text_color, watermark_position);
    base::ClearEachIfBlank(logo_path, intro_video_path, outro_video_path);
  }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("enabled", s.enabled);
    v("brand_name", s.brand_name);
    v("tagline", s.tagline);
    v("primary_color", s.primary_color);
    v("secondary_color", s.secondary_color);
    v("text_color", s.text_color);
    v("logo_path", s.logo_path);
    v("watermark_enabled", s.watermark_enabled);
    v("watermark_position", s.watermark_position);
    v("watermark_opacity", s.watermark_opacity);
    v("watermark_scale", s.watermark_scale);
    v("intro_enabled", s.intro_enabled);
    v("intro_video_path", s.intro_video_path);
    v("intro_duration_sec", s.intro_duration_sec);
    v("outro_enabled", s.outro_enabled);
    v("outro_video_path", s.outro_video_path);
    v("outro_duration_sec", s.outro_duration_sec);
  }
};

// Clean sound: the joined sound brought to -16 LUFS (render/loudness.h) and,
// optionally, the microphone's noise reduced.
struct CleanSoundConfig {
  bool enabled = false;
  bool mic_noise_reduction = false;

  KORVEL_JSON_RECORD(CleanSoundConfig);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("enabled", s.enabled);
    v("mic_noise_reduction", s.mic_noise_reduction);
  }
};

struct AudioMixConfig {
  bool enabled = false;
  double narration_volume = 0;  // 0 or less counts as 1.0
  bool include_mic = false;
  double mic_volume = 0;  // below 0 counts as 0.85
  bool include_system_audio = false;
  double system_volume = 0;  // below 0 counts as 0.45
  bool auto_ducking = false;
  double ducking_level = 0;  // 0.05..0.7, else 0.22

  KORVEL_JSON_RECORD(AudioMixConfig);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("enabled", s.enabled);
    v("narration_volume", s.narration_volume);
    v("include_mic", s.include_mic);
    v("mic_volume", s.mic_volume);
    v("include_system_audio", s.include_system_audio);
    v("system_volume", s.system_volume);
    v("auto_ducking", s.auto_ducking);
    v("ducking_level", s.ducking_level);
  }
};

}  // namespace korvel::render
