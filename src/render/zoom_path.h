// render/zoom_path.h: the camera of the click zoom planned over the whole
// video, not step by step. Consecutive focus points are joined by eased
// camera moves while the zoom holds; the zoom leaves only when no step has
// had a focus for a while (kZoomIdleSec) or at the end of a run of focused
// steps, and it passes through the whole frame (a dip) when the next focus
// lies outside the zoomed view. A step that stands alone (no focused
// neighbour within the idle time) keeps BuildAutoZoomFilter's own ramp in,
// hold and ramp out. Each step's clip gets its slice of the path as a
// zoompan of its own frames, so the steps can be made in any runs and still
// meet at their boundaries. Pure.
#pragma once

#include <string>
#include <vector>

#include "render/effect_config.h"
#include "render/zoom.h"

namespace korvel::render {

// No focus for this long between two focused steps makes the zoom leave (and
// come back); shorter gaps hold the zoom on the last focus.
inline constexpr double kZoomIdleSec = 1.5;
// The longest camera move between two focus points, near or far.
inline constexpr double kZoomMoveMaxSec = 0.6;

// One stretch of the path, in frames of the joined steps (the first step's
// first frame is 0): from `a` at frame `from` to `b` at frame `to`.
struct ZoomPiece {
  enum class Shape {
    Hold,  // `a` throughout
    Ramp,  // the zoom in a straight line from a to b, the focus still
    Pan,  // the zoom held, the focus eased from a to b
    Dip,  // the focus eased from a to b while the zoom dips to 1 and back
  };
  Shape shape = Shape::Hold;
  double from = 0, to = 0;
  double zoom_a = 1, zoom_b = 1;
  double x_a = 0.5, y_a = 0.5, x_b = 0.5, y_b = 0.5;
  bool operator==(const ZoomPiece&) const = default;
};

struct ZoomPath {
  std::vector<ZoomPiece> pieces;  // in time order, no overlap
  std::vector<double> step_from;  // each step's first frame
  std::vector<bool> alone;  // a focused step that stands alone: its own ramp in and out
  std::vector<bool> moving;  // the step carries part of a joined path (a zoom filter of its own)
};

// The path for steps of `outputSec` each (their clips' lengths) and their
// foci (found or not), with the zoom's numbers of `config`.
ZoomPath PlanZoomPath(const std::vector<Focus>& foci, const std::vector<double>& outputSec,
                      const AutoZoomConfig& config);

// The zoom, the focus at frame `frame` of the joined steps (what a frame shows).
struct ZoomAt {
  double zoom = 1, x = 0.5, y = 0.5;
};
ZoomAt zoomAt(const ZoomPath& path, double frame);

// Step `step`'s zoompan: BuildAutoZoomFilter for a step alone, its slice of
// the path for a step on a joined path, "" for a step with no zoom.
std::string StepZoomFilter(const ZoomPath& path, size_t step, int width, int height, const AutoZoomConfig& config,
                           double outputSec, const Focus& focus);

}  // namespace korvel::render
