#include <gtest/gtest.h>

#include <cmath>

#include "render/cursor_track.h"
#include "render/input_overlay.h"

namespace korvel::render {
namespace {

project::InputTrack trackOf(std::vector<project::PointerSample> samples) {
  project::InputTrack t;
  t.fps = 30;
  t.width = 640;
  t.height = 360;
  t.cursor_in_picture = false;
  t.cursors = {{"cursor_01.pam", 12, 16, 2, 1}, {"cursor_02.pam", 8, 16, 4, 8}};
  t.pointer = std::move(samples);
  return t;
}

// A still pointer is drawn exactly where it is, hot spot on the point; a jump
// is smoothed around its moment without lag: half-way at the jump itself.
TEST(CursorTrack, StillPointsStayExactAndAMoveIsSmoothedWithoutLag) {
  const auto track = trackOf({{0, 100, 100, 0}, {1.0, 300, 100, 0}});
  const auto frames = PlanCursorFrames(track, {{0, 2}}, 30, CursorLook{});
  ASSERT_EQ(frames.size(), 60u);
  EXPECT_TRUE(frames[0].visible);
  EXPECT_EQ(frames[0].x, 98);  // 100 minus the hot spot
  EXPECT_EQ(frames[0].y, 99);
  EXPECT_EQ(frames[25].x, 98);  // 5 frames before the jump: untouched
  EXPECT_EQ(frames[50].x, 298);
  // Around the jump the smoothed path rises through it, symmetric about it.
  EXPECT_GT(frames[29].x, 98);
  EXPECT_LT(frames[29].x, 198);
  EXPECT_GT(frames[30].x, 198);
  // Frame 30 is the jump's moment: frames 29 and 30 lie as far from the old
  // and the new place, so the path crosses half-way exactly at the jump.
  EXPECT_NEAR(frames[29].x - 98, 298 - frames[30].x, 1);
  EXPECT_EQ(frames[34].x, 298);  // settled within the window (0.1 s)
}

TEST(CursorTrack, HidesAfterIdleShowsBeforeAMoveAndFollowsThePicture) {
  auto track = trackOf({{0, 50, 50, 0}, {5.0, 60, 50, 1}});
  CursorLook look;
  look.hide_after_idle_sec = 3.0;
  const auto frames = PlanCursorFrames(track, {{0, 6}}, 10, look);
  ASSERT_EQ(frames.size(), 60u);
  EXPECT_TRUE(frames[29].visible);  // 2.9 s idle
  EXPECT_FALSE(frames[30].visible);  // 3 s idle: hidden
  EXPECT_FALSE(frames[46].visible);
  EXPECT_TRUE(frames[47].visible);  // the move at 5 s starts to show in the smoothing window
  EXPECT_EQ(frames[55].picture, 1);
  EXPECT_EQ(frames[55].x, 56);  // the second picture's hot spot is 4, 8
  EXPECT_EQ(frames[55].y, 42);
  look.hide_after_idle_sec = 0;
  EXPECT_TRUE(PlanCursorFrames(track, {{0, 6}}, 10, look)[40].visible);
}

// A step made of two ranges (a cut between them) draws the second range's
// path right after the first; nothing shows before the first sample or
// without a picture; a larger cursor moves its hot spot with it.
TEST(CursorTrack, SpansJoinLargerPicturesAndNothingWithoutAPath) {
  const auto track = trackOf({{1.0, 10, 10, 0}, {4.0, 200, 20, 0}});
  const auto frames = PlanCursorFrames(track, {{0.5, 1.5}, {4.5, 5.0}}, 10, CursorLook{});
  ASSERT_EQ(frames.size(), 15u);
  EXPECT_FALSE(frames[0].visible);  // 0.5 s: before the path
  EXPECT_TRUE(frames[5].visible);
  EXPECT_EQ(frames[5].x, 8);
  EXPECT_EQ(frames[10].x, 198);  // 4.5 s, right after the cut
  CursorLook big;
  big.scale = 2;
  EXPECT_EQ(PlanCursorFrames(track, {{4.5, 5.0}}, 10, big)[0].x, 196);
  big.scale = 9;  // kept within 1..3
  EXPECT_EQ(PlanCursorFrames(track, {{4.5, 5.0}}, 10, big)[0].x, 194);
  auto noPictures = track;
  noPictures.cursors.clear();
  EXPECT_FALSE(PlanCursorFrames(noPictures, {{4.5, 5.0}}, 10, CursorLook{})[0].visible);
  EXPECT_TRUE(PlanCursorFrames(trackOf({}), {{0, 1}}, 10, CursorLook{})[3].visible == false);
}

TEST(CursorTrack, CommandsMoveTheShownPictureAndParkTheOthers) {
  const std::vector<CursorFrame> frames = {
      {10, 20, 0, true}, {10, 20, 0, true}, {12, 20, 0, true}, {12, 20, 1, true}, {12, 20, 1, false}};
  EXPECT_EQ(CursorCommands(frames, 10, 2),
            "0.0000 overlay@cursor0 x 10, overlay@cursor0 y 20;\n"
            "0.1500 overlay@cursor0 x 12, overlay@cursor0 y 20;\n"
            "0.2500 overlay@cursor0 x -10000, overlay@cursor0 y -10000, overlay@cursor1 x 12, overlay@cursor1 y 20;\n"
            "0.3500 overlay@cursor1 x -10000, overlay@cursor1 y -10000;\n");
  EXPECT_EQ(CursorOverlayChain("v0", {"/p/cursor_01.pam"}, "/p/o'k/cursor.cmd", 1.5, "v1"),
            "movie='/p/cursor_01.pam',format=rgba,scale=iw*1.5:ih*1.5:flags=lanczos[cursorpic0];"
            "[v0]sendcmd=f='/p/o'\\\\\\''k/cursor.cmd'[cursorbase0];"
            "[cursorbase0][cursorpic0]overlay@cursor0=x=-10000:y=-10000[v1]");
}

// A step shown as two stretches of the recording (a cut between them): the
// clicks and keys inside them land on the picture's clock, the rest is left out.
TEST(InputOverlay, MarksFollowTheStepsStretches) {
  project::EventLog log;
  auto click = [](double t, int x, int y) {
    project::InputEvent e;
    e.t = t;
    e.type = "click";
    e.x = x;
    e.y = y;
    return e;
  };
  log.events = {click(1.0, 10, 20), click(2.5, 30, 40), click(4.2, 50, 60), click(9.0, 1, 1)};
  project::InputTrack track;
  track.keys = {{1.5, "Ctrl+C"}, {3.0, "Ctrl+V"}, {4.9, "Ctrl+S"}};
  const auto marks = stepInputMarks(log, track, {{0.5, 2.0}, {4.0, 5.0}});
  ASSERT_EQ(marks.clicks.size(), 2u);
  EXPECT_DOUBLE_EQ(marks.clicks[0].t, 0.5);
  EXPECT_EQ(marks.clicks[0].x, 10);
  EXPECT_NEAR(marks.clicks[1].t, 1.7, 1e-9);  // 1.5 s of the first stretch, then 0.2 s into the second
  EXPECT_EQ(marks.clicks[1].y, 60);
  ASSERT_EQ(marks.keys.size(), 2u);
  EXPECT_DOUBLE_EQ(marks.keys[0].t, 1.0);
  EXPECT_EQ(marks.keys[1].keys, "Ctrl+S");
  EXPECT_NEAR(marks.keys[1].t, 2.4, 1e-9);
}

TEST(InputOverlay, KeycapsLastUntilTheNextAndRipplesGrowAtTheClick) {
  const std::string keys =
      KeycapsASS({{1.0, "Ctrl+S"}, {1.5, "Ctrl+{P}"}, {3.5, "Alt+Tab"}, {3.5, "Alt+F4"}}, 1280, 720);
  EXPECT_NE(keys.find("PlayResX: 1280\nPlayResY: 720\n"), std::string::npos);
  EXPECT_NE(keys.find("Dialogue: 0,0:00:01.00,0:00:01.50,Keycap,,0,0,0,,Ctrl+S\n"), std::string::npos);
  // Braces stay text (no override block); a keycap replaced at its own moment is left out.
  EXPECT_NE(keys.find("Dialogue: 0,0:00:01.50,0:00:02.90,Keycap,,0,0,0,,Ctrl+\\{P\\}\n"), std::string::npos);
  EXPECT_EQ(keys.find("Alt+Tab"), std::string::npos);
  EXPECT_NE(keys.find("Dialogue: 0,0:00:03.50,0:00:04.90,Keycap,,0,0,0,,Alt+F4\n"), std::string::npos);
  const std::string ripples = RipplesASS({{2.0, 640, 360}}, 1920, 1080);
  EXPECT_NE(ripples.find("Dialogue: 0,0:00:02.00,0:00:02.45,Ripple,,0,0,0,,{\\an5\\pos(640,360)\\bord3\\fscx12\\fscy12"
                         "\\1a&HFF&\\3a&H20&\\t(0,450,0.6,\\fscx44\\fscy44\\3a&HFF&)\\p1}m 100 0 b"),
            std::string::npos)
      << ripples;
}

}  // namespace
}  // namespace korvel::render
