#include "render/input_overlay.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "render/burn_captions.h"

namespace korvel::render {
namespace {

std::string header(int width, int height, const char* styleLine) {
  return fmt::sprintf(
      "[Script Info]\n"
      "ScriptType: v4.00+\n"
      "PlayResX: %d\n"
      "PlayResY: %d\n"
      "ScaledBorderAndShadow: yes\n"
      "\n"
      "[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
      "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
      "MarginR, MarginV, Encoding\n"
      "%s\n"
      "\n"
      "[Events]\n"
      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n",
      width, height, styleLine);
}

// A circle of radius 100 as an ASS drawing (four Bézier quarters), scaled by
// \fscx/\fscy (in percent) to the radius wanted. Its coordinates are kept
// positive: libass aligns a drawing by a box that starts at 0, 0.
constexpr const char* kUnitCircle =
    "m 100 0 b 155 0 200 45 200 100 b 200 155 155 200 100 200 b 45 200 0 155 0 100 b 0 45 45 0 100 0";

// Where the recording's moment `t` plays in the picture made of `spans`; none
// when no span shows it.
std::optional<double> pictureTime(const std::vector<PictureSpan>& spans, double t) {
  double before = 0;
  for (const auto& s : spans) {
    if (t >= s.from_sec && t < s.to_sec) return before + (t - s.from_sec);
    before += std::max(0.0, s.to_sec - s.from_sec);
  }
  return std::nullopt;
}

}  // namespace

StepInputMarks stepInputMarks(const project::EventLog& clicks, const project::InputTrack& track,
                              const std::vector<PictureSpan>& spans) {
  StepInputMarks out;
  for (const auto& e : clicks.events) {
    if (e.type != "click") continue;
    if (auto at = pictureTime(spans, e.t)) out.clicks.push_back({*at, e.x, e.y});
  }
  for (const auto& k : track.keys) {
    if (auto at = pictureTime(spans, k.t)) out.keys.push_back({*at, k.keys});
  }
  return out;
}

std::string RipplesASS(const std::vector<ClickMark>& clicks, int width, int height) {
  // A ring: the outline in the studio's accent blue, the fill transparent.
  std::string out = header(width, height,
                           "Style: Ripple,Arial,20,&HFF000000,&HFF000000,&H00F6823B,&HFF000000,0,0,0,0,100,100,0,0,1,"
                           "3,0,7,0,0,0,1");
  // Sized to the frame: 12 px grows to 44 px across a 1080-line recording.
  const double unit = std::max(0.25, height / 1080.0);
  const int from = static_cast<int>(std::lround(12 * unit)), to = static_cast<int>(std::lround(44 * unit));
  const int ms = static_cast<int>(std::lround(kRippleSec * 1000));
  for (const auto& c : clicks) {
    out += fmt::sprintf(
        "Dialogue: 0,%s,%s,Ripple,,0,0,0,,{\\an5\\pos(%d,%d)\\bord%d\\fscx%d\\fscy%d\\1a&HFF&\\3a&H20&"
        "\\t(0,%d,0.6,\\fscx%d\\fscy%d\\3a&HFF&)\\p1}%s{\\p0}\n",
        FormatASSTime(c.t), FormatASSTime(c.t + kRippleSec), c.x, c.y,
        std::max(2, static_cast<int>(std::lround(3 * unit))), from, from, ms, to, to, kUnitCircle);
  }
  return out;
}

std::string KeycapsASS(const std::vector<KeyMark>& keys, int width, int height) {
  // Near-white bold text on a dark, slightly transparent box (BorderStyle 4:
  // one box around the event, padded by the shadow size), like the captions.
  const int size = std::max(12, static_cast<int>(std::lround(height * 0.04)));
  const int margin = std::max(8, static_cast<int>(std::lround(height * 0.045)));
  const std::string style = fmt::sprintf(
      "Style: Keycap,DejaVu Sans,%d,&H00F8FAFC,&H00F8FAFC,&H2010141E,&H2010141E,1,0,0,0,100,100,1,0,4,0,%d,1,%d,%d,"
      "%d,1",
      size, std::max(4, size / 3), margin, margin, static_cast<int>(std::lround(height * 0.2)));
  std::string out = header(width, height, style.c_str());
  for (size_t i = 0; i < keys.size(); ++i) {
    double end = keys[i].t + kKeycapSec;
    if (i + 1 < keys.size()) end = std::min(end, keys[i + 1].t);
    if (end <= keys[i].t) continue;  // replaced by the next one at once
    out += fmt::sprintf("Dialogue: 0,%s,%s,Keycap,,0,0,0,,%s\n", FormatASSTime(keys[i].t), FormatASSTime(end),
                        AssDialogueText(keys[i].keys));
  }
  return out;
}

}  // namespace korvel::render
