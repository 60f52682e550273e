// Clicks and the whole frame on a real X screen: every short press reaches
// the click log, and nothing docked on the screen is cut out of the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "base/files.h"
#include "media/probe.h"
#include "project/click_log.h"
#include "project/input_track.h"
#include "recorder/service.h"
#include "recorder/windows.h"
#include "support/media_check.h"
#include "support/test_support.h"
#include "test_window.h"
#include "x11_screen_test.h"

namespace korvel::recorder {
namespace {

using namespace std::chrono_literals;

class CaptureX11Test : public X11ScreenTest {
 protected:
  ServiceConfig onThisScreen() {
    ServiceConfig cfg;
    cfg.desktop = desktop.get();
    return cfg;
  }
  // A recording of the whole screen that logs clicks, started and seen writing.
  void startRecording(Service& service, const std::string& project) {
    Options o;
    o.fps = 15;
    o.track_clicks = true;
    ASSERT_FALSE(service.Start(ctx, project, o));
    ASSERT_TRUE(appears(base::JoinPath(project, "capture_seg_001.mp4")));
  }
  bool appears(const std::string& path) {
    for (int i = 0; i < 400 && !base::PathExists(path); ++i) std::this_thread::sleep_for(50ms);
    return base::PathExists(path);
  }
  // Pixels of a 24-bit RGB picture close to magenta, the test bar's colour
  // (compression blurs it a little).
  static int magentaPixels(const std::string& rgb) {
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
      auto r = static_cast<unsigned char>(rgb[i]), g = static_cast<unsigned char>(rgb[i + 1]),
           b = static_cast<unsigned char>(rgb[i + 2]);
      if (r > 180 && g < 90 && b > 180) ++n;
    }
    return n;
  }

  testing::TempDir dir;
  base::Context ctx = base::Context::Background();
};

struct Presses {
  std::mutex mu;
  std::vector<platform::MousePress> seen;
  std::function<void(const platform::MousePress&)> handler() {
    return [this](const platform::MousePress& p) {
      std::lock_guard lock(mu);
      seen.push_back(p);
    };
  }
  size_t count() {
    std::lock_guard lock(mu);
    return seen.size();
  }
};

TEST_F(CaptureX11Test, TheDesktopReportsEveryShortPressWithItsPosition) {
  Presses first;
  auto stop = desktop->RunMousePressLoop(first.handler());
  ASSERT_TRUE(stop) << "XInput 2 raw events are not offered";
  // xdotool presses and releases within a few milliseconds; the middle button
  // and the wheel are not clicks.
  run("xdotool", {"mousemove", "50", "60", "click", "1", "mousemove", "70", "80", "click", "3", "click", "2", "click",
                  "4", "mousemove", "90", "100", "click", "1"});
  ASSERT_TRUE(testing::Eventually([&] { return first.count() >= 3; }, 20s));
  stop();
  {
    std::lock_guard lock(first.mu);
    ASSERT_EQ(first.seen.size(), 3u);
    const struct {
      bool left;
      int x, y;
    } expected[] = {{true, 50, 60}, {false, 70, 80}, {true, 90, 100}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(first.seen[i].left, expected[i].left) << i;
      EXPECT_TRUE(first.seen[i].located) << i;
      EXPECT_EQ(first.seen[i].x, expected[i].x) << i;
      EXPECT_EQ(first.seen[i].y, expected[i].y) << i;
    }
  }
  // A stopped loop hears nothing more, while a new one hears the next press.
  Presses second;
  auto stopSecond = desktop->RunMousePressLoop(second.handler());
  run("xdotool", {"click", "1"});
  ASSERT_TRUE(testing::Eventually([&] { return second.count() >= 1; }, 20s));
  EXPECT_EQ(first.count(), 3u);
  stop();  // stopping twice is harmless
  // The second loop is left running: the desktop ends it when it goes.
}

TEST_F(CaptureX11Test, FiveQuickClicksDuringARecordingAreFiveEvents) {
  Service service(onThisScreen());
  startRecording(service, dir.path());
  const int points[5][2] = {{10, 20}, {120, 90}, {300, 200}, {639, 359}, {400, 30}};
  std::vector<double> before;
  for (const auto& p : points) {
    before.push_back(service.ElapsedSeconds());
    run("xdotool", {"mousemove", std::to_string(p[0]), std::to_string(p[1]), "click", "1"});
    // Presses closer than 0.15 s are one click by design; these are apart.
    std::this_thread::sleep_for(400ms);
  }
  auto r = service.StopAndFinalize(ctx);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->clicks_count, 5);
  auto log = project::LoadEventLog(r->events_json_path);
  ASSERT_TRUE(log.ok()) << log.error().text();
  ASSERT_EQ(log->events.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(log->events[i].x, points[i][0]) << i;
    EXPECT_EQ(log->events[i].y, points[i][1]) << i;
    EXPECT_EQ(log->events[i].button, "left") << i;
    EXPECT_GE(log->events[i].t, before[i] - 0.02) << i;
    if (i > 0) {
      EXPECT_GT(log->events[i].t, log->events[i - 1].t) << i;
    }
  }
  // Beside the clicks, the pointer's path passes through every click, with a
  // picture of the pointer to draw; the capture drew the pointer itself.
  auto track = project::LoadInputTrack(base::JoinPath(dir.path(), "input_track.json"));
  ASSERT_TRUE(track.ok()) << track.error().text();
  EXPECT_TRUE(track->cursor_in_picture);
  ASSERT_FALSE(track->cursors.empty());
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(dir.path(), track->cursors[0].file)));
  for (size_t i = 0; i < 5; ++i) {
    const bool passed = std::any_of(track->pointer.begin(), track->pointer.end(), [&](const project::PointerSample& s) {
      return s.x == points[i][0] && s.y == points[i][1];
    });
    EXPECT_TRUE(passed) << "the path misses the click at " << points[i][0] << "," << points[i][1];
  }
}

// The recorded frame is the whole screen: a window that docks at the top edge
// in a strip it reserves (a panel, or a studio window kept out of capture,
// which X11 cannot hide) is recorded as it shows, never cut out with its strip.
TEST_F(CaptureX11Test, AFullScreenRecordingKeepsTheWholeScreenWhateverDocksOnIt) {
  testwin::TestWindow bar(xvfb->display(), kStudioWindowTitle, 40, 0, 300, 60);
  ASSERT_TRUE(bar.ok());
  bar.reserveStrips({0, 0, 60, 0, 0, 0, 0, 0, 40, 339, 0, 0});
  bar.map();
  bar.paint(0xFF00FF);
  SetStudioCaptureExcluded(*desktop, true);

  Service service(onThisScreen());
  testing::TempDir project;
  startRecording(service, project.path());
  std::this_thread::sleep_for(1200ms);
  run("xdotool", {"mousemove", "200", "100", "click", "1"});
  auto r = service.StopAndFinalize(ctx);
  ASSERT_TRUE(r.ok()) << r.error().text();

  auto size = media::ProbeVideoDimensions(ctx, r->raw_video_path);
  EXPECT_EQ(size.width, 640);
  EXPECT_EQ(size.height, 360);
  const std::string pixels = testing::check::RgbFrame(r->raw_video_path, 0.8);
  EXPECT_EQ(pixels.size(), 640u * 360u * 3u);
  EXPECT_GT(magentaPixels(pixels), 300 * 60 / 2) << "the docked window's part of the screen is missing";
  auto log = project::LoadEventLog(r->events_json_path);
  ASSERT_TRUE(log.ok());
  EXPECT_EQ(log->screen_width, 640);
  EXPECT_EQ(log->screen_height, 360);
  ASSERT_EQ(log->events.size(), 1u);
  EXPECT_EQ(log->events[0].x, 200);
  EXPECT_EQ(log->events[0].y, 100);
  SetStudioCaptureExcluded(*desktop, false);
}

}  // namespace
}  // namespace korvel::recorder
