/*
 * Follows the highlight ring from a step's box to FFmpeg filter text. highlightRing turns a box in
 * fractions of the frame into pixels, line width, corner radius and fade times, or gives nothing
 * when there is no box to draw. HighlightColor picks the brand's colour or the studio's default,
 * and BuildHighlightOverlayFilter prints the ring as a filter chain laid over the video.
 */
#include <gtest/gtest.h>

#include "render/effect_config.h"
#include "render/highlight.h"
#include "support/decoded.h"

namespace korvel::render {
namespace {

// A brand colour as the page sends it, after the decoder has read it.
std::string sentColour(const char* colour) {
  return testing::Decoded<BrandKitOptions>({{"primary_color", colour}}).primary_color;
}

TEST(HighlightRing, SitsJustOutsideTheBoxAndStaysInsideTheFrame) {
  // The line is a 120th of the frame's height and lies outside the box. For "centre" the box is
  // 640x360 at 320,180; 6 px more on each side gives 652x372 at 314,174. Parts beyond the frame
  // are cut off: at the bottom right the ring starts at 1146 and is 1280 - 1146 = 134 wide. The
  // tiny box gives a ring 19 px high, so its radius is 9, not 12.
  const struct {
    const char* what;
    int w, h;
    std::optional<HighlightBox> box;
    bool drawn;
    int x, y, width, height, thickness, radius;
  } cases[] = {
      {"no box", 1280, 720, std::nullopt, false, 0, 0, 0, 0, 0, 0},
      {"no width", 1280, 720, HighlightBox{0.2, 0.2, 0, 0.5}, false, 0, 0, 0, 0, 0, 0},
      {"no height", 1280, 720, HighlightBox{0.2, 0.2, 0.5, 0}, false, 0, 0, 0, 0, 0, 0},
      {"negative width", 1280, 720, HighlightBox{0.5, 0.2, -0.3, 0.5}, false, 0, 0, 0, 0, 0, 0},
      {"unknown frame", 0, 0, HighlightBox{0.25, 0.25, 0.5, 0.5}, false, 0, 0, 0, 0, 0, 0},
      {"right of the frame", 1280, 720, HighlightBox{1.2, 0.2, 0.3, 0.3}, false, 0, 0, 0, 0, 0, 0},
      // 6 px line and 12 px corners at 720 lines, around the box.
      {"centre", 1280, 720, HighlightBox{0.25, 0.25, 0.5, 0.5}, true, 314, 174, 652, 372, 6, 12},
      {"whole frame", 1280, 720, HighlightBox{0, 0, 1, 1}, true, 0, 0, 1280, 720, 6, 12},
      {"over the bottom-right edge", 1280, 720, HighlightBox{0.9, 0.9, 0.3, 0.3}, true, 1146, 642, 134, 78, 6, 12},
      {"above the top-left edge", 1280, 720, HighlightBox{-0.1, -0.2, 0.3, 0.4}, true, 0, 0, 262, 150, 6, 12},
      {"1080 lines", 1920, 1080, HighlightBox{0.5, 0.5, 0.25, 0.25}, true, 951, 531, 498, 288, 9, 18},
      {"240 lines: never thinner than 2", 426, 240, HighlightBox{0.5, 0.5, 0.25, 0.25}, true, 211, 118, 111, 64, 2, 4},
      // A tiny box: the corners are no rounder than half its side.
      {"tiny box", 1280, 720, HighlightBox{0.5, 0.5, 0.01, 0.01}, true, 634, 354, 25, 19, 6, 9},
  };
  for (const auto& c : cases) {
    auto ring = highlightRing(c.w, c.h, c.box, 3, "");
    ASSERT_EQ(ring.has_value(), c.drawn) << c.what;
    // Without a ring there are no measurements to compare.
    if (!ring) continue;
    EXPECT_EQ(ring->x, c.x) << c.what;
    EXPECT_EQ(ring->y, c.y) << c.what;
    EXPECT_EQ(ring->width, c.width) << c.what;
    EXPECT_EQ(ring->height, c.height) << c.what;
    EXPECT_EQ(ring->thickness, c.thickness) << c.what;
    EXPECT_EQ(ring->radius, c.radius) << c.what;
    EXPECT_LE(ring->x + ring->width, c.w) << c.what;
    EXPECT_LE(ring->y + ring->height, c.h) << c.what;
  }
}

TEST(HighlightRing, ShortStepsFadeOverAThirdOfTheirLength) {
  // The fade is 0.3 s or a third of the step, whichever is shorter. They meet at 0.9 s, and the
  // fade in and fade out cannot overlap.
  const struct { double duration, fade; } cases[] = {{5.15, 0.3}, {0.9, 0.3}, {0.6, 0.2}, {0.25, 0.25 / 3}};
  for (const auto& c : cases) {
    auto ring = highlightRing(1280, 720, HighlightBox{0.25, 0.25, 0.5, 0.5}, c.duration, "");
    ASSERT_TRUE(ring);
    EXPECT_DOUBLE_EQ(ring->duration_sec, c.duration);
    EXPECT_DOUBLE_EQ(ring->fade_sec, c.fade) << c.duration;
  }
}

TEST(HighlightColor, TheBrandsPrimaryOrTheStudiosOwn) {
  const Rgb studio{0x25, 0x63, 0xeb};
  const struct {
    const char* in;
    Rgb out;
  } cases[] = {
      {"#FFAA00", {255, 170, 0}},
      {"0x123456", {0x12, 0x34, 0x56}},
      {" #e11d48 ", {0xe1, 0x1d, 0x48}},
      {"", studio},
      {"red", studio},
      {"#GG0000", studio},
      {"#12345", studio},
      {"0x12345z", studio},
  };
  for (const auto& c : cases) EXPECT_EQ(HighlightColor(sentColour(c.in)), c.out) << c.in;
}

TEST(BuildHighlightOverlayFilter, ARoundedRingDrawnOnceHeldAndFaded) {
  auto ring = highlightRing(1280, 720, HighlightBox{0.25, 0.25, 0.5, 0.5}, 5.15, "#FFAA00");
  ASSERT_TRUE(ring);
  // ld(2) is the distance to the rounded outer edge, negative inside. Alpha is full from -0.5 to
  // -5.5 and half at 0 and -6, which gives a 6 px line with soft edges and a clear middle. geq
  // works pixel by pixel and is slow, so one frame (0.033 s) is drawn and tpad repeats it for 5.15
  // s. The fade out starts at 5.15 - 0.3 = 4.85, and alpha=1 fades the transparency, not the
  // colour.
  EXPECT_EQ(BuildHighlightOverlayFilter("v_pre", "v_hl", *ring),
            "color=c=black@0:s=652x372:r=30:d=0.033,format=rgba,geq=r=255:g=170:b=0:"
            "a='st(0,abs(X+0.5-326.0)-314.0);st(1,abs(Y+0.5-186.0)-174.0);"
            "st(2,hypot(max(ld(0),0),max(ld(1),0))+min(max(ld(0),ld(1)),0)-12);"
            "255*clip(0.5-ld(2),0,1)*clip(ld(2)+6.5,0,1)',"
            "tpad=stop_mode=clone:stop_duration=5.150,"
            "fade=t=in:st=0:d=0.300:alpha=1,fade=t=out:st=4.850:d=0.300:alpha=1[hl_ring];"
            "[v_pre][hl_ring]overlay=314:174:eof_action=pass[v_hl]");
}

}  // namespace
}  // namespace korvel::render
