// render/input_overlay.h: what the input log adds to a step's picture, as ASS
// documents that libass draws inside the step's one encode: a ripple where
// each click landed (drawn on the recording's picture, so the zoom carries it
// with the click) and a keycap for each shortcut pressed (drawn on the
// finished frame, in a corner, the same size at every zoom). Times are on the
// step's picture, in seconds. Pure.
#pragma once

#include <string>
#include <vector>

#include "project/click_log.h"
#include "project/input_track.h"
#include "render/cursor_track.h"

namespace korvel::render {

// A click on the step's picture: its time and its place in recording pixels.
struct ClickMark {
  double t = 0;
  int x = 0;
  int y = 0;
};

// A shortcut shown on the step's picture ("Ctrl+Mayús+P").
struct KeyMark {
  double t = 0;
  std::string keys;
};

// The clicks and shortcuts of the recording that the step's picture shows,
// on the picture's own clock: `spans` are the stretches of the recording it
// shows, in order (its range minus its cuts); what lies outside them is left
// out, as the frames are.
struct StepInputMarks {
  std::vector<ClickMark> clicks;
  std::vector<KeyMark> keys;
};
StepInputMarks stepInputMarks(const project::EventLog& clicks, const project::InputTrack& track,
                              const std::vector<PictureSpan>& spans);

inline constexpr double kRippleSec = 0.45;  // a ring grows and fades in this time
inline constexpr double kKeycapSec = 1.4;  // a keycap stays this long, or until the next one

// One expanding, fading ring per click, on a script of the recording's size
// (`width` × `height`), so positions are the log's pixels.
std::string RipplesASS(const std::vector<ClickMark>& clicks, int width, int height);

// One keycap per shortcut at the bottom left of the frame, above the
// captions, each shown until the next one or for kKeycapSec.
std::string KeycapsASS(const std::vector<KeyMark>& keys, int width, int height);

}  // namespace korvel::render
