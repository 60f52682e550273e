/*
 * Turns a logged pointer path into overlay moves for FFmpeg. PlanCursorFrames samples the path
 * once for each output frame, CursorCommands writes only the changes between those frames as a
 * script, and CursorOverlayChain builds the graph that reads it. The script and the graph meet
 * through the names of CursorOverlayName, so both need the same suffix and the same number of
 * pictures. The plan and the graph must also be given the same scale, or the hot spot drifts off
 * the pointed place.
 */
#include "render/cursor_track.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "render/filter_text.h"

namespace korvel::render {
namespace {

constexpr int kOffFrame = -10000;  // where a picture that does not show waits

// The logged sample that holds at recording time `t` (the last at or before
// it; the first one before the path starts).
size_t heldAt(const std::vector<project::PointerSample>& samples, double t) {
  // The samples must be sorted by time. With samples at 0, 0.5 and 1.0, t = 0.5 finds the third
  // and steps back to the second; of samples with equal times the last one holds.
  auto it = std::upper_bound(samples.begin(), samples.end(), t,
                             [](double v, const project::PointerSample& s) { return v < s.t; });
  return it == samples.begin() ? 0 : static_cast<size_t>(it - samples.begin()) - 1;
}

// When the pointer last moved at or before the sample `i`: the time of the
// earliest sample of the run of samples at i's position.
double lastMoveAt(const std::vector<project::PointerSample>& samples, size_t i) {
  // Samples that repeat a position, for instance with another cursor picture, do not count as
  // moves: three at one place at 1.0, 1.4 and 2.0 answer 1.0.
  size_t j = i;
  while (j > 0 && samples[j - 1].x == samples[i].x && samples[j - 1].y == samples[i].y) --j;
  return samples[j].t;
}

}  // namespace

std::vector<CursorFrame> PlanCursorFrames(const project::InputTrack& track, const std::vector<PictureSpan>& spans,
                                          double fps, const CursorLook& look) {
  std::vector<CursorFrame> frames;
  if (fps <= 0) return frames;
  const auto& samples = track.pointer;
  double weights[2 * kSmoothRadiusFrames + 1];
  double weightSum = 0;
  for (int k = -kSmoothRadiusFrames; k <= kSmoothRadiusFrames; ++k) {
    // The weights come to about 1, 0.71, 0.25 and 0.04 for distances of 0 to 3 frames, and about
    // 3.0 in sum.
    weights[k + kSmoothRadiusFrames] = std::exp(-0.5 * (k / kSmoothSigmaFrames) * (k / kSmoothSigmaFrames));
    weightSum += weights[k + kSmoothRadiusFrames];
  }
  const double scale = std::clamp(look.scale, 1.0, 3.0);
  for (const auto& span : spans) {
    const double length = span.to_sec - span.from_sec;
    if (length <= 0) continue;
    const auto count = static_cast<long>(std::lround(length * fps));
    for (long f = 0; f < count; ++f) {
      // Time is computed from the frame number, not added up, so rounding errors do not build up
      // along a span.
      const double t = span.from_sec + static_cast<double>(f) / fps;
      CursorFrame out;
      if (samples.empty() || t < samples.front().t || track.cursors.empty()) {
        // A hidden frame is still stored, because CursorCommands takes a frame's time from its
        // index.
        frames.push_back(out);
        continue;
      }
      const size_t held = heldAt(samples, t);
      double x = 0, y = 0;
      for (int k = -kSmoothRadiusFrames; k <= kSmoothRadiusFrames; ++k) {
        // Neighbours are looked up in recording time, even outside the span. Past either end of
        // the log the first or last sample repeats, so the weights always count in full.
        const auto& s = samples[heldAt(samples, t + k / fps)];
        x += weights[k + kSmoothRadiusFrames] * s.x;
        y += weights[k + kSmoothRadiusFrames] * s.y;
      }
      x /= weightSum;
      y /= weightSum;
      // The picture comes from the held sample, as an index cannot be averaged, and is clamped to
      // the pictures there are.
      const int picture = std::clamp(samples[held].cursor, 0, static_cast<int>(track.cursors.size()) - 1);
      const auto& p = track.cursors[static_cast<size_t>(picture)];
      // The hot spot grows with the picture: a smoothed x of 100, a hot_x of 4 and scale 2 put the
      // left edge at 92.
      out.x = static_cast<int>(std::lround(x - p.hot_x * scale));
      out.y = static_cast<int>(std::lround(y - p.hot_y * scale));
      out.picture = picture;
      // Idle: no move for a while (the smoothing window ahead counts, so the
      // cursor shows again just as it starts to move).
      const double idle = t - lastMoveAt(samples, heldAt(samples, t + kSmoothRadiusFrames / fps));
      // A move that begins inside the window ahead makes idle negative, which shows the cursor.
      // With a limit of 3, a pointer at rest since 10.0 is hidden from 13.0 on.
      out.visible = look.hide_after_idle_sec <= 0 || idle < look.hide_after_idle_sec;
      frames.push_back(out);
    }
  }
  return frames;
}

std::string CursorOverlayName(int picture, const std::string& suffix) {
  return fmt::sprintf("overlay@cursor%d%s", picture, suffix);
}

std::string CursorCommands(const std::vector<CursorFrame>& frames, double fps, int pictures,
                           const std::string& suffix) {
  std::string out;
  // This start matches the place CursorOverlayChain gives the overlays, so a picture gets no
  // command until it is first shown.
  std::vector<std::pair<int, int>> placed(static_cast<size_t>(std::max(0, pictures)), {kOffFrame, kOffFrame});
  for (size_t i = 0; i < frames.size(); ++i) {
    std::string line;
    for (int p = 0; p < pictures; ++p) {
      const CursorFrame& f = frames[i];
      const std::pair<int, int> want =
          f.visible && f.picture == p ? std::pair{f.x, f.y} : std::pair{kOffFrame, kOffFrame};
      auto& now = placed[static_cast<size_t>(p)];
      if (want == now) continue;
      if (!line.empty()) line += ", ";
      line += fmt::sprintf("%s x %d, %s y %d", CursorOverlayName(p, suffix), want.first, CursorOverlayName(p, suffix),
                           want.second);
      now = want;
    }
    // Half a frame early: a time written rounded up would reach its frame one frame late.
    const double at = i == 0 ? 0.0 : (static_cast<double>(i) - 0.5) / fps;
    // At 30 fps the changes of frame 30 are stamped 29.5 / 30 = 0.9833, after frame 29 and before
    // frame 30. These are times of the joined spans, not of the recording.
    if (!line.empty()) out += fmt::sprintf("%.4f %s;\n", at, line);
  }
  return out;
}

std::string CursorOverlayChain(const std::string& in, const std::vector<std::string>& pictureFiles,
                               const std::string& commandsPath, double scale, const std::string& out,
                               const std::string& suffix) {
  const double s = std::clamp(scale, 1.0, 3.0);
  std::string graph;
  for (size_t p = 0; p < pictureFiles.size(); ++p) {
    graph += fmt::sprintf("movie='%s',format=rgba", EscapeFilterPath(pictureFiles[p]));
    if (s != 1.0) graph += fmt::sprintf(",scale=iw*%g:ih*%g:flags=lanczos", s, s);
    graph += fmt::sprintf("[cursorpic%d%s];", static_cast<int>(p), suffix);
  }
  // The command filter stands ahead of the overlays, so a frame's moves are sent before that frame
  // reaches them.
  graph += fmt::sprintf("[%s]sendcmd=f='%s'", in, EscapeFilterPath(commandsPath));
  for (size_t p = 0; p < pictureFiles.size(); ++p) {
    // Each pass closes the open output with a base label and leaves its own overlay open for the
    // next. Two pictures give sendcmd to cursorbase0, the first overlay to cursorbase1, and the
    // second to the output label; with none, sendcmd leads straight to it.
    graph += fmt::sprintf("[cursorbase%d%s];[cursorbase%d%s][cursorpic%d%s]%s=x=%d:y=%d", static_cast<int>(p), suffix,
                          static_cast<int>(p), suffix, static_cast<int>(p), suffix,
                          CursorOverlayName(static_cast<int>(p), suffix), kOffFrame, kOffFrame);
  }
  graph += fmt::sprintf("[%s]", out);
  return graph;
}

}  // namespace korvel::render
