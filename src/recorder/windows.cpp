/*
 * Lists the windows a user may record and turns a chosen title into a capture rectangle. Listing
 * and choosing pass through the same title filter, so a listed title finds its window again while
 * that window keeps it. The chosen window is restored and raised first, then measured, and
 * ClipToScreen cuts the result to the primary screen. No handle is kept between calls.
 */
#include "recorder/windows.h"

#include <algorithm>
#include <set>

#include "base/text.h"

namespace korvel::recorder {
namespace {

constexpr int kMinSideExclusive = 62;  // an even side above 62 is at least 64

}  // namespace

std::pair<std::string, bool> visibleWindowTitle(platform::Desktop& desktop, platform::WindowHandle w) {
  if (!desktop.IsVisible(w)) return {"", false};
  if (desktop.IsToolWindow(w)) return {"", false};
  std::string raw = desktop.WindowTitle(w);
  // A title stops at its first NUL, as a C string read from the system does.
  raw = raw.substr(0, raw.find('\0'));
  std::string title = base::TrimSpace(raw);
  if (title.empty() || title == kStudioWindowTitle || title == "Program Manager") return {"", false};
  return {title, true};
}

base::Result<std::vector<std::string>> ListOpenWindows(platform::Desktop& desktop) {
  std::set<std::string> seen;
  for (auto w : desktop.TopLevelWindows()) {
    auto [title, ok] = visibleWindowTitle(desktop, w);
    if (ok) seen.insert(title);
  }
  // std::set<std::string> orders by unsigned byte value, which for UTF-8 is
  // the order of the code points.
  return std::vector<std::string>(seen.begin(), seen.end());
}

std::optional<WindowBounds> ClipToScreen(platform::WindowRect r, int width, int height) {
  if (width > 0 && width < r.right) r.right = width;
  if (height > 0 && height < r.bottom) r.bottom = height;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  // A window from left -8 to right 1001 on a 1920 wide screen has left 0 by now, so w is 1001 and
  // becomes 1000 below.
  int w = r.right - r.left;
  int h = r.bottom - r.top;
  w -= w % 2;  // libx264 needs even sides
  h -= h % 2;
  // The test comes after the rounding: a side of 63 has become 62 and is refused, while 64 passes.
  // A window wholly off the screen has a zero or negative side here and is refused too.
  if (w <= kMinSideExclusive || h <= kMinSideExclusive) return std::nullopt;
  return WindowBounds{r.left, r.top, w, h};
}

std::optional<WindowBounds> FocusAndMeasureWindow(platform::Desktop& desktop, const std::string& title) {
  std::optional<platform::WindowHandle> found;
  for (auto w : desktop.TopLevelWindows()) {
    auto [t, ok] = visibleWindowTitle(desktop, w);
    if (ok && t == title) {
      found = w;
      // Windows that share a title are one entry in the list, so the first in the desktop's order
      // is taken.
      break;
    }
  }
  if (!found) return std::nullopt;
  // A minimized window has no useful area to measure, so this must come before GetWindowRect.
  if (desktop.IsMinimized(*found)) desktop.Restore(*found);
  desktop.BringToFront(*found);
  platform::WindowRect r;
  if (!desktop.GetWindowRect(*found, r)) return std::nullopt;
  auto screen = desktop.PrimaryScreenSize();
  return ClipToScreen(r, screen.width, screen.height);
}

std::pair<int, int> PrimaryScreenSize(platform::Desktop& desktop) {
  auto s = desktop.PrimaryScreenSize();
  return {s.width, s.height};
}

void SetStudioCaptureExcluded(platform::Desktop& desktop, bool excluded) {
  if (auto w = desktop.FindWindowByTitle(kStudioWindowTitle)) desktop.SetCaptureExcluded(*w, excluded);
}

}  // namespace korvel::recorder
