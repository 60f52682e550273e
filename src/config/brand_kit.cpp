/*
 * Repairs and decodes the corporate look. Reading and repairing are separate steps: fromJson
 * leaves gaps empty, and Normalize must follow to fill those that have a default to return to.
 */
#include "config/brand_kit.h"

#include <cctype>

#include "base/text.h"

namespace korvel::config {
namespace {

void defaultWhenBlank(std::string& colour, const std::string& fallback) {
  if (base::TrimSpace(colour).empty()) colour = fallback;
}

// Both limits are accepted, and a value outside them is replaced, not clamped: a watermark scale
// of 0.5 becomes 0.1, not 0.35.
void defaultWhenOutside(double& v, double lo, double hi, double fallback) {
  if (v < lo || v > hi) v = fallback;
}

bool knownCorner(const std::string& p) {
  return p == "top-left" || p == "top-right" || p == "bottom-left" || p == "bottom-right";
}

}  // namespace

BrandKit DefaultBrandKit() { return BrandKit{}; }

bool IsHexColour(std::string_view colour) {
  if (colour.size() != 7 || colour[0] != '#') return false;
  for (char c : colour.substr(1)) {
    // The cast matters: isxdigit is undefined for negative values, which a plain char holds for
    // non-ASCII bytes.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Colours are replaced only when blank. Flags, texts and paths pass through, so a flag missing
// from the JSON stays false even where its default is true.
BrandKit BrandKit::Normalize() const {
  const BrandKit d;
  BrandKit k = *this;
  defaultWhenBlank(k.primary_color, d.primary_color);
  defaultWhenBlank(k.secondary_color, d.secondary_color);
  defaultWhenBlank(k.text_color, d.text_color);
  if (!knownCorner(k.watermark_position)) k.watermark_position = d.watermark_position;
  defaultWhenOutside(k.watermark_opacity, 0.1, 1, d.watermark_opacity);
  defaultWhenOutside(k.watermark_scale, 0.04, 0.35, d.watermark_scale);
  defaultWhenOutside(k.intro_duration_sec, 1, 15, d.intro_duration_sec);
  defaultWhenOutside(k.outro_duration_sec, 1, 15, d.outro_duration_sec);
  return k;
}

base::Result<BrandKit> BrandKit::fromJson(const base::Json& j) {
  BrandKit k;
  // Without this, a missing key would keep the member's initial value, such as "Tutorial oficial"
  // for the tagline.
  base::ClearFields(k);
  base::Error err = base::ReadFieldsInto(j, k);
  return base::Result<BrandKit>(std::move(k), std::move(err));
}

}  // namespace korvel::config
