/*
 * Plain arithmetic on sizes and rectangles, with no state kept and no call to the window system.
 */
#include "platform/window_fit.h"

#include <algorithm>

namespace korvel::platform {

WindowSize FitToWorkArea(WindowSize wanted, WindowSize workArea) {
  auto fit = [](int want, int room) {
    if (room <= 0) return want;
    // A room of 510 caps a wanted 760 at 478; max comes last, since a room under 33 would give
    // zero or less.
    return std::max(1, std::min(want, room - kDecorationAllowance));
  };
  return {fit(wanted.width, workArea.width), fit(wanted.height, workArea.height)};
}

ScreenArea WithReleasedTopStrip(ScreenArea work, ScreenArea monitor, int releasedStrip) {
  if (releasedStrip <= 0 || work.y - monitor.y < releasedStrip) return work;
  work.y -= releasedStrip;
  work.height += releasedStrip;
  return work;
}

ScreenArea KeptInside(ScreenArea frame, ScreenArea area) {
  // Applying start last makes it win when size exceeds room.
  auto keep = [](int at, int size, int start, int room) { return std::max(start, std::min(at, start + room - size)); };
  frame.x = keep(frame.x, frame.width, area.x, area.width);
  frame.y = keep(frame.y, frame.height, area.y, area.height);
  return frame;
}

}  // namespace korvel::platform
