#include "platform/window_fit.h"

#include <gtest/gtest.h>

namespace korvel::platform {
namespace {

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

}  // namespace
}  // namespace korvel::platform
