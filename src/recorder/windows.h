// recorder/windows.h: what the user can choose to record and where it is: the
// titles of the open windows, the rectangle of a chosen window (clipped to the
// primary screen), the screen size, and hiding the studio from capture.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "platform/desktop.h"

namespace korvel::recorder {

inline constexpr const char* kStudioWindowTitle = "KORVEL Studio";

// The capture rectangle in pixels of the primary screen; W and H are even.
struct WindowBounds {
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;
  bool operator==(const WindowBounds&) const = default;
};

// The title of a window the user may pick, and whether it may be picked:
// visible, not a tool window, with a title that is not blank, not the
// studio's own window and not the desktop ("Program Manager").
std::pair<std::string, bool> visibleWindowTitle(platform::Desktop& desktop, platform::WindowHandle w);

// Titles of the listable windows, once each, sorted by character codes. Empty
// when there are none. The error is always empty.
base::Result<std::vector<std::string>> ListOpenWindows(platform::Desktop& desktop);

// Restores and raises the first listable window titled exactly `title` and
// measures it: clipped to the screen, sides rounded down to even numbers, and
// found only when both sides are at least 64 pixels.
std::optional<WindowBounds> FocusAndMeasureWindow(platform::Desktop& desktop, const std::string& title);

// Width and height of the primary screen; either may be 0 when unknown.
std::pair<int, int> PrimaryScreenSize(platform::Desktop& desktop);

// Keeps the studio window out of screen capture (while the floating bar shows)
// or lets it be captured again. Does nothing where the system cannot do it.
void SetStudioCaptureExcluded(platform::Desktop& desktop, bool excluded);

// The clipping and rounding step, on its own: the rectangle clipped to a
// screen of width x height (a side of 0 is not clipped).
std::optional<WindowBounds> ClipToScreen(platform::WindowRect r, int width, int height);

}  // namespace korvel::recorder
