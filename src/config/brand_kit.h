// config/brand_kit.h: the user's corporate look for rendered videos, kept in the
// settings file under "brand_kit". Out-of-range or unknown values are never
// errors: Normalize puts the defaults back.
#pragma once

#include <string>

#include "base/json.h"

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

  base::Json toJson() const;
  // Keys that are missing read as empty values (Normalize restores defaults).
  static base::Result<BrandKit> fromJson(const base::Json& j);
  bool operator==(const BrandKit&) const = default;
};

// The kit used when none is stored.
BrandKit DefaultBrandKit();

}  // namespace korvel::config
