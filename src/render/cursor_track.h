// render/cursor_track.h: the cursor a render draws from the pointer's logged
// path (project/input_track.h) when the recording was captured without one.
// The path is smoothed without lag: each frame's position is a centred,
// Gaussian-weighted mean of the logged positions around it, so a jittery hand
// draws a calm line, a still pointer stays exactly where it is (on a click
// too), and a move is neither late nor early. After a few idle seconds the
// cursor hides until the pointer moves again. Pure: the frames become an
// FFmpeg `sendcmd` script that moves one overlay per picture of the pointer.
#pragma once

#include <string>
#include <vector>

#include "project/input_track.h"

namespace korvel::render {

// A range of the recording the step's picture shows, in order (a step's
// range minus its cuts is several).
struct PictureSpan {
  double from_sec = 0;
  double to_sec = 0;
};

struct CursorLook {
  double scale = 1.0;  // 1 to 3 times the pointer's own size
  double hide_after_idle_sec = 3.0;  // 0: never hidden
};

// Where the pointer's picture goes on one frame: its top-left corner in
// recording pixels (the hot spot and the scale applied), which picture, and
// whether it shows at all.
struct CursorFrame {
  int x = 0;
  int y = 0;
  int picture = 0;
  bool visible = false;
};

inline constexpr int kSmoothRadiusFrames = 3;  // positions up to 3 frames (0.1 s at 30 fps) each side
inline constexpr double kSmoothSigmaFrames = 1.2;

// One frame per 1/fps of the spans' total length. Nothing shows before the
// first sample, nor without a picture of the pointer.
std::vector<CursorFrame> PlanCursorFrames(const project::InputTrack& track, const std::vector<PictureSpan>& spans,
                                          double fps, const CursorLook& look);

// The overlays' instance names, one per picture: "overlay@cursor0", ... A
// suffix keeps the names (and the chain's labels) of the steps of one graph
// apart: a command reaches only the first filter of its name.
std::string CursorOverlayName(int picture, const std::string& suffix = "");

// The `sendcmd` script: at each frame where something changes, the shown
// picture's overlay moves to its place and the others wait off the frame.
std::string CursorCommands(const std::vector<CursorFrame>& frames, double fps, int pictures,
                           const std::string& suffix = "");

// The filter chain from `in` to `out`: `sendcmd` reading `commandsPath`, then
// one overlay per picture file (read by a `movie` source of the graph, so the
// command line keeps its inputs), each scaled by the look's scale. The
// overlays start off the frame.
std::string CursorOverlayChain(const std::string& in, const std::vector<std::string>& pictureFiles,
                               const std::string& commandsPath, double scale, const std::string& out,
                               const std::string& suffix = "");

}  // namespace korvel::render
