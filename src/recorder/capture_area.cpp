/*
 * Shrinks a capture rectangle until the excluded windows lie outside it. LeaveOutCaptureExcluded
 * picks the starting area and falls back to the caller's bounds; captureAreaAvoiding does the
 * cutting.
 */
#include "recorder/capture_area.h"

#include <algorithm>

namespace korvel::recorder {
namespace {

constexpr int kMinSide = 64;

bool overlaps(const platform::WindowRect& a, const platform::WindowRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

long long surface(const platform::WindowRect& r) {
  // A band beyond the area has a negative side, which must count as no surface. The product is
  // taken in 64 bits so large sides do not overflow.
  return static_cast<long long>(std::max(0, r.right - r.left)) * std::max(0, r.bottom - r.top);
}

}  // namespace

std::optional<WindowBounds> captureAreaAvoiding(const WindowBounds& area,
                                                const std::vector<platform::WindowRect>& excluded) {
  platform::WindowRect cur{area.X, area.Y, area.X + area.W, area.Y + area.H};
  bool cut = false;
  // Each rectangle is tested against what the earlier ones left, so their order can change the
  // result. On a 1920x1080 area, a bar over the bottom 40 rows leaves the band above, 1920x1040.
  for (const auto& ex : excluded) {
    if (!overlaps(cur, ex)) continue;
    const platform::WindowRect bands[] = {
        {cur.left, ex.bottom, cur.right, cur.bottom},  // below
        {cur.left, cur.top, cur.right, ex.top},  // above
        {ex.right, cur.top, cur.right, cur.bottom},  // right
        {cur.left, cur.top, ex.left, cur.bottom},  // left
    };
    const platform::WindowRect* best = &bands[0];
    for (const auto& b : bands) {
      if (surface(b) > surface(*best)) best = &b;
    }
    cur = *best;
    cut = true;
  }
  if (!cut) return area;
  int w = cur.right - cur.left, h = cur.bottom - cur.top;
  w -= w % 2;  // libx264 needs even sides
  h -= h % 2;
  if (w < kMinSide || h < kMinSide) return std::nullopt;
  return WindowBounds{cur.left, cur.top, w, h};
}

std::optional<WindowBounds> LeaveOutCaptureExcluded(platform::Desktop& desktop,
                                                    const std::optional<WindowBounds>& bounds) {
  auto excluded = desktop.CaptureExcludedAreas();
  if (excluded.empty()) return bounds;
  WindowBounds area;
  if (bounds) {
    area = *bounds;
  } else {
    auto screen = desktop.PrimaryScreenSize();
    if (screen.width <= 0 || screen.height <= 0) return bounds;
    area = WindowBounds{0, 0, screen.width, screen.height};
  }
  auto left = captureAreaAvoiding(area, excluded);
  // An unset `bounds` stays unset here instead of turning into an explicit full-screen rectangle.
  if (!left || *left == area) return bounds;
  return left;
}

}  // namespace korvel::recorder
