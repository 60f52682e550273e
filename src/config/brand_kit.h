// config/brand_kit.h: the user's corporate look for rendered videos, kept in the
// settings file under "brand_kit". Out-of-range or unknown values are never
// errors: Normalize puts the defaults back.
#pragma once

#include <string>
#include <string_view>

#include "base/json_fields.h"

namespace korvel::config {

struct BrandKit {
  bool enabled = false;
  std::string brand_name;
  std::string tagline = "Tutorial oficial";
  std::string primary_color = "#2563eb";
  std::string secondary_color = "#0f172a";
  std::string text_color = "#f8fafc";
  std::string logo_path;
  std::string logo_url;  // left out when empty
  bool watermark_enabled = true;
  std::string watermark_position = "top-right";
  double watermark_opacity = 0.78;
  double watermark_scale = 0.1;
  bool intro_enabled = false;
  std::string intro_video_path;
  double intro_duration_sec = 2.5;
  bool outro_enabled = false;
  std::string outro_video_path;
  double outro_duration_sec = 3;
  bool synced_from_cloud = false;  // left out when false

  // A copy with empty colours, unknown corners and out-of-range numbers set
  // back to their defaults; every other field is kept as it is.
  BrandKit Normalize() const;

  base::Json toJson() const { return base::WriteFields(*this); }
  // Keys that are missing read as empty values, not as the defaults above
  // (Normalize restores those), so reading is not the shared one.
  static base::Result<BrandKit> fromJson(const base::Json& j);
  bool operator==(const BrandKit&) const = default;
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("enabled", s.enabled);
    v("brand_name", s.brand_name);
    v("tagline", s.tagline);
    v("primary_color", s.primary_color);
    v("secondary_color", s.secondary_color);
    v("text_color", s.text_color);
    v("logo_path", s.logo_path);
    v.omitEmpty("logo_url", s.logo_url);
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
    v.omitEmpty("synced_from_cloud", s.synced_from_cloud);
  }
};

// The kit used when none is stored.
BrandKit DefaultBrandKit();

// A colour as the kit writes it: "#" and six hexadecimal digits, any case.
bool IsHexColour(std::string_view colour);

}  // namespace korvel::config
