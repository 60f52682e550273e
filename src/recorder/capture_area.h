// recorder/capture_area.h: the rectangle a recording captures once the
// studio's own floating bar is left out. X11 cannot hide a window from a
// screen grab, so the bar docks in a strip it reserves and the capture area
// is cut to the largest part of the screen (or of the chosen window) that the
// strip does not cover.
#pragma once

#include <optional>
#include <vector>

#include "platform/desktop.h"
#include "recorder/windows.h"

namespace korvel::recorder {

// The largest part of `area` that none of `excluded` overlaps, cut off one
// whole side at a time (the band below, above, right or left of each
// rectangle, the biggest one, in that order on a tie), sides rounded down to
// even numbers. `area` itself, untouched, when nothing overlaps it. Nothing
// when what is left is narrower or lower than 64 pixels: the excluded part
// cannot be left out.
std::optional<WindowBounds> captureAreaAvoiding(const WindowBounds& area,
                                                const std::vector<platform::WindowRect>& excluded);

// What the recording captures: `bounds` (the whole primary screen when none)
// with the desktop's capture-excluded areas left out. Answers `bounds` as it
// is when nothing excluded is in the way, or when it cannot be left out
// (then the excluded window shows in the recording).
std::optional<WindowBounds> LeaveOutCaptureExcluded(platform::Desktop& desktop,
                                                    const std::optional<WindowBounds>& bounds);

}  // namespace korvel::recorder
