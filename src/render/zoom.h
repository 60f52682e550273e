// render/zoom.h: the automatic zoom towards where the user clicked (or towards
// a step's highlight box). Pure: the focus comes from the click log already
// read, and the filter is text for the step's picture chain.
#pragma once

#include <string>

#include "project/click_log.h"
#include "render/effect_config.h"
#include "render/segment.h"

namespace korvel::render {

struct Focus {
  bool found = false;
  double x = 0.5;  // fractions of the frame, kept within 0.05..0.95
  double y = 0.5;
};

// The highlight box's centre when it has an area, else the mean of the clicks
// from 0.25 s before the step to 0.15 s after it, else none.
Focus ResolveSegmentFocus(const SegmentInput& segment, const project::EventLog& log);

// The zoom factor a render makes of the configured one (1.1..2.2, else 1.35).
double ZoomFactorOf(const AutoZoomConfig& config);
// The configured ramp length (0.45 s below 0.15 s), before a short step shortens it.
double RampSecOf(const AutoZoomConfig& config);
// The ramp of a step of `durationSec`: at most a third of a short step.
double StepRampSecOf(const AutoZoomConfig& config, double durationSec);

// A step's zoom in frames at 30 fps: ramp R, total N, start of the zoom-out E.
struct StepZoomFrames {
  double zoom = 1, ramp = 0, total = 0, out = 0;
};
StepZoomFrames stepZoomFrames(const AutoZoomConfig& config, double durationSec);

// A zoompan filter that ramps in to the zoom, holds it and ramps out over the
// step's output length, panning to the focus; one output frame per input frame.
std::string BuildAutoZoomFilter(int width, int height, const AutoZoomConfig& config, double durationSec, double focusX,
                                double focusY);

}  // namespace korvel::render
