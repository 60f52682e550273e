#include "render/highlight.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "render/filter_text.h"

namespace korvel::render {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "0xRRGGBB" → numbers, or none when a digit is not hexadecimal.
std::optional<Rgb> parseHex(const std::string& ffmpegHex) {
  if (ffmpegHex.size() != 8) return std::nullopt;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = hexDigit(ffmpegHex[2 + i]);
    if (v[i] < 0) return std::nullopt;
  }
  return Rgb{v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]};
}

int pixel(double fraction, int size) { return static_cast<int>(std::lround(fraction * size)); }

}  // namespace

Rgb HighlightColor(const std::string& colour) {
  if (auto rgb = parseHex(normalizeFFmpegHex(colour, kDefaultHighlightColor))) return *rgb;
  return *parseHex(kDefaultHighlightColor);
}

std::optional<HighlightRing> highlightRing(int frameWidth, int frameHeight, const std::optional<HighlightBox>& box,
                                           double durationSec, const std::string& colour) {
  if (!box || !(box->w > 0) || !(box->h > 0) || frameWidth <= 0 || frameHeight <= 0) return std::nullopt;
  HighlightRing ring;
  const double scale = frameHeight / 720.0;
  ring.thickness = std::max(2, static_cast<int>(std::lround(6 * scale)));
  ring.radius = std::max(ring.thickness, static_cast<int>(std::lround(12 * scale)));

  const int t = ring.thickness;
  const int left = std::clamp(pixel(box->x, frameWidth) - t, 0, frameWidth);
  const int top = std::clamp(pixel(box->y, frameHeight) - t, 0, frameHeight);
  const int right = std::clamp(pixel(box->x + box->w, frameWidth) + t, 0, frameWidth);
  const int bottom = std::clamp(pixel(box->y + box->h, frameHeight) + t, 0, frameHeight);
  // Narrower than two lines there is nothing left to surround.
  if (right - left <= 2 * t || bottom - top <= 2 * t) return std::nullopt;
  ring.x = left;
  ring.y = top;
  ring.width = right - left;
  ring.height = bottom - top;
  ring.radius = std::min(ring.radius, std::min(ring.width, ring.height) / 2);

  ring.color = HighlightColor(colour);
  ring.duration_sec = durationSec;
  ring.fade_sec = std::min(kHighlightFadeSec, durationSec / 3);
  return ring;
}

std::string BuildHighlightOverlayFilter(const std::string& inLabel, const std::string& outLabel, const HighlightRing& r,
                                        const std::string& ringLabel) {
  // Signed distance of each pixel's centre to the rounded rectangle (negative
  // inside): opaque from the edge to `thickness` inwards, with half a pixel of
  // soft edge on both sides so the curves are not stair-stepped.
  const double halfW = r.width / 2.0, halfH = r.height / 2.0;
  std::string alpha = fmt::sprintf(
      "st(0,abs(X+0.5-%.1f)-%.1f);st(1,abs(Y+0.5-%.1f)-%.1f);"
      "st(2,hypot(max(ld(0),0),max(ld(1),0))+min(max(ld(0),ld(1)),0)-%d);"
      "255*clip(0.5-ld(2),0,1)*clip(ld(2)+%.1f,0,1)",
      halfW, halfW - r.radius, halfH, halfH - r.radius, r.radius, r.thickness + 0.5);
  // Drawn on one frame (the expression is slow per pixel), then held for the
  // step like its last picture.
  std::string ringPart = fmt::sprintf(
      "color=c=black@0:s=%dx%d:r=30:d=0.033,format=rgba,geq=r=%d:g=%d:b=%d:a='%s',"
      "tpad=stop_mode=clone:stop_duration=%.3f,"
      "fade=t=in:st=0:d=%.3f:alpha=1,fade=t=out:st=%.3f:d=%.3f:alpha=1[%s]",
      r.width, r.height, r.color.red, r.color.green, r.color.blue, alpha, r.duration_sec, r.fade_sec,
      r.duration_sec - r.fade_sec, r.fade_sec, ringLabel);
  return fmt::sprintf("%s;[%s][%s]overlay=%d:%d:eof_action=pass[%s]", ringPart, inLabel, ringLabel, r.x, r.y, outLabel);
}

}  // namespace korvel::render
