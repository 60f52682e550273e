/*
 * Lays all steps end to end on one frame axis and describes the camera as a list of pieces on it.
 * PlanZoomPath groups focused steps into chains and gives each chain its pieces; the result is
 * then read in two ways, as numbers by zoomAt and as ffmpeg expressions by StepZoomFilter. The
 * formulas therefore exist twice, in valueAt and in pieceText, and a change to one needs the same
 * change in the other. Frame positions are fractional, since ramps come from seconds.
 */
#include "render/zoom_path.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "render/step_args.h"

namespace korvel::render {

namespace {

// Turns seconds into frames; the fps=30 written by StepZoomFilter has to agree with it.
constexpr double kFps = 30;
constexpr double kPi = 3.14159265358979323846;
// The shortest camera move, in frames.
constexpr double kMinMoveFrames = 4;

using Shape = ZoomPiece::Shape;

// Smoothstep: the speed is zero at both ends, so a move starts and stops softly. At u = 0.25 it
// gives 0.0625 * 2.5 = 0.156.
double ease(double u) {
  u = std::clamp(u, 0.0, 1.0);
  return u * u * (3 - 2 * u);
}

ZoomPiece hold(double from, double to, double zoom, double x, double y) {
  return ZoomPiece{Shape::Hold, from, to, zoom, zoom, x, y, x, y};
}

// The focus `b` lies outside the view zoomed `zoom` times around `a`: the
// camera passes through the whole frame on its way.
bool far(const Focus& a, const Focus& b, double zoom) {
  // At zoom 2 the view spans half the frame, so half is 0.25: a focus going from x 0.5 to 0.8 is
  // far, one going to 0.7 is not.
  const double half = 0.5 / zoom;
  return std::abs(b.x - a.x) > half || std::abs(b.y - a.y) > half;
}

// The pieces of one joined stretch of focused steps `chain` (indices, in
// order; the unfocused steps between them hold the zoom).
void planChain(const std::vector<size_t>& chain, const std::vector<Focus>& foci, const std::vector<double>& outputSec,
               const std::vector<double>& from, const AutoZoomConfig& config, std::vector<ZoomPiece>& out) {
  const double z = ZoomFactorOf(config);
  const size_t first = chain.front(), last = chain.back();
  // A configured ramp of 0.45 s allows 13.5 frames; longer ramps stop at 0.6 * 30 = 18.
  const double moveMax = std::min(RampSecOf(config), kZoomMoveMaxSec) * kFps;
  const double farMove = kZoomMoveMaxSec * kFps;

  const StepZoomFrames in = stepZoomFrames(config, outputSec[first]);
  Focus at = foci[first];
  out.push_back(ZoomPiece{Shape::Ramp, from[first], from[first] + in.ramp, 1, z, at.x, at.y, at.x, at.y});
  double t = from[first] + in.ramp;
  for (size_t j = 1; j < chain.size(); ++j) {
    const size_t k = chain[j];
    const Focus& next = foci[k];
    const double frames = FrameCount(outputSec[k]);
    // The camera rests on the last focus until the step of the next one
    // starts, then moves within the first half of that step.
    const bool isFar = far(at, next, z);
    // A far move into a 20-frame step takes min(18, 10) = 10 frames. In a 6-frame step the half is
    // 3, so the minimum of 4 wins.
    const double move = std::max(kMinMoveFrames, std::min(isFar ? farMove : moveMax, frames / 2));
    // An earlier ramp or move can run past the start of this step; waiting for `t` keeps the
    // pieces from overlapping.
    const double start = std::max(from[k], t);
    if (start > t) out.push_back(hold(t, start, z, at.x, at.y));
    out.push_back(ZoomPiece{isFar ? Shape::Dip : Shape::Pan, start, start + move, z, z, at.x, at.y, next.x, next.y});
    at = next;
    t = start + move;
  }
  // The last step zooms out as a step alone does.
  const StepZoomFrames end = stepZoomFrames(config, outputSec[last]);
  // The zoom-out waits for a camera move still under way and lasts at least one frame, even when
  // that move has used up the step.
  const double outStart = std::max(t, from[last] + end.out);
  const double outEnd = std::max(outStart + 1, from[last] + end.total);
  if (outStart > t) out.push_back(hold(t, outStart, z, at.x, at.y));
  out.push_back(ZoomPiece{Shape::Ramp, outStart, outEnd, z, 1, at.x, at.y, at.x, at.y});
}

// The value of a piece at frame `f`.
ZoomAt valueAt(const ZoomPiece& p, double f) {
  const double span = p.to - p.from;
  // A piece of no length counts as finished, which also avoids dividing by zero.
  const double u = span > 0 ? std::clamp((f - p.from) / span, 0.0, 1.0) : 1.0;
  ZoomAt v{p.zoom_a, p.x_a, p.y_a};
  switch (p.shape) {
    case Shape::Hold:
      break;
    case Shape::Ramp:
      v.zoom = p.zoom_a + (p.zoom_b - p.zoom_a) * u;
      break;
    case Shape::Pan:
    case Shape::Dip:
      v.x = p.x_a + (p.x_b - p.x_a) * ease(u);
      v.y = p.y_a + (p.y_b - p.y_a) * ease(u);
      // The cosine takes the zoom from zoom_a at u = 0 down to 1 at u = 0.5 and back at u = 1, so
      // the whole frame shows when the focus is halfway.
      if (p.shape == Shape::Dip) v.zoom = p.zoom_a - (p.zoom_a - 1) * (1 - std::cos(2 * kPi * u)) / 2;
      break;
  }
  return v;
}

// The piece's zoom and focus as zoompan expressions of the step's own input
// frame `in`, the step starting at frame `origin` of the path.
struct PieceText {
  std::string zoom, x, y;
};
PieceText pieceText(const ZoomPiece& p, double origin) {
  // Negative when the piece began in an earlier step: a move from frame 90 to 104 in a step
  // starting at 100 has f0 = -10, so at in = 0 it is already 10/14 done.
  const double f0 = p.from - origin, span = std::max(p.to - p.from, 1e-3);
  const std::string u = fmt::sprintf("((in-%.2f)/%.2f)", f0, span);
  // Unlike ease(), this text does not clamp `u`; it relies on piecewise to choose it only for the
  // piece's own frames.
  const std::string eased = fmt::sprintf("(%s*%s*(3-2*%s))", u, u, u);
  auto moving = [&](double a, double b) {
    return a == b ? fmt::sprintf("%.4f", a) : fmt::sprintf("(%.4f+%.4f*%s)", a, b - a, eased);
  };
  switch (p.shape) {
    case Shape::Hold:
      return {fmt::sprintf("%.4f", p.zoom_a), fmt::sprintf("%.4f", p.x_a), fmt::sprintf("%.4f", p.y_a)};
    case Shape::Ramp:
      return {fmt::sprintf("%.4f+%.4f*%s", p.zoom_a, p.zoom_b - p.zoom_a, u), fmt::sprintf("%.4f", p.x_a),
              fmt::sprintf("%.4f", p.y_a)};
    case Shape::Pan:
      return {fmt::sprintf("%.4f", p.zoom_a), moving(p.x_a, p.x_b), moving(p.y_a, p.y_b)};
    case Shape::Dip:
      return {fmt::sprintf("%.4f-%.4f*(1-cos(2*PI*%s))/2", p.zoom_a, p.zoom_a - 1, u), moving(p.x_a, p.x_b),
              moving(p.y_a, p.y_b)};
  }
  return {};
}

// if(lt(in,END1),E1,if(lt(in,END2),E2,...,ELAST)) over the pieces.
std::string piecewise(const std::vector<std::pair<double, std::string>>& parts) {
  // Built from the back, so `parts` must not be empty. The last text gets no end test and covers
  // all remaining frames: (13.5, A), (60, B) becomes if(lt(in,13.50),A,B).
  std::string text = parts.back().second;
  for (size_t i = parts.size() - 1; i-- > 0;) {
    text = fmt::sprintf("if(lt(in,%.2f),%s,%s)", parts[i].first, parts[i].second, text);
  }
  return text;
}

}  // namespace

ZoomPath PlanZoomPath(const std::vector<Focus>& foci, const std::vector<double>& outputSec,
                      const AutoZoomConfig& config) {
  ZoomPath path;
  const size_t n = outputSec.size();
  path.alone.assign(n, false);
  path.moving.assign(n, false);
  double at = 0;
  for (size_t i = 0; i < n; ++i) {
    path.step_from.push_back(at);
    at += FrameCount(outputSec[i]);
  }
  const double total = at;
  const double idleFrames = kZoomIdleSec * kFps;

  // Joined stretches: focused steps whose unfocused steps between them last
  // less than the idle time.
  std::vector<std::vector<size_t>> chains;
  std::vector<size_t> chain;
  double gap = 0;
  // Steps beyond the end of `foci` count as unfocused: they add to the total length but join no
  // chain.
  for (size_t i = 0; i < n && i < foci.size(); ++i) {
    if (!foci[i].found) {
      gap += FrameCount(outputSec[i]);
      continue;
    }
    // The limit is 1.5 * 30 = 45 frames: unfocused steps of 20 and 24 frames between two focused
    // ones keep them joined, while 20 and 25 split them.
    if (!chain.empty() && gap >= idleFrames) {
      chains.push_back(chain);
      chain.clear();
    }
    chain.push_back(i);
    gap = 0;
  }
  if (!chain.empty()) chains.push_back(chain);

  double t = 0;
  for (const auto& c : chains) {
    const double start = path.step_from[c.front()];
    if (start > t) path.pieces.push_back(hold(t, start, 1, 0.5, 0.5));
    if (c.size() == 1) {
      const size_t k = c.front();
      // StepZoomFilter has BuildAutoZoomFilter write this step, so the pieces below serve zoomAt
      // and must describe the same motion.
      path.alone[k] = true;
      const StepZoomFrames f = stepZoomFrames(config, outputSec[k]);
      const Focus& fo = foci[k];
      path.pieces.push_back(ZoomPiece{Shape::Ramp, start, start + f.ramp, 1, f.zoom, fo.x, fo.y, fo.x, fo.y});
      path.pieces.push_back(hold(start + f.ramp, start + f.out, f.zoom, fo.x, fo.y));
      path.pieces.push_back(ZoomPiece{Shape::Ramp, start + f.out, start + f.total, f.zoom, 1, fo.x, fo.y, fo.x, fo.y});
    } else {
      planChain(c, foci, outputSec, path.step_from, config, path.pieces);
      // Includes the unfocused steps inside the chain, which need a filter to keep the zoom held.
      for (size_t k = c.front(); k <= c.back(); ++k) path.moving[k] = true;
    }
    // Taken from the last piece, not from the step's end, because a delayed zoom-out may finish
    // later.
    t = path.pieces.back().to;
  }
  if (t < total) path.pieces.push_back(hold(t, total, 1, 0.5, 0.5));
  return path;
}

ZoomAt zoomAt(const ZoomPath& path, double frame) {
  for (const ZoomPiece& p : path.pieces) {
    // On a shared boundary the later piece answers; past the last one the default whole frame
    // does.
    if (frame < p.to) return valueAt(p, frame);
  }
  return {};
}

std::string StepZoomFilter(const ZoomPath& path, size_t step, int width, int height, const AutoZoomConfig& config,
                           double outputSec, const Focus& focus) {
  if (step < path.alone.size() && path.alone[step]) {
    return BuildAutoZoomFilter(width, height, config, outputSec, focus.x, focus.y);
  }
  if (step >= path.moving.size() || !path.moving[step]) return "";
  const double origin = path.step_from[step];
  const double end = origin + FrameCount(outputSec);
  std::vector<std::pair<double, std::string>> zoom, xs, ys;
  for (const ZoomPiece& p : path.pieces) {
    // A piece that only touches the step's first or end frame has no share in it.
    if (p.to <= origin || p.from >= end) continue;
    const PieceText text = pieceText(p, origin);
    zoom.emplace_back(p.to - origin, text.zoom);
    xs.emplace_back(p.to - origin, text.x);
    ys.emplace_back(p.to - origin, text.y);
  }
  if (zoom.empty()) return "";
  // Centres the view on the focus, then keeps it inside the picture. With iw 1920 and zoom 2, a
  // focus at 0.1 gives 192 - 480 = -288, raised to 0, and one at 0.9 gives 1248, lowered to 960.
  const std::string panX = fmt::sprintf("max(0,min(iw-iw/zoom,(%s)*iw-(iw/zoom)/2))", piecewise(xs));
  const std::string panY = fmt::sprintf("max(0,min(ih-ih/zoom,(%s)*ih-(ih/zoom)/2))", piecewise(ys));
  // The single quotes keep the commas inside the expressions from ending the filter.
  return fmt::sprintf("zoompan=z='%s':x='%s':y='%s':d=1:s=%dx%d:fps=30", piecewise(zoom), panX, panY, width, height);
}

}  // namespace korvel::render
