#include "render/overlay.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

namespace korvel::render {

// W and H are the frame's size and w and h the overlay's, worked out by FFmpeg: a 200-pixel bubble
// with margin 28 on a 1920-wide frame starts at x = 1920 - 200 - 28 = 1692.
std::pair<std::string, std::string> cornerOverlayCoords(const std::string& position, int margin) {
  std::string m = fmt::sprintf("%d", margin);
  if (position == "top-left") return {m, m};
  if (position == "top-right") return {"W-w-" + m, m};
  if (position == "bottom-left") return {m, "H-h-" + m};
  return {"W-w-" + m, "H-h-" + m};
}

int WebcamBubbleSize(int size) {
  if (size < 120) size = 200;
  if (size > 360) size = 360;
  return size / 2 * 2;
}

std::string BuildWebcamOverlayFilter(int webcamInput, const std::string& inLabel, const std::string& outLabel,
                                     double freezeSec, const WebcamConfig& config, const std::string& bubbleLabel,
                                     const std::string& cutFilter) {
  int size = WebcamBubbleSize(config.size);
  int r = size / 2;
  int inner = (r - 2) * (r - 2);  // a 2-pixel transparent rim softens the edge
  std::string pad = freezeSec > 0 ? fmt::sprintf("tpad=stop_mode=clone:stop_duration=%.3f,", freezeSec) : "";
  // The bubble leaves out the same frames as the screen it sits on.
  if (!cutFilter.empty()) pad = "fps=30," + cutFilter + "," + pad;
  std::string bubble = fmt::sprintf(
      "[%d:v]%sfps=30,crop='min(iw,ih)':'min(iw,ih)',scale=%d:%d,format=rgba,"
      "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lte((X-%d)*(X-%d)+(Y-%d)*(Y-%d),%d),255,0)'[%s]",
      webcamInput, pad, size, size, r, r, r, r, inner, bubbleLabel);
  auto [x, y] = cornerOverlayCoords(config.position, 28);
  // A webcam file may end before the screen recording does (the camera starts
  // later, or one of its segments failed); the step's picture must play on,
  // without the bubble, rather than stop where the webcam ends.
  return fmt::sprintf("%s;[%s][%s]overlay=%s:%s:eof_action=pass[%s]", bubble, inLabel, bubbleLabel, x, y, outLabel);
}

int WatermarkWidth(int frameWidth, double scale) {
  if (scale < 0.04 || scale > 0.35) scale = 0.1;
  auto w = static_cast<int>(std::round(frameWidth * scale));
  w = std::max(48, w);
  return w / 2 * 2;
}

double WatermarkOpacity(double opacity) { return (opacity < 0.1 || opacity > 1) ? 0.78 : opacity; }

std::string BuildWatermarkOverlayFilter(int logoInput, const std::string& inLabel, const std::string& outLabel,
                                        int frameWidth, const BrandKitOptions& kit) {
  auto [x, y] = cornerOverlayCoords(kit.watermark_position, 24);
  return fmt::sprintf("[%d:v]scale=%d:-1,format=rgba,colorchannelmixer=aa=%.2f[wm_logo];[%s][wm_logo]overlay=%s:%s[%s]",
                      logoInput, WatermarkWidth(frameWidth, kit.watermark_scale),
                      WatermarkOpacity(kit.watermark_opacity), inLabel, x, y, outLabel);
}

}  // namespace korvel::render
