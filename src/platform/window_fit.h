// platform/window_fit.h: window sizes that fit the monitor. The studio asks
// for fixed sizes (1180 × 760, minimum 960 × 640) in application pixels; at a
// scale of 2 on a 1080-line screen the work area is only about 960 × 510 of
// them, and a minimum larger than the screen leaves the window cut off.
#pragma once

namespace korvel::platform {

struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};

// Room kept for the window manager's title bar and borders.
inline constexpr int kDecorationAllowance = 32;

// `wanted` made no larger than the work area less the decoration allowance
// (never below 1 × 1). A work area of 0 × 0 (unknown) leaves `wanted` alone.
WindowSize FitToWorkArea(WindowSize wanted, WindowSize workArea);

// A rectangle on the screen, in application pixels.
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenArea&) const = default;
};

// The work area for a window coming back from the floating bar. The bar
// reserves a strip `releasedStrip` high at the top of the monitor; once it is
// given back, a window manager takes a moment to widen the work area again,
// and a window sized and centred in the old one comes back shrunk and low.
// While the work area still starts at least that far down, the strip counts
// as free. 0 (nothing given back) leaves `work` alone.
ScreenArea WithReleasedTopStrip(ScreenArea work, ScreenArea monitor, int releasedStrip);

// `frame` (the window with its decorations) moved by the least amount that
// puts it inside `area`; a frame larger than the area keeps its top-left
// corner in it. A window manager does this when it places a new window, but
// not when a moved window is re-decorated, which leaves it hanging past the
// bottom of the work area.
ScreenArea KeptInside(ScreenArea frame, ScreenArea area);

}  // namespace korvel::platform
