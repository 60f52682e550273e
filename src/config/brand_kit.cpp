/*
 * Reads, repairs and writes the brand kit. A stored kit goes through fromJson, which leaves
 * missing keys empty or zero, and then through Normalize, which replaces unusable values with the
 * defaults declared in the struct. The two steps are separate: fromJson does not call Normalize,
 * so its result can hold blank colours or zero durations until the caller does. toJson writes the
 * fields as they are, without normalizing.
 */
#include "config/brand_kit.h"

#include "base/text.h"

namespace korvel::config {
namespace {

// A colour made only of whitespace counts as blank; other text is kept untrimmed, and its format
// is not checked.
void defaultWhenBlank(std::string& colour, const std::string& fallback) {
  if (base::TrimSpace(colour).empty()) colour = fallback;
}

// Both bounds are accepted. An outside value gets the fallback, not the nearest bound: an opacity
// of 1.5 becomes 0.78, not 1.
void defaultWhenOutside(double& v, double lo, double hi, double fallback) {
  if (v < lo || v > hi) v = fallback;
}

// The comparison is exact, so "Top-Left" is unknown and Normalize moves it to the default corner.
bool knownCorner(const std::string& p) {
  return p == "top-left" || p == "top-right" || p == "bottom-left" || p == "bottom-right";
}

}  // namespace

BrandKit DefaultBrandKit() { return BrandKit{}; }

BrandKit BrandKit::Normalize() const {
  const BrandKit d;
  BrandKit k = *this;
  defaultWhenBlank(k.primary_color, d.primary_color);
  defaultWhenBlank(k.secondary_color, d.secondary_color);
  defaultWhenBlank(k.text_color, d.text_color);
  if (!knownCorner(k.watermark_position)) k.watermark_position = d.watermark_position;
  // Each lower bound here is above zero, so a number left at 0 by fromJson for a missing key gets
  // its default back.
  defaultWhenOutside(k.watermark_opacity, 0.1, 1, d.watermark_opacity);
  defaultWhenOutside(k.watermark_scale, 0.04, 0.35, d.watermark_scale);
  defaultWhenOutside(k.intro_duration_sec, 1, 15, d.intro_duration_sec);
  defaultWhenOutside(k.outro_duration_sec, 1, 15, d.outro_duration_sec);
  return k;
}

base::Json BrandKit::toJson() const {
  base::Json j = base::Json::object();
  base::put(j, "enabled", enabled);
  base::put(j, "brand_name", brand_name);
  base::put(j, "tagline", tagline);
  base::put(j, "primary_color", primary_color);
  base::put(j, "secondary_color", secondary_color);
  base::put(j, "text_color", text_color);
  base::put(j, "logo_path", logo_path);
  base::putOmitEmpty(j, "logo_url", logo_url);
  base::put(j, "watermark_enabled", watermark_enabled);
  base::put(j, "watermark_position", watermark_position);
  base::put(j, "watermark_opacity", watermark_opacity);
  base::put(j, "watermark_scale", watermark_scale);
  base::put(j, "intro_enabled", intro_enabled);
  base::put(j, "intro_video_path", intro_video_path);
  base::put(j, "intro_duration_sec", intro_duration_sec);
  base::put(j, "outro_enabled", outro_enabled);
  base::put(j, "outro_video_path", outro_video_path);
  base::put(j, "outro_duration_sec", outro_duration_sec);
  base::putOmitEmpty(j, "synced_from_cloud", synced_from_cloud);
  return j;
}

base::Result<BrandKit> BrandKit::fromJson(const base::Json& j) {
  BrandKit k;
  // The struct's defaults are cleared before reading so that a missing key does not silently take
  // them. Fields that already start empty or false need no reset. Normalize does not touch tagline
  // or watermark_enabled, so when their keys are missing they stay empty and false.
  k.tagline.clear();
  k.primary_color.clear();
  k.secondary_color.clear();
  k.text_color.clear();
  k.watermark_enabled = false;
  k.watermark_position.clear();
  k.watermark_opacity = 0;
  k.watermark_scale = 0;
  k.intro_duration_sec = 0;
  k.outro_duration_sec = 0;

  base::ObjectReader r(j);
  r.read("enabled", k.enabled);
  r.read("brand_name", k.brand_name);
  r.read("tagline", k.tagline);
  r.read("primary_color", k.primary_color);
  r.read("secondary_color", k.secondary_color);
  r.read("text_color", k.text_color);
  r.read("logo_path", k.logo_path);
  r.read("logo_url", k.logo_url);
  r.read("watermark_enabled", k.watermark_enabled);
  r.read("watermark_position", k.watermark_position);
  r.read("watermark_opacity", k.watermark_opacity);
  r.read("watermark_scale", k.watermark_scale);
  r.read("intro_enabled", k.intro_enabled);
  r.read("intro_video_path", k.intro_video_path);
  r.read("intro_duration_sec", k.intro_duration_sec);
  r.read("outro_enabled", k.outro_enabled);
  r.read("outro_video_path", k.outro_video_path);
  r.read("outro_duration_sec", k.outro_duration_sec);
  r.read("synced_from_cloud", k.synced_from_cloud);
  // The kit is returned along with the reader's error, so callers have to check the error even
  // though a value is there.
  return base::Result<BrandKit>(std::move(k), r.error());
}

}  // namespace korvel::config
