/*
 * Runs three pure geometry functions through tables of inputs and expected results: one shrinks a
 * window's size to the work area, one adds a released strip back to the work area, and one moves a
 * frame inside an area. No window or display is needed. Each table row carries a reason that is
 * printed when it fails.
 */
#include "platform/window_fit.h"

#include <gtest/gtest.h>

namespace korvel::platform {
namespace {

// Width and height are limited separately, each to the area less 32. On 960x513 that gives
// 928x481, while 1180 wide on 1366 stays and only the height drops, 728 - 32 = 696. An area of
// zero leaves the wanted size alone.
TEST(FitToWorkArea, ShrinksOnlyWhatDoesNotFit) {
  const struct {
    WindowSize wanted, area, out;
    const char* why;
  } cases[] = {
      {{960, 640}, {1920, 1050}, {960, 640}, "fits: unchanged"},
      {{1180, 760}, {1280, 800}, {1180, 760}, "fits with the title bar's room"},
      // A 1920x1080 screen at scale 2 with a panel: 960x513 application pixels.
      {{960, 640}, {960, 513}, {928, 481}, "scale 2 on 1080 lines"},
      {{1180, 760}, {1366, 728}, {1180, 696}, "a laptop with a panel"},
      {{420, 96}, {960, 513}, {420, 96}, "the floating bar is small enough anywhere"},
      {{960, 640}, {0, 0}, {960, 640}, "unknown work area"},
      {{960, 640}, {20, 10}, {1, 1}, "absurdly small area: never zero"},
  };
  for (const auto& c : cases) EXPECT_EQ(FitToWorkArea(c.wanted, c.area), c.out) << c.why;
}

// The strip is given back only if the work area starts at least that far below the monitor's top.
// From 140 with a strip of 112, the top becomes 28 and the height 628 + 112 = 740, so the bottom
// stays at 768. A top of 28 is less than 112 and is left as it is.
TEST(WithReleasedTopStrip, CountsTheBarsStripAsFreeUntilTheWorkAreaHasIt) {
  const ScreenArea monitor{0, 0, 1366, 768};
  const struct {
    ScreenArea work;
    int strip;
    ScreenArea out;
    const char* why;
  } cases[] = {
      {{0, 112, 1366, 656}, 112, {0, 0, 1366, 768}, "the window manager has not taken the release in"},
      {{0, 140, 1366, 628}, 112, {0, 28, 1366, 740}, "a panel of 28 above the strip stays out"},
      {{0, 28, 1366, 740}, 112, {0, 28, 1366, 740}, "already given back: a top panel stays out"},
      {{0, 0, 1366, 768}, 112, {0, 0, 1366, 768}, "already given back"},
      {{0, 112, 1366, 656}, 0, {0, 112, 1366, 656}, "nothing was reserved"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithReleasedTopStrip(c.work, monitor, c.strip), c.out) << c.why;
  // A second monitor below the first: offsets count from its own top.
  EXPECT_EQ(WithReleasedTopStrip({0, 880, 1920, 968}, {0, 768, 1920, 1080}, 112), (ScreenArea{0, 768, 1920, 1080}));
}

// Only the position changes, not the size. A frame at 300 and 1188 wide ends at 1488, 122 past
// 1366, so it moves to 178.
TEST(KeptInside, MovesAFrameHangingOutOfTheAreaBackByTheLeastAmount) {
  const ScreenArea area{0, 0, 1366, 768};
  const struct {
    ScreenArea frame, out;
    const char* why;
  } cases[] = {
      {{90, 9, 1188, 759}, {90, 9, 1188, 759}, "inside: unchanged"},
      {{90, 16, 1188, 759}, {90, 9, 1188, 759}, "centred by its inner height: 7 px past the bottom"},
      {{300, 5, 1188, 759}, {178, 5, 1188, 759}, "past the right edge"},
      {{-40, -12, 520, 112}, {0, 0, 520, 112}, "above and left of the area"},
      {{50, 40, 1400, 800}, {0, 0, 1400, 800}, "larger than the area: its corner stays in"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeptInside(c.frame, area), c.out) << c.why;
  // A work area below a top panel, on a second monitor.
  EXPECT_EQ(KeptInside({1400, 900, 1188, 759}, {1366, 796, 1920, 1052}), (ScreenArea{1400, 900, 1188, 759}));
  // The area ends at 796 + 1052 = 1848 and the frame at 1100 + 759 = 1859, so it moves up by 11.
  EXPECT_EQ(KeptInside({1400, 1100, 1188, 759}, {1366, 796, 1920, 1052}), (ScreenArea{1400, 1089, 1188, 759}));
}

}  // namespace
}  // namespace korvel::platform
