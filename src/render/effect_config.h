// render/effect_config.h: the settings of the per-step visual effects (click
// zoom and webcam bubble) and of the brand kit and the sound mix, as the page
// sends them with a render request.
#pragma once

#include <string>

#include "base/json.h"

namespace korvel::render {

struct AutoZoomConfig {
  bool enabled = false;
  double zoom_factor = 0;   // below 1.1 (or unset) means 1.35, above 2.2 means 2.2 (see BuildAutoZoomFilter)
  double smooth_sec = 0;    // ramp length; below 0.15 counts as 0.45
  std::string events_path;  // "" means the project's "events.json"

  base::Json toJson() const;
  static base::Result<AutoZoomConfig> fromJson(const base::Json& j);
  bool operator==(const AutoZoomConfig&) const = default;
};

struct WebcamConfig {
  bool enabled = false;
  std::string video_path;  // "" means the project's "webcam_raw.mp4"
  std::string position;    // "top-left", "top-right", "bottom-left", else bottom right
  int size = 0;            // bubble diameter in pixels
  std::string border_color;  // carried only

  base::Json toJson() const;
  static base::Result<WebcamConfig> fromJson(const base::Json& j);
  bool operator==(const WebcamConfig&) const = default;
};

struct BrandKitOptions {
  bool enabled = false;
  std::string brand_name;
  std::string tagline;
  std::string primary_color;    // card bars
  std::string secondary_color;  // card background
  std::string text_color;
  std::string logo_path;
  bool watermark_enabled = false;
  std::string watermark_position;
  double watermark_opacity = 0;  // 0.1..1, else 0.78
  double watermark_scale = 0;    // 0.04..0.35 of the frame width, else 0.1
  bool intro_enabled = false;
  std::string intro_video_path;
  double intro_duration_sec = 0;
  bool outro_enabled = false;
  std::string outro_video_path;
  double outro_duration_sec = 0;

  base::Json toJson() const;
  static base::Result<BrandKitOptions> fromJson(const base::Json& j);
  bool operator==(const BrandKitOptions&) const = default;
};

struct AudioMixConfig {
  bool enabled = false;
  double narration_volume = 0;  // 0 or less counts as 1.0
  bool include_mic = false;
  double mic_volume = 0;        // below 0 counts as 0.85
  bool include_system_audio = false;
  double system_volume = 0;     // below 0 counts as 0.45
  bool auto_ducking = false;
  double ducking_level = 0;     // 0.05..0.7, else 0.22

  base::Json toJson() const;
  static base::Result<AudioMixConfig> fromJson(const base::Json& j);
  bool operator==(const AudioMixConfig&) const = default;
};

}  // namespace korvel::render
