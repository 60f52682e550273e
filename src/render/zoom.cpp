#include "render/zoom.h"

#include <fmt/printf.h>

#include <algorithm>

namespace korvel::render {

namespace {
constexpr double kFps = 30;
double clampFocus(double v) { return std::clamp(v, 0.05, 0.95); }
}  // namespace

Focus ResolveSegmentFocus(const SegmentInput& segment, const project::EventLog& log) {
  if (segment.highlight_box && segment.highlight_box->w > 0 && segment.highlight_box->h > 0) {
    const HighlightBox& b = *segment.highlight_box;
    return {true, clampFocus(b.x + b.w / 2), clampFocus(b.y + b.h / 2)};
  }
  double sw = log.screen_width > 0 ? static_cast<double>(log.screen_width) : 1920.0;
  double sh = log.screen_height > 0 ? static_cast<double>(log.screen_height) : 1080.0;
  double from = segment.start_sec - 0.25;
  double to = segment.end_sec + 0.15;
  double sumX = 0, sumY = 0;
  int count = 0;
  for (const auto& e : log.events) {
    if (e.type != "click") continue;
    double t = static_cast<double>(e.t);
    if (t < from || t > to) continue;
    sumX += static_cast<double>(e.x) / sw;
    sumY += static_cast<double>(e.y) / sh;
    ++count;
  }
  if (count == 0) return {};
  return {true, clampFocus(sumX / count), clampFocus(sumY / count)};
}

std::string BuildAutoZoomFilter(int width, int height, const AutoZoomConfig& config, double durationSec,
                                double focusX, double focusY) {
  double z = config.zoom_factor;
  if (z < 1.1) z = 1.35;
  if (z > 2.2) z = 2.2;
  double s = config.smooth_sec;
  if (s < 0.15) s = 0.45;
  if (s > durationSec / 2.5) s = std::max(0.15, durationSec / 3);

  double n = std::max(10.0, durationSec * kFps);
  double r = std::max(4.0, s * kFps);
  double e = std::max(1 + r, n - r);

  std::string zoom = fmt::sprintf("if(lt(in,%.1f),1+%.4f*(in/%.1f),if(gt(in,%.1f),1+%.4f*max(0,(%.1f-in)/%.1f),%.4f))",
                                  r, z - 1, r, e, z - 1, n, r, z);
  std::string panX = fmt::sprintf("max(0,min(iw-iw/zoom,%.4f*iw-(iw/zoom)/2))", focusX);
  std::string panY = fmt::sprintf("max(0,min(ih-ih/zoom,%.4f*ih-(ih/zoom)/2))", focusY);
  return fmt::sprintf("zoompan=z='%s':x='%s':y='%s':d=1:s=%dx%d:fps=30", zoom, panX, panY, width, height);
}

}  // namespace korvel::render
