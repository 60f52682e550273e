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

}  // namespace korvel::platform
