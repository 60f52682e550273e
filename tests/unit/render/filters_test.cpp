/*
 * Compares the FFmpeg filter text for auto zoom, webcam bubble and watermark with exact strings,
 * along with the helpers that bring their settings into range. The zoom's centre comes from a
 * step's highlight box or, without a usable one, from the clicks around the step. Out-of-range
 * settings are not all treated alike: some are clamped to a limit, others fall back to a default.
 */
#include <gtest/gtest.h>

#include "render/overlay.h"
#include "render/zoom.h"

namespace korvel::render {
namespace {

TEST(BuildAutoZoomFilter, ExactZoompanText) {
  AutoZoomConfig c{true, 1.4, 0.5, ""};
  // At 30 fps the 0.5 s ramp is 15 frames and 5.15 s is 154.5, so the zoom rises until frame 15,
  // holds 1.4 and falls from 139.5. The x and y terms centre the window on the focus, then clamp
  // it so it stays inside the picture.
  EXPECT_EQ(BuildAutoZoomFilter(1920, 1080, c, 5.15, 0.3, 0.7),
            "zoompan=z='if(lt(in,15.0),1+0.4000*(in/15.0),if(gt(in,139.5),1+0.4000*max(0,(154.5-in)/15.0),1.4000))'"
            ":x='max(0,min(iw-iw/zoom,0.3000*iw-(iw/zoom)/2))':y='max(0,min(ih-ih/zoom,0.7000*ih-(ih/zoom)/2))'"
            ":d=1:s=1920x1080:fps=30");
}

TEST(BuildAutoZoomFilter, ZoomAndRampAreBroughtIntoRange) {
  // A ramp is cut to a third of the step but kept at 0.15 s or more. In the first case the 0.15 s
  // wins over a third of 0.25 s. That step has 7.5 frames, yet N is 10.0, which keeps the start of
  // the fall, 5.5, after the end of the rise, 4.5.
  const struct {
    double duration, zoom, ramp;
    const char* z;
  } cases[] = {
      // zoom 1.35, ramp 0.15 s: R 4.5, N 10.0, E 5.5
      {0.25, 0, 0, "if(lt(in,4.5),1+0.3500*(in/4.5),if(gt(in,5.5),1+0.3500*max(0,(10.0-in)/4.5),1.3500))"},
      // zoom 2.2, ramp a third of a second: R 10.0, N 30.0, E 20.0
      {1.0, 3, 0.5, "if(lt(in,10.0),1+1.2000*(in/10.0),if(gt(in,20.0),1+1.2000*max(0,(30.0-in)/10.0),2.2000))"},
  };
  for (const auto& c : cases) {
    std::string f = BuildAutoZoomFilter(640, 360, AutoZoomConfig{true, c.zoom, c.ramp, ""}, c.duration, 0.5, 0.5);
    EXPECT_EQ(f.substr(0, f.find("':x=")), std::string("zoompan=z='") + c.z) << c.duration;
    EXPECT_NE(f.find(":s=640x360:fps=30"), std::string::npos);
  }
}

project::InputEvent ev(double t, const char* type, int x, int y) {
  project::InputEvent e;
  e.t = t;
  e.type = type;
  e.x = x;
  e.y = y;
  return e;
}

TEST(ResolveSegmentFocus, HighlightBoxCentreIsClamped) {
  SegmentInput s;
  s.start_sec = 10;
  s.end_sec = 12;
  // The centre is 0.6 + 0.5 / 2 = 0.85 across and 0.8 + 0.4 / 2 = 1.0 down; the latter is clamped
  // to 0.95. No events are needed when the box is usable.
  s.highlight_box = HighlightBox{0.6, 0.8, 0.5, 0.4};
  Focus f = ResolveSegmentFocus(s, {});
  EXPECT_TRUE(f.found);
  EXPECT_DOUBLE_EQ(f.x, 0.85);
  EXPECT_DOUBLE_EQ(f.y, 0.95);
}

TEST(ResolveSegmentFocus, ClicksAroundTheStepDecide) {
  SegmentInput s;
  s.start_sec = 10;
  s.end_sec = 12;
  s.highlight_box = HighlightBox{0.1, 0.1, 0, 0.5};  // no width: ignored
  project::EventLog log;
  log.screen_width = 1000;
  log.screen_height = 500;
  // The window opens a little before the step, so 9.8 counts and 9.7 does not, but 12.2 after the
  // end is out. The type must be exactly "click". Two clicks remain and their positions are
  // averaged.
  log.events = {ev(9.8, "click", 200, 100),     ev(11, "click", 400, 300), ev(12.2, "click", 900, 450),
                ev(11, "rightclick", 900, 450), ev(11, "Click", 900, 450), ev(9.7, "click", 900, 450)};
  Focus f = ResolveSegmentFocus(s, log);
  EXPECT_TRUE(f.found);
  EXPECT_DOUBLE_EQ(f.x, 0.3);  // (0.2 + 0.4) / 2
  EXPECT_DOUBLE_EQ(f.y, 0.4);  // (0.2 + 0.6) / 2

  log.events = {ev(12.2, "click", 500, 250), ev(11, "rightclick", 500, 250)};
  EXPECT_FALSE(ResolveSegmentFocus(s, log).found);

  // Unknown screen size: 1920 x 1080; a click in the corner is clamped.
  log.screen_width = 0;
  log.screen_height = 0;
  log.events = {ev(11, "click", 0, 1080)};
  f = ResolveSegmentFocus(s, log);
  EXPECT_TRUE(f.found);
  EXPECT_DOUBLE_EQ(f.x, 0.05);
  EXPECT_DOUBLE_EQ(f.y, 0.95);
  // 192 / 1920 and 216 / 1080 give values that no clamp touches, which proves the assumed screen
  // size.
  log.events = {ev(11, "click", 192, 216)};
  f = ResolveSegmentFocus(s, log);
  EXPECT_DOUBLE_EQ(f.x, 0.1);
  EXPECT_DOUBLE_EQ(f.y, 0.2);
}

TEST(CornerOverlayCoords, PositionsAreComparedExactly) {
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(cornerOverlayCoords("top-left", 28), P("28", "28"));
  EXPECT_EQ(cornerOverlayCoords("top-right", 24), P("W-w-24", "24"));
  EXPECT_EQ(cornerOverlayCoords("bottom-left", 28), P("28", "H-h-28"));
  EXPECT_EQ(cornerOverlayCoords("bottom-right", 28), P("W-w-28", "H-h-28"));
  // An empty, unknown or differently cased position falls back to the bottom-right corner. W and H
  // are the frame's size in FFmpeg's overlay, w and h the picture's.
  EXPECT_EQ(cornerOverlayCoords("", 28), P("W-w-28", "H-h-28"));
  EXPECT_EQ(cornerOverlayCoords("Top-Left", 28), P("W-w-28", "H-h-28"));
}

TEST(BuildWebcamOverlayFilter, RoundBubbleHeldWithTheFreeze) {
  WebcamConfig c;
  c.size = 100;  // → 200, r 100, (r-2)² = 9604
  c.position = "top-left";
  // tpad repeats the last webcam frame for the 1.15 s freeze, so the bubble does not vanish before
  // the step ends. The second case has no freeze and so no tpad. The alpha test keeps pixels
  // within r - 2 of the centre.
  EXPECT_EQ(BuildWebcamOverlayFilter(2, "v_base", "v_out", 1.15, c),
            "[2:v]tpad=stop_mode=clone:stop_duration=1.150,fps=30,crop='min(iw,ih)':'min(iw,ih)',scale=200:200,"
            "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':"
            "a='if(lte((X-100)*(X-100)+(Y-100)*(Y-100),9604),255,0)'[cam_circ];"
            "[v_base][cam_circ]overlay=28:28:eof_action=pass[v_out]");
  // An odd 301 becomes 300, so r is 150 and the limit 148² = 21904.
  c.size = 301;
  c.position = "anywhere";
  EXPECT_EQ(BuildWebcamOverlayFilter(1, "a", "b", 0, c),
            "[1:v]fps=30,crop='min(iw,ih)':'min(iw,ih)',scale=300:300,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':"
            "b='b(X,Y)':a='if(lte((X-150)*(X-150)+(Y-150)*(Y-150),21904),255,0)'[cam_circ];"
            "[a][cam_circ]overlay=W-w-28:H-h-28:eof_action=pass[b]");
  // Too large is capped at 360, but anything under 120 takes the default 200 instead of the
  // minimum.
  EXPECT_EQ(WebcamBubbleSize(500), 360);
  EXPECT_EQ(WebcamBubbleSize(120), 120);
  EXPECT_EQ(WebcamBubbleSize(119), 200);
}

TEST(BuildWatermarkOverlayFilter, WidthOpacityAndCorner) {
  BrandKitOptions k;
  k.watermark_scale = 0.1;
  k.watermark_opacity = 0;  // → 0.78
  EXPECT_EQ(BuildWatermarkOverlayFilter(1, "0:v", "v_wm", 1280, k),
            "[1:v]scale=128:-1,format=rgba,colorchannelmixer=aa=0.78[wm_logo];"
            "[0:v][wm_logo]overlay=W-w-24:H-h-24[v_wm]");
  // Scales of 0.02 and 0.5 are out of range and act as 0.1. Widths go down to an even number
  // (204.9 to 204, 125 to 124) and do not fall below 48: 320 * 0.1 would be 32.
  const struct {
    int frame;
    double scale;
    int width;
  } widths[] = {{1280, 0.1, 128},  {1280, 0.02, 128}, {1280, 0.5, 128},  {320, 0.1, 48},
                {1920, 0.35, 672}, {1366, 0.15, 204}, {1000, 0.125, 124}};
  for (const auto& w : widths) EXPECT_EQ(WatermarkWidth(w.frame, w.scale), w.width) << w.frame << " " << w.scale;
  k.watermark_opacity = 0.5;
  k.watermark_position = "top-right";
  EXPECT_EQ(BuildWatermarkOverlayFilter(3, "x", "y", 640, k),
            "[3:v]scale=64:-1,format=rgba,colorchannelmixer=aa=0.50[wm_logo];[x][wm_logo]overlay=W-w-24:24[y]");
  // Opacity above 1 falls back to 0.78, as 0 does, while exactly 1 is kept.
  EXPECT_DOUBLE_EQ(WatermarkOpacity(1.01), 0.78);
  EXPECT_DOUBLE_EQ(WatermarkOpacity(1), 1);
}

}  // namespace
}  // namespace korvel::render
