/*
 * Checks how the recorded area is cut so that windows excluded from capture stay out of the
 * picture. One function works on a given area and a list of rectangles; the other takes the screen
 * size and the rectangles from a scripted desktop and decides what the recorder should use. Areas
 * are position plus size, while excluded rectangles are left, top, right, bottom.
 */
#include <gtest/gtest.h>

#include "recorder/capture_area.h"
#include "support/scripted_desktop.h"

namespace korvel::recorder {
namespace {

using platform::WindowRect;

std::string show(const std::optional<WindowBounds>& b) {
  if (!b) return "none";
  return std::to_string(b->X) + "," + std::to_string(b->Y) + " " + std::to_string(b->W) + "x" + std::to_string(b->H);
}

// The largest free band wins. With the bar at 40-560 by 0-112, the band below it (1280x608) beats
// the one to its right (720x720). A cut area gets even sizes: 720 - 113 = 607 becomes 606. A band
// of 200x50 is too small and gives "none".
TEST(CaptureAreaAvoiding, CutsTheLargestBandAroundWhatIsExcluded) {
  const WindowBounds screen{0, 0, 1280, 720};
  const struct {
    const char* what;
    WindowBounds area;
    std::vector<WindowRect> excluded;
    const char* expected;
  } cases[] = {
      {"nothing excluded", screen, {}, "0,0 1280x720"},
      {"an odd screen nothing covers stays as it is", {0, 0, 1279, 719}, {{0, 719, 100, 800}}, "0,0 1279x719"},
      {"the bar's strip at the top", screen, {{40, 0, 560, 112}, {40, 0, 560, 112}}, "0,112 1280x608"},
      {"an odd strip leaves an even height", screen, {{0, 0, 1280, 113}}, "0,113 1280x606"},
      {"a strip at the bottom", screen, {{0, 680, 1280, 720}}, "0,0 1280x680"},
      {"a tall strip at the left edge", screen, {{0, 0, 101, 720}}, "101,0 1178x720"},
      {"a window under the bar loses its covered top", {100, 50, 800, 600}, {{40, 0, 560, 112}}, "100,112 800x538"},
      {"a window beside the bar keeps all of itself", {600, 50, 600, 600}, {{40, 0, 560, 112}}, "600,50 600x600"},
      {"strips at the top and the bottom", screen, {{0, 0, 1280, 100}, {0, 620, 1280, 720}}, "0,100 1280x520"},
      {"the bar covers all of it", screen, {{0, 0, 1280, 720}}, "none"},
      {"less than 64 pixels left", {0, 0, 200, 150}, {{0, 0, 200, 100}}, "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(captureAreaAvoiding(c.area, c.excluded)), c.expected) << c.what;
}

// For the whole screen "none" means no cut is applied. A given window always comes back as an
// area, cut or not.
TEST(LeaveOutCaptureExcluded, CutsTheScreenOrTheWindowOnlyWhereTheBarIs) {
  korvel::testing::ScriptedDesktop desktop;
  desktop.screen = {1280, 720};
  // No excluded window shown: the whole screen stays a whole-screen capture.
  EXPECT_EQ(show(LeaveOutCaptureExcluded(desktop, std::nullopt)), "none");

  desktop.excludedAreas = {{40, 0, 560, 112}, {40, 0, 560, 112}};
  EXPECT_EQ(show(LeaveOutCaptureExcluded(desktop, std::nullopt)), "0,112 1280x608");
  EXPECT_EQ(show(LeaveOutCaptureExcluded(desktop, WindowBounds{600, 200, 400, 300})), "600,200 400x300");
  EXPECT_EQ(show(LeaveOutCaptureExcluded(desktop, WindowBounds{0, 0, 640, 360})), "0,112 640x248");

  // A bar that cannot be left out is recorded rather than losing the recording.
  desktop.excludedAreas = {{0, 0, 1280, 700}};
  // Only 20 rows remain under this bar, too few to record.
  EXPECT_EQ(show(LeaveOutCaptureExcluded(desktop, std::nullopt)), "none");
  EXPECT_EQ(show(LeaveOutCaptureExcluded(desktop, WindowBounds{0, 0, 640, 360})), "0,0 640x360");

  desktop.screen = {0, 0};  // an unknown screen size: nothing to cut
  desktop.excludedAreas = {{0, 0, 100, 100}};
  EXPECT_EQ(show(LeaveOutCaptureExcluded(desktop, std::nullopt)), "none");
}

}  // namespace
}  // namespace korvel::recorder
