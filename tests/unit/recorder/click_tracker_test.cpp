#include <gtest/gtest.h>

#include "base/json.h"
#include "recorder/click_tracker.h"
#include "support/scripted_desktop.h"

namespace korvel::recorder {
namespace {

using korvel::testing::FakeClock;
using korvel::testing::ScriptedDesktop;

// A tracker driven tick by tick on a hand-moved clock.
class ClickTrackerTest : public ::testing::Test {
 protected:
  std::unique_ptr<ClickTracker> make(WindowBounds b = {}, bool useWindow = false) {
    ClickTracker::Config cfg;
    cfg.now = clock.func();
    cfg.poll = false;
    auto t = NewClickTracker(desktop, b, useWindow, cfg);
    t->Start();
    return t;
  }
  // A press of `ms` after moving the clock, then the release on the next tick.
  void click(ClickTracker& t, int afterMs, int x, int y, bool left = true, bool right = false) {
    clock.advance(afterMs);
    desktop.press(left, right, x, y);
    t.tick();
    desktop.press(false, false, x, y);
    t.tick();
  }
  ScriptedDesktop desktop;
  FakeClock clock;
};

TEST_F(ClickTrackerTest, PressesCloserThanFifteenHundredthsAreOneClick) {
  auto t = make();
  click(*t, 1000, 10, 10);
  click(*t, 100, 12, 12);  // 0.1 s later: dropped
  click(*t, 100, 14, 14);  // 0.2 s after the first: logged
  click(*t, 150, 16, 16, false, true);  // exactly 0.15 s later, right button: logged
  project::EventLog log = t->Stop();
  ASSERT_EQ(log.events.size(), 3u);
  EXPECT_DOUBLE_EQ(log.events[0].t, 1.0);
  EXPECT_DOUBLE_EQ(log.events[1].t, 1.2);
  EXPECT_EQ(log.events[1].x, 14);
  EXPECT_DOUBLE_EQ(log.events[2].t, 1.35);
  EXPECT_EQ(log.events[2].button, "right");
  EXPECT_EQ(log.fps, 30);
}

TEST_F(ClickTrackerTest, OneClickPerTickLeftFirstAndHeldButtonsOnce) {
  auto t = make();
  clock.advance(500);
  desktop.press(true, true, 5, 5);  // both at one tick
  t->tick();
  clock.advance(1000);
  t->tick();  // still held: no new edge
  desktop.press(false, true, 5, 5);
  clock.advance(1000);
  t->tick();  // right still held from before: no edge either
  project::EventLog log = t->Stop();
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].button, "left");
  EXPECT_DOUBLE_EQ(log.events[0].t, 0.5);
}

TEST_F(ClickTrackerTest, ButtonHeldAtStartIsLoggedAtTheFirstTick) {
  desktop.press(true, false, 3, 4);
  auto t = make();
  t->tick();
  EXPECT_EQ(t->Stop().events.size(), 1u);
}

TEST_F(ClickTrackerTest, WindowOffsetAndBounds) {
  auto t = make(WindowBounds{100, 50, 800, 600}, true);
  const struct {
    int x, y;
    bool logged;
    int rx, ry;
  } cases[] = {{99, 60, false, 0, 0},   {100, 50, true, 0, 0},   {900, 650, true, 800, 600},
               {901, 300, false, 0, 0}, {300, 651, false, 0, 0}, {500, 300, true, 400, 250}};
  size_t expected = 0;
  for (const auto& c : cases) {
    click(*t, 1000, c.x, c.y);
    if (c.logged) ++expected;
  }
  project::EventLog log = t->Stop();
  EXPECT_EQ(log.screen_width, 800);
  EXPECT_EQ(log.screen_height, 600);
  ASSERT_EQ(log.events.size(), expected);
  size_t i = 0;
  for (const auto& c : cases) {
    if (!c.logged) continue;
    EXPECT_EQ(log.events[i].x, c.rx);
    EXPECT_EQ(log.events[i].y, c.ry);
    ++i;
  }
  // The click on the left edge is written without "x".
  EXPECT_EQ(base::DumpJsonCompact(log.events[0].toJson()), R"({"t":2,"type":"click","button":"left"})");
  EXPECT_EQ(base::DumpJsonCompact(log.events[1].toJson()), R"({"t":3,"type":"click","x":800,"y":600,"button":"left"})");
}

TEST_F(ClickTrackerTest, PausedClicksAreDroppedAndTheClockContinues) {
  auto t = make();
  click(*t, 2000, 1, 1);  // t = 2.0
  clock.advance(500);
  t->Pause();  // paused at 2.5
  click(*t, 3000, 2, 2);  // while paused: dropped
  clock.advance(4000);
  t->Resume();
  click(*t, 250, 3, 3);  // 2.5 + 0.25
  project::EventLog log = t->Stop();
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_DOUBLE_EQ(log.events[1].t, 2.75);
}

TEST_F(ClickTrackerTest, SizeDefaultsUnreadableCursorAndStopWhenIdle) {
  desktop.screen = {0, 0};
  auto t = make(WindowBounds{10, 10, 0, 300}, true);  // a window without width: the screen
  desktop.cursorFails(true);
  click(*t, 1000, 5, 5);
  project::EventLog log = t->Stop();
  EXPECT_EQ(log.screen_width, 1920);
  EXPECT_EQ(log.screen_height, 1080);
  EXPECT_TRUE(log.events.empty());
  project::EventLog again = t->Stop();  // not running: empty list, same size
  EXPECT_EQ(again.screen_width, 1920);
  EXPECT_TRUE(again.events.empty());
}

TEST_F(ClickTrackerTest, PollingTaskLogsAPressAndStopJoinsIt) {
  ClickTracker::Config cfg;
  cfg.interval = std::chrono::milliseconds(5);
  auto t = NewClickTracker(desktop, {}, false, cfg);
  t->Start();
  desktop.press(true, false, 640, 360);
  // The next read of the buttons sees the press, and the read after it comes
  // only once that tick has logged it, however late a busy machine runs it.
  const int seen = desktop.buttonReads.load() + 2;
  for (int i = 0; i < 2000 && desktop.buttonReads.load() < seen; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(desktop.buttonReads.load(), seen) << "the polling task never ran";
  project::EventLog log = t->Stop();
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].x, 640);
  EXPECT_EQ(log.events[0].button, "left");
}

// Where the desktop reports presses, each one counts with its own position,
// however short: nothing is read by polling, and the same rules apply.
TEST_F(ClickTrackerTest, PressesReportedByTheDesktopAreLoggedWithTheirPositions) {
  desktop.reportsPresses = true;
  ClickTracker::Config cfg;
  cfg.now = clock.func();
  auto t = NewClickTracker(desktop, WindowBounds{100, 50, 800, 600}, true, cfg);
  t->Start();
  clock.advance(1000);
  ASSERT_TRUE(desktop.pressAt(true, 110, 60));
  clock.advance(100);
  desktop.pressAt(true, 120, 70);  // 0.1 s later: the same click
  clock.advance(150);
  desktop.pressAt(false, 900, 650);  // right button, on the bottom-right edge
  clock.advance(200);
  desktop.pressAt(true, 99, 60);  // outside the window
  clock.advance(200);
  desktop.pressAt(true, 300, 300, /*located=*/false);  // no position: dropped
  clock.advance(200);
  t->Pause();
  desktop.pressAt(true, 300, 300);  // paused
  clock.advance(5000);
  t->Resume();
  clock.advance(300);
  desktop.pressAt(true, 500, 300);
  project::EventLog log = t->Stop();
  EXPECT_FALSE(desktop.pressAt(true, 500, 300)) << "the press loop outlived the tracker";
  EXPECT_EQ(desktop.pressLoopStops.load(), 1);
  EXPECT_EQ(desktop.buttonReads.load(), 0) << "polled although the desktop reports presses";
  ASSERT_EQ(log.events.size(), 3u);
  EXPECT_DOUBLE_EQ(log.events[0].t, 1.0);
  EXPECT_EQ(log.events[0].x, 10);
  EXPECT_EQ(log.events[0].y, 10);
  EXPECT_EQ(log.events[1].button, "right");
  EXPECT_DOUBLE_EQ(log.events[1].t, 1.25);
  EXPECT_EQ(log.events[1].x, 800);
  EXPECT_EQ(log.events[1].y, 600);
  EXPECT_DOUBLE_EQ(log.events[2].t, 2.15);  // 1.85 at the pause, then 0.3 s
  EXPECT_EQ(log.events[2].x, 400);
}

}  // namespace
}  // namespace korvel::recorder
