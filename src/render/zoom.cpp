#include "render/zoom.h"

#include <fmt/printf.h>

#include <algorithm>

#include "render/step_edits.h"

namespace korvel::render {

namespace {
constexpr double kFps = 30;
// The focus stays this far inside the frame (as fractions), so the zoomed
// picture never runs off it.
constexpr double kFocusMin = 0.05;
constexpr double kFocusMax = 0.95;
// Clicks from this long before a step count for its focus: the click that
// starts the step's action comes just before its start.
constexpr double kClickLeadSec = 0.25;
// Clicks up to this long after the step's end still count.
constexpr double kClickTrailSec = 0.15;
// The zoom factors the render makes: a smaller one (or none) becomes the default.
constexpr double kMinZoom = 1.1;
constexpr double kMaxZoom = 2.2;
constexpr double kDefaultZoom = 1.35;
// Ramp lengths: a shorter one (or none) becomes the default, and a ramp takes
// at most a third of a short step.
constexpr double kMinRampSec = 0.15;
constexpr double kDefaultRampSec = 0.45;
// The least frames a zoom is laid over, and the least frames of a ramp.
constexpr double kMinZoomFrames = 10;
constexpr double kMinRampFrames = 4;
double clampFocus(double v) { return std::clamp(v, kFocusMin, kFocusMax); }
}  // namespace

Focus ResolveSegmentFocus(const SegmentInput& segment, const project::EventLog& log) {
  if (segment.highlight_box && segment.highlight_box->w > 0 && segment.highlight_box->h > 0) {
    const HighlightBox& b = *segment.highlight_box;
    return {true, clampFocus(b.x + b.w / 2), clampFocus(b.y + b.h / 2)};
  }
  double sw = log.screen_width > 0 ? static_cast<double>(log.screen_width) : 1920.0;
  double sh = log.screen_height > 0 ? static_cast<double>(log.screen_height) : 1080.0;
  double from = segment.start_sec - kClickLeadSec;
  double to = segment.end_sec + kClickTrailSec;
  double sumX = 0, sumY = 0;
  int count = 0;
  for (const auto& e : log.events) {
    if (e.type != "click") continue;
    double t = static_cast<double>(e.t);
    // A click in a cut stretch is not in the picture.
    if (t < from || t > to || InsideCut(t, segment.cuts)) continue;
    sumX += static_cast<double>(e.x) / sw;
    sumY += static_cast<double>(e.y) / sh;
    ++count;
  }
  if (count == 0) return {};
  return {true, clampFocus(sumX / count), clampFocus(sumY / count)};
}

double ZoomFactorOf(const AutoZoomConfig& config) {
  double z = config.zoom_factor;
  if (z < kMinZoom) z = kDefaultZoom;
  if (z > kMaxZoom) z = kMaxZoom;
  return z;
}

double RampSecOf(const AutoZoomConfig& config) {
  return config.smooth_sec < kMinRampSec ? kDefaultRampSec : config.smooth_sec;
}

double StepRampSecOf(const AutoZoomConfig& config, double durationSec) {
  double s = RampSecOf(config);
  if (s > durationSec / 2.5) s = std::max(kMinRampSec, durationSec / 3);
  return s;
}

StepZoomFrames stepZoomFrames(const AutoZoomConfig& config, double durationSec) {
  StepZoomFrames f;
  f.zoom = ZoomFactorOf(config);
  f.total = std::max(kMinZoomFrames, durationSec * kFps);
  f.ramp = std::max(kMinRampFrames, StepRampSecOf(config, durationSec) * kFps);
  f.out = std::max(1 + f.ramp, f.total - f.ramp);
  return f;
}

std::string BuildAutoZoomFilter(int width, int height, const AutoZoomConfig& config, double durationSec, double focusX,
                                double focusY) {
  const StepZoomFrames f = stepZoomFrames(config, durationSec);
  const double z = f.zoom, n = f.total, r = f.ramp, e = f.out;

  std::string zoom = fmt::sprintf("if(lt(in,%.1f),1+%.4f*(in/%.1f),if(gt(in,%.1f),1+%.4f*max(0,(%.1f-in)/%.1f),%.4f))",
                                  r, z - 1, r, e, z - 1, n, r, z);
  std::string panX = fmt::sprintf("max(0,min(iw-iw/zoom,%.4f*iw-(iw/zoom)/2))", focusX);
  std::string panY = fmt::sprintf("max(0,min(ih-ih/zoom,%.4f*ih-(ih/zoom)/2))", focusY);
  return fmt::sprintf("zoompan=z='%s':x='%s':y='%s':d=1:s=%dx%d:fps=30", zoom, panX, panY, width, height);
}

}  // namespace korvel::render
