// render/overlay.h: the round webcam bubble laid over a step and the logo
// watermark laid over the joined video, as filter graph text.
#pragma once

#include <string>
#include <utility>

#include "render/effect_config.h"

namespace korvel::render {

// Overlay x and y expressions for a corner with a margin in pixels; unknown
// positions (compared exactly) mean bottom right.
std::pair<std::string, std::string> cornerOverlayCoords(const std::string& position, int margin);

// "<bubble>;[in][cam_circ]overlay=...[out]": the webcam cropped to a centred
// square, scaled, cut to a circle and held as long as the step's last frame.
// `bubbleLabel` names the bubble, unique when several steps share one graph.
std::string BuildWebcamOverlayFilter(int webcamInput, const std::string& inLabel, const std::string& outLabel,
                                     double freezeSec, const WebcamConfig& config,
                                     const std::string& bubbleLabel = "cam_circ", const std::string& cutFilter = "");

// "<logo>;[in][wm_logo]overlay=...[out]": the logo scaled to a share of the
// frame width, its alpha multiplied by the opacity.
std::string BuildWatermarkOverlayFilter(int logoInput, const std::string& inLabel, const std::string& outLabel,
                                        int frameWidth, const BrandKitOptions& kit);

// The bubble diameter and the logo width the filters above use.
int WebcamBubbleSize(int size);
int WatermarkWidth(int frameWidth, double scale);
double WatermarkOpacity(double opacity);

}  // namespace korvel::render
