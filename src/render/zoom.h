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

// A zoompan filter that ramps in to the zoom, holds it and ramps out over the
// step's output length, panning to the focus; one output frame per input frame.
std::string BuildAutoZoomFilter(int width, int height, const AutoZoomConfig& config, double durationSec, double focusX,
                                double focusY);

}  // namespace korvel::render
