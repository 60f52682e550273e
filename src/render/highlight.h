// render/highlight.h: the outline drawn around a step's highlight box when the
// render asks for marked areas. A rounded ring in the brand's primary colour
// fades in at the step's start and out at its end, held frames included. It is
// laid on the picture before the zoom, so a zoom magnifies it with the picture.
// Pure: the ring's geometry and its filter graph text.
#pragma once

#include <optional>
#include <string>

#include "render/segment.h"

namespace korvel::render {

// The ring's colour without a brand colour: the studio's own primary (the
// brand kit's default primary and the cards' default accent).
inline constexpr const char* kDefaultHighlightColor = "0x2563eb";
// Fade in and fade out, each; shorter steps fade over a third of their length.
inline constexpr double kHighlightFadeSec = 0.3;

struct Rgb {
  int red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};
// "#RRGGBB" or "0xRRGGBB" as numbers; anything else (blank, a name, bad
// digits) is the default colour.
Rgb HighlightColor(const std::string& colour);

// Where and how the ring is drawn, in pixels of the step's frame.
struct HighlightRing {
  int x = 0, y = 0;  // top-left of the ring's outer edge
  int width = 0, height = 0;  // outer size
  int thickness = 6;  // line width: 6 at 720 lines, scaled with the height
  int radius = 12;  // outer corner radius: 12 at 720 lines
  Rgb color;
  double duration_sec = 0;  // the step's output length (picture and held frame)
  double fade_sec = kHighlightFadeSec;
  bool operator==(const HighlightRing&) const = default;
};

// The ring around `box` (fractions of a frameWidth × frameHeight frame): the
// line lies just outside the box, so the marked area stays uncovered, and the
// whole ring is kept inside the frame. None without a box, for a box without
// width or height, for one that lies outside the frame, or for an unknown frame.
std::optional<HighlightRing> highlightRing(int frameWidth, int frameHeight, const std::optional<HighlightBox>& box,
                                           double durationSec, const std::string& colour);

// "<ring>[hl_ring];[in][hl_ring]overlay=X:Y:eof_action=pass[out]": the ring
// drawn once into a transparent picture of its own size, held for the step,
// its alpha faded in and out. `ringLabel` names the ring, unique when several
// steps share one graph.
std::string BuildHighlightOverlayFilter(const std::string& inLabel, const std::string& outLabel,
                                        const HighlightRing& ring, const std::string& ringLabel = "hl_ring");

}  // namespace korvel::render
