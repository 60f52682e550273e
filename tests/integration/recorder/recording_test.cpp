#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "media/probe.h"
#include "platform/desktop_x11.h"
#include "project/click_log.h"
#include "recorder/devices.h"
#include "recorder/hotkeys.h"
#include "recorder/service.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"
#include "test_window.h"
#include "x11_screen_test.h"

namespace korvel::recorder {
namespace {

using namespace std::chrono_literals;

void sleepFor(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

// Waits (generously) for a file the capture is writing to appear.
bool appears(const std::string& path) {
  for (int i = 0; i < 400 && !base::PathExists(path); ++i) sleepFor(50ms);
  return base::PathExists(path);
}

using Steady = std::chrono::steady_clock;
double secondsSince(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

class RecordingTest : public X11ScreenTest {
 protected:
  void SetUp() override {
    X11ScreenTest::SetUp();
    if (HasFatalFailure()) return;
    ServiceConfig cfg;
    cfg.desktop = desktop.get();
    service = std::make_unique<Service>(cfg);
    project = dir.path();
  }
  void TearDown() override {
    service.reset();
    desktop.reset();
  }
  // A press held long enough for the 33 ms poll to see it, even when a busy
  // machine runs the poll late. Answers the recording clock just before and
  // just after.
  std::pair<double, double> click(int x, int y) {
    double before = service->ElapsedSeconds();
    auto r = xvfb->Run("xdotool", {"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "sleep", "0.5",
                                   "mouseup", "1"});
    EXPECT_TRUE(r.ok()) << r.error().text() << r.value();
    return {before, service->ElapsedSeconds()};
  }
  std::string file(const char* name) const { return base::JoinPath(project, name); }

  testing::TempDir dir;
  std::string project;
  std::unique_ptr<Service> service;
  base::Context ctx = base::Context::Background();
};

TEST_F(RecordingTest, TwoPausesAndAStopGiveOneCaptureWithTheClicksAndTheProxy) {
  Options o;
  o.fps = 15;
  o.track_clicks = true;
  // What each segment must hold: the time it was seen recording (from its
  // file being there to its pause), and at most what the clock counted plus
  // the frames grabbed while each quit reached FFmpeg (the pause's own time).
  double seenRecording = 0, quitting = 0;
  auto pause = [&] {
    const auto asked = Steady::now();
    EXPECT_FALSE(service->Pause());
    quitting += secondsSince(asked);
  };

  ASSERT_FALSE(service->Start(ctx, project, o));
  ASSERT_TRUE(appears(file("capture_seg_001.mp4")));
  auto shown = Steady::now();
  sleepFor(700ms);
  auto first = click(100, 80);
  seenRecording += secondsSince(shown);
  pause();
  sleepFor(400ms);  // not counted

  ASSERT_FALSE(service->Resume(ctx));
  ASSERT_TRUE(appears(file("capture_seg_002.mp4")));
  shown = Steady::now();
  sleepFor(600ms);
  auto second = click(639, 359);  // the far corner of the screen

  // The second pause comes from F9, as the page would turn it into a pause.
  std::mutex mu;
  std::condition_variable cv;
  bool pressed = false;
  auto stopHotkeys = StartHotkeys(
      *desktop,
      [&] {
        std::lock_guard lock(mu);
        if (pressed) return;  // a repeated F9 finds it paused already
        seenRecording += secondsSince(shown);
        pause();
        pressed = true;
        cv.notify_all();
      },
      nullptr);
  {
    std::unique_lock lock(mu);
    for (int i = 0; i < 25 && !pressed; ++i) {
      lock.unlock();
      ASSERT_TRUE(xvfb->Run("xdotool", {"key", "F9"}).ok());
      lock.lock();
      cv.wait_for(lock, 400ms, [&] { return pressed; });
    }
    ASSERT_TRUE(pressed) << "F9 did not reach the pause callback";
  }
  stopHotkeys();
  EXPECT_TRUE(service->IsPaused());
  const double atPause = service->ElapsedSeconds();

  ASSERT_FALSE(service->Resume(ctx));
  ASSERT_TRUE(appears(file("capture_seg_003.mp4")));
  shown = Steady::now();
  sleepFor(800ms);
  seenRecording += secondsSince(shown);
  auto r = service->StopAndFinalize(ctx);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_FALSE(service->IsRecording());

  EXPECT_GT(r->duration_sec, atPause);
  // The clock counts each segment from FFmpeg's start, the video from its
  // first frame, which a busy machine delays: compared with what was seen.
  const double probed = media::ProbeVideoDuration(ctx, r->raw_video_path);
  EXPECT_GE(probed, seenRecording - 0.25) << "raw_capture.mp4 lacks recorded time";
  EXPECT_LE(probed, r->duration_sec + quitting + 0.5) << "raw_capture.mp4 against the recording clock";
  for (const char* gone : {"capture_seg_001.mp4", "capture_seg_002.mp4", "capture_seg_003.mp4", "capture_concat.txt"}) {
    EXPECT_FALSE(base::PathExists(file(gone))) << gone;
  }
  EXPECT_GT(r->raw_size_mb, 0);
  EXPECT_GT(r->proxy_size_mb, 0);
  EXPECT_EQ(media::ProbeVideoDimensions(ctx, r->proxy_video_path).height, 480);

  auto log = project::LoadEventLog(r->events_json_path);
  ASSERT_TRUE(log.ok()) << log.error().text();
  EXPECT_EQ(log->screen_width, 640);
  EXPECT_EQ(log->screen_height, 360);
  EXPECT_EQ(log->fps, 15);
  ASSERT_EQ(log->events.size(), 2u);
  EXPECT_EQ(r->clicks_count, 2);
  EXPECT_EQ(log->events[0].x, 100);
  EXPECT_EQ(log->events[0].y, 80);
  EXPECT_EQ(log->events[1].x, 639);
  EXPECT_EQ(log->events[1].y, 359);
  EXPECT_EQ(log->events[1].button, "left");
  // Each click lies on the recording clock between the moments around it.
  // The tracker resumes a moment after the recording clock does, and a busy
  // machine stretches that moment at every resume.
  EXPECT_GE(log->events[0].t, first.first - 0.02);
  EXPECT_LE(log->events[0].t, first.second + 0.1);
  EXPECT_GE(log->events[1].t, second.first - 0.15);
  EXPECT_LE(log->events[1].t, second.second + 0.1);
}

TEST_F(RecordingTest, AWindowIsRecordedAloneAndAnUnknownTitleRecordsTheScreen) {
  testwin::TestWindow target(xvfb->display(), "Target", 100, 50, 320, 180);
  ASSERT_TRUE(target.ok());
  target.map();

  Options o;
  o.fps = 15;
  o.window_title = "Target";
  o.track_clicks = true;
  ASSERT_FALSE(service->Start(ctx, project, o));
  ASSERT_TRUE(appears(file("capture_seg_001.mp4")));
  sleepFor(900ms);
  click(110, 60);  // 10, 10 inside the window
  click(20, 20);  // outside it: not logged
  auto r = service->StopAndFinalize(ctx);
  ASSERT_TRUE(r.ok()) << r.error().text();
  auto size = media::ProbeVideoDimensions(ctx, r->raw_video_path);
  EXPECT_EQ(size.width, 320);
  EXPECT_EQ(size.height, 180);
  auto log = project::LoadEventLog(r->events_json_path);
  EXPECT_EQ(log->screen_width, 320);
  ASSERT_EQ(log->events.size(), 1u);
  EXPECT_EQ(log->events[0].x, 10);
  EXPECT_EQ(log->events[0].y, 10);

  testing::TempDir other;
  o.window_title = "No window has this title";
  o.track_clicks = false;
  ASSERT_FALSE(service->Start(ctx, other.path(), o));
  ASSERT_TRUE(appears(other.file("capture_seg_001.mp4")));
  sleepFor(900ms);
  auto whole = service->StopAndFinalize(ctx);
  ASSERT_TRUE(whole.ok()) << whole.error().text();
  auto full = media::ProbeVideoDimensions(ctx, whole->raw_video_path);
  EXPECT_EQ(full.width, 640);
  EXPECT_EQ(full.height, 360);
  auto empty = project::LoadEventLog(whole->events_json_path);
  EXPECT_EQ(empty->screen_width, 640);
  EXPECT_TRUE(empty->events.empty());
}

// PulseAudio for the test: the one CI runs, or one started here.
bool pulseAvailable() {
  auto ctx = base::Context::Background();
  if (base::RunCombined(ctx, "pactl", {"info"}).ok()) return true;
  (void)base::RunCombined(ctx, "pulseaudio", {"-D", "--exit-idle-time=-1"});
  for (int i = 0; i < 40; ++i) {
    if (base::RunCombined(ctx, "pactl", {"info"}).ok()) return true;
    sleepFor(100ms);
  }
  return false;
}

TEST_F(RecordingTest, SystemSoundIsRecordedFromTheMonitorAndJoinedAcrossAPause) {
  if (!pulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  std::string monitor;
  for (const auto& s : ListPulseSources(ctx)) {
    if (base::EndsWith(s.name, ".monitor")) monitor = s.description;
  }
  ASSERT_FALSE(monitor.empty()) << "no monitor source";
  auto devices = ListMediaDevices(ctx);
  EXPECT_NE(std::find(devices.system_audios.begin(), devices.system_audios.end(), monitor),
            devices.system_audios.end());

  Options o;
  o.fps = 15;
  o.record_system_audio = true;
  o.system_audio_device = monitor;  // shown by its description, mapped back to the source
  ASSERT_FALSE(service->Start(ctx, project, o));
  ASSERT_TRUE(appears(file("sys_seg_001.m4a")));
  // Each segment is paused or stopped once a second of sound is on disk.
  auto holdsSound = [&](const char* segment) {
    return testing::Eventually([&] { return media::ProbeVideoDuration(ctx, file(segment)) >= 1.0; });
  };
  ASSERT_TRUE(holdsSound("sys_seg_001.m4a"));
  ASSERT_FALSE(service->Pause());
  // The null sink's monitor delivers sound in large blocks (up to 2 s late), so
  // each segment holds less sound than the clock; the join must hold both.
  const double first = media::ProbeVideoDuration(ctx, file("sys_seg_001.m4a"));
  ASSERT_GT(first, 0.3);
  ASSERT_FALSE(service->Resume(ctx));
  ASSERT_TRUE(appears(file("sys_seg_002.m4a")));
  ASSERT_TRUE(holdsSound("sys_seg_002.m4a"));
  auto r = service->StopAndFinalize(ctx);
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->system_track_path, file("track_system.m4a"));
  EXPECT_TRUE(media::hasAudioStream(ctx, "ffmpeg", r->system_track_path));
  const double joined = media::ProbeVideoDuration(ctx, r->system_track_path);
  EXPECT_GT(joined, first + 0.3);
  EXPECT_LT(joined, r->duration_sec + 0.3);
  EXPECT_FALSE(base::PathExists(file("sys_seg_001.m4a")));
  EXPECT_FALSE(base::PathExists(file("sys_seg_002.m4a")));
  EXPECT_FALSE(base::PathExists(file("sys_concat.txt")));
}

}  // namespace
}  // namespace korvel::recorder
