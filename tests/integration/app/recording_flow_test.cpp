// A manual recording from the application on a private X screen: F9 and F10
// reach the page as events, the page's pause and resume make two segments,
// and the stopped recording is a listed project with its video and proxy.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/workspace.h"
#include "base/files.h"
#include "flows_fixture.h"
#include "media/probe.h"
#include "platform/desktop_x11.h"
#include "project/files.h"
#include "support/xvfb_server.h"

namespace korvel::app {
namespace {

using namespace std::chrono_literals;

using testing::Eventually;

class RecordingFlowTest : public ScreenHomeFixture {
 protected:
  void SetUp() override {
    ScreenHomeFixture::SetUp();
    if (HasFatalFailure()) return;
    app = AppBuilder().recordingOn(desktop.get()).shell(&shell).start();
    // The page: F9 pauses or resumes, whichever applies.
    shell.setOnEvent([this](const std::string& name, const base::Json&) {
      if (name != kEventHotkeyPause) return;
      if (app->services.recorder->IsPaused()) {
        base::Error err = app->recording->ResumeRecording();
        EXPECT_FALSE(err) << err.text();
        return;
      }
      const auto asked = std::chrono::steady_clock::now();
      base::Error err = app->recording->PauseRecording();
      EXPECT_FALSE(err) << err.text();
      pausingUs +=
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - asked).count();
    });
  }
  void TearDown() override {
    shell.setOnEvent(nullptr);
    if (app) app->shutdown(base::Context::Background());
    app.reset();
    desktop.reset();
    ScreenHomeFixture::TearDown();
  }

  // Presses `key` until `event` has been emitted `n` times in all (the key
  // grab starts a moment after the recording).
  void pressUntil(const char* key, const char* event, size_t n) {
    for (int i = 0; i < 20 && shell.count(event) < n; ++i) {
      auto r = xvfb->Run("xdotool", {"key", key});
      ASSERT_TRUE(r.ok()) << r.error().text();
      Eventually([&] { return shell.count(event) >= n; }, 1500ms);
    }
    ASSERT_EQ(shell.count(event), n) << key << " did not reach the page as " << event;
  }

  FakeShell shell;
  std::unique_ptr<testing::TestApp> app;
  // Time spent in the page's pauses: FFmpeg grabs frames until its quit arrives.
  std::atomic<long long> pausingUs{0};
};

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

TEST_F(RecordingFlowTest, HotkeysPauseResumeAndStopIntoAListedProject) {
  recorder::Options opts;
  opts.fps = 15;
  auto dir = app->recording->StartRecording(opts);
  ASSERT_TRUE(dir.ok()) << dir.error().text();
  EXPECT_EQ(base::DirName(dir.value()), projects);
  EXPECT_TRUE(app->GetStatus().is_recording);
  ASSERT_TRUE(Eventually([&] { return base::PathExists(base::JoinPath(*dir, "capture_seg_001.mp4")); }));
  // Each segment was seen recording from its file being there until its
  // pause or stop was asked for.
  auto shown = std::chrono::steady_clock::now();
  double seenRecording = 0;
  std::this_thread::sleep_for(700ms);

  // A second start is refused and leaves the running recording and its keys alone.
  auto second = app->recording->StartRecording(opts);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().text(), recorder::kErrAlreadyRecording);
  EXPECT_TRUE(app->GetStatus().is_recording);

  seenRecording += secondsSince(shown);
  pressUntil("F9", kEventHotkeyPause, 1);
  ASSERT_TRUE(Eventually([&] { return app->services.recorder->IsPaused(); })) << "the page's pause";
  std::this_thread::sleep_for(300ms);
  pressUntil("F9", kEventHotkeyPause, 2);
  ASSERT_TRUE(Eventually([&] { return !app->services.recorder->IsPaused(); })) << "the page's resume";
  ASSERT_TRUE(Eventually([&] { return base::PathExists(base::JoinPath(*dir, "capture_seg_002.mp4")); }));
  shown = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(700ms);

  pressUntil("F10", kEventHotkeyStop, 1);
  seenRecording += secondsSince(shown);
  auto result = app->recording->StopRecording();
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_FALSE(app->GetStatus().is_recording);
  EXPECT_EQ(result->project_dir, dir.value());
  EXPECT_GT(result->duration_sec, 1.0);

  auto listed = app->workspace->ListProjects();
  ASSERT_TRUE(listed.ok()) << listed.error().text();
  ASSERT_EQ(listed->size(), 1u) << "the refused start's empty folder is not a project";
  const ProjectSummary& p = listed->front();
  EXPECT_EQ(p.project_dir, dir.value());
  EXPECT_EQ(p.raw_video_path, base::JoinPath(*dir, project::kRawCaptureFile));
  // The clock counts each segment from FFmpeg's start, the video from its
  // first frame, which a busy machine delays: compared with what was seen.
  const double probed = media::ProbeVideoDuration(base::Context::Background(), p.raw_video_path);
  EXPECT_GE(probed, seenRecording - 0.25) << "the raw video lacks recorded time";
  EXPECT_LE(probed, result->duration_sec + pausingUs.load() / 1e6 + 0.5) << "the raw video against the clock";
  EXPECT_EQ(p.proxy_video_path, base::JoinPath(*dir, project::kProxyFile));
  EXPECT_GT(p.proxy_size_mb, 0);
  EXPECT_GT(p.raw_size_mb, 0);

  // The keys were released with the stop: F9 no longer reaches the page.
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(xvfb->Run("xdotool", {"key", "F9"}).ok());
  EXPECT_FALSE(Eventually([&] { return shell.count(kEventHotkeyPause) >= 3; }, 700ms));
}

}  // namespace
}  // namespace korvel::app
