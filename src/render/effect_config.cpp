/*
 * Turns four groups of render settings into JSON and back. Each toJson writes the members under
 * fixed keys; the matching fromJson starts from a default-built struct, reads the same keys
 * through one ObjectReader and returns the struct together with the reader's error. The key
 * strings tie the two directions together, so a key renamed in one must be renamed in the other.
 * Numbers outside their useful range pass through here uncorrected.
 */
#include "render/effect_config.h"

namespace korvel::render {

using base::Json;
using base::put;
using base::putOmitEmpty;

Json AutoZoomConfig::toJson() const {
  Json j = Json::object();
  put(j, "enabled", enabled);
  put(j, "zoom_factor", zoom_factor);
  put(j, "smooth_sec", smooth_sec);
  // An empty path has a meaning of its own, the project's own events file, so it is written
  // differently from the plain settings above.
  putOmitEmpty(j, "events_path", events_path);
  return j;
}

base::Result<AutoZoomConfig> AutoZoomConfig::fromJson(const Json& j) {
  AutoZoomConfig c;
  base::ObjectReader r(j);
  r.read("enabled", c.enabled);
  r.read("zoom_factor", c.zoom_factor);
  r.read("smooth_sec", c.smooth_sec);
  r.read("events_path", c.events_path);
  // The error is taken after the last read, so it can speak for the whole object and not just the
  // first keys.
  return base::Result<AutoZoomConfig>(c, r.error());
}

Json WebcamConfig::toJson() const {
  Json j = Json::object();
  put(j, "enabled", enabled);
  putOmitEmpty(j, "video_path", video_path);
  put(j, "position", position);
  put(j, "size", size);
  putOmitEmpty(j, "border_color", border_color);
  return j;
}

// The size is not clamped here: 50 stays 50 until webcamBubbleSize turns it into 200. An unknown
// position is likewise kept, and cornerOverlayCoords later treats it as bottom right.
base::Result<WebcamConfig> WebcamConfig::fromJson(const Json& j) {
  WebcamConfig c;
  base::ObjectReader r(j);
  r.read("enabled", c.enabled);
  r.read("video_path", c.video_path);
  r.read("position", c.position);
  r.read("size", c.size);
  r.read("border_color", c.border_color);
  return base::Result<WebcamConfig>(c, r.error());
}

// Unlike the two structs above, this one sends its empty strings through put as well, paths
// included.
Json BrandKitOptions::toJson() const {
  Json j = Json::object();
  put(j, "enabled", enabled);
  put(j, "brand_name", brand_name);
  put(j, "tagline", tagline);
  put(j, "primary_color", primary_color);
  put(j, "secondary_color", secondary_color);
  put(j, "text_color", text_color);
  put(j, "logo_path", logo_path);
  put(j, "watermark_enabled", watermark_enabled);
  put(j, "watermark_position", watermark_position);
  put(j, "watermark_opacity", watermark_opacity);
  put(j, "watermark_scale", watermark_scale);
  put(j, "intro_enabled", intro_enabled);
  put(j, "intro_video_path", intro_video_path);
  put(j, "intro_duration_sec", intro_duration_sec);
  put(j, "outro_enabled", outro_enabled);
  put(j, "outro_video_path", outro_video_path);
  put(j, "outro_duration_sec", outro_duration_sec);
  return j;
}

// A watermark scale or opacity of 0, the struct's default, is not replaced here; watermarkWidth
// then uses 0.1 and watermarkOpacity 0.78.
base::Result<BrandKitOptions> BrandKitOptions::fromJson(const Json& j) {
  BrandKitOptions b;
  base::ObjectReader r(j);
  r.read("enabled", b.enabled);
  r.read("brand_name", b.brand_name);
  r.read("tagline", b.tagline);
  r.read("primary_color", b.primary_color);
  r.read("secondary_color", b.secondary_color);
  r.read("text_color", b.text_color);
  r.read("logo_path", b.logo_path);
  r.read("watermark_enabled", b.watermark_enabled);
  r.read("watermark_position", b.watermark_position);
  r.read("watermark_opacity", b.watermark_opacity);
  r.read("watermark_scale", b.watermark_scale);
  r.read("intro_enabled", b.intro_enabled);
  r.read("intro_video_path", b.intro_video_path);
  r.read("intro_duration_sec", b.intro_duration_sec);
  r.read("outro_enabled", b.outro_enabled);
  r.read("outro_video_path", b.outro_video_path);
  r.read("outro_duration_sec", b.outro_duration_sec);
  return base::Result<BrandKitOptions>(b, r.error());
}

// A new member needs a line here and one in fromJson. The defaulted operator== takes it in by
// itself, so comparing a struct with its round trip shows a forgotten line.
Json AudioMixConfig::toJson() const {
  Json j = Json::object();
  put(j, "enabled", enabled);
  put(j, "narration_volume", narration_volume);
  put(j, "include_mic", include_mic);
  put(j, "mic_volume", mic_volume);
  put(j, "include_system_audio", include_system_audio);
  put(j, "system_volume", system_volume);
  put(j, "auto_ducking", auto_ducking);
  put(j, "ducking_level", ducking_level);
  return j;
}

base::Result<AudioMixConfig> AudioMixConfig::fromJson(const Json& j) {
  AudioMixConfig c;
  base::ObjectReader r(j);
  r.read("enabled", c.enabled);
  r.read("narration_volume", c.narration_volume);
  r.read("include_mic", c.include_mic);
  r.read("mic_volume", c.mic_volume);
  r.read("include_system_audio", c.include_system_audio);
  r.read("system_volume", c.system_volume);
  r.read("auto_ducking", c.auto_ducking);
  r.read("ducking_level", c.ducking_level);
  return base::Result<AudioMixConfig>(c, r.error());
}

}  // namespace korvel::render
