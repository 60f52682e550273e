// What survives when things die during a recording, on a private X screen:
// the studio killed outright (no capture outlives it, and the next start
// finishes the recording), the screen capture killed under a running
// studio (the session ends at once and keeps what plays), and a microphone
// that cannot be opened (the recording goes on and says so).
#include <gmock/gmock.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "app/workspace.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "flows_fixture.h"
#include "media/probe.h"
#include "platform/desktop_x11.h"
#include "project/click_log.h"
#include "project/files.h"
#include "recorder/session_journal.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"

namespace korvel::app {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

using testing::Eventually;

class CaptureSurvivalTest : public ScreenHomeFixture {
 protected:
  void TearDown() override {
    if (app) app->shutdown(base::Context::Background());
    app.reset();
    desktop.reset();
    ScreenHomeFixture::TearDown();
  }
  void startApp(platform::Desktop* on = nullptr) {
    app = AppBuilder().recordingOn(on ? on : desktop.get()).shell(&shell).start();
  }

  // Seconds of frames a segment holds on disk, read while it is written.
  double heldSeconds(const std::string& path) { return media::ProbeVideoDuration(ctx, path); }

  FakeShell shell;
  std::unique_ptr<testing::TestApp> app;
  base::Context ctx = base::Context::Background();
};

TEST_F(CaptureSurvivalTest, AKilledStudioLeavesNoCaptureAndItsRecordingIsFinishedAtTheNextStart) {
  auto started = base::Process::Start(ctx, KORVEL_RECORDING_STAND_IN, {xvfb->display()});
  ASSERT_TRUE(started.ok()) << started.error().text();
  auto& studio = started.value();
  ASSERT_TRUE(Eventually([&] { return studio->Output().find('\n') != std::string::npos || studio->Exited(); }, 60s));
  ASSERT_FALSE(studio->Exited()) << studio->Output();
  const std::string dir = base::TrimSpace(studio->Output());
  ASSERT_TRUE(base::IsDir(dir)) << dir;

  // Three quick clicks a few seconds in; the scenario: killed 7 s into the recording.
  const auto recordingSince = Steady::now();
  std::this_thread::sleep_for(2s);
  for (const char* x : {"100", "200", "300"}) {
    ASSERT_TRUE(xvfb->Run("xdotool", {"mousemove", x, "120", "click", "1"}).ok());
    std::this_thread::sleep_for(300ms);
  }
  std::this_thread::sleep_until(recordingSince + 7s);
  ASSERT_FALSE(testing::RunningProcessesMentioning(dir).empty()) << "no capture was running";
  ::kill(studio->pid(), SIGKILL);
  EXPECT_EQ(studio->Wait().text(), "signal: killed");
  // The capture has 2.5 s to follow the studio out.
  Eventually([&] { return testing::RunningProcessesMentioning(dir).empty(); }, 2500ms);
  EXPECT_THAT(testing::RunningProcessesMentioning(dir), ::testing::IsEmpty()) << "a capture outlived the studio";
  EXPECT_TRUE(base::PathExists(base::JoinPath(dir, project::kSessionJournalFile)));
  EXPECT_FALSE(base::PathExists(base::JoinPath(dir, project::kRawCaptureFile)));

  // The next start finishes it into an ordinary, listed project.
  startApp();
  ASSERT_TRUE(Eventually([&] { return shell.count(kEventRecordingRecovered) == 1; }, 60s));
  auto projects = app->workspace->ListProjects();
  ASSERT_TRUE(projects.ok()) << projects.error().text();
  ASSERT_EQ(projects->size(), 1u);
  const ProjectSummary& p = projects->front();
  EXPECT_EQ(p.project_dir, dir);
  const double kept = media::ProbeVideoDuration(ctx, p.raw_video_path);
  EXPECT_GE(kept, 5.0) << "lost more than 2 s of a 7 s recording";
  RecordProperty("kept_seconds_of_7", std::to_string(kept));
  EXPECT_GT(p.proxy_size_mb, 0);
  EXPECT_TRUE(base::PathExists(base::JoinPath(dir, project::kEventsFile)));
  // The clicks made before the crash are kept with their places.
  auto log = project::LoadEventLog(base::JoinPath(dir, project::kEventsFile));
  ASSERT_TRUE(log.ok()) << log.error().text();
  ASSERT_EQ(log->events.size(), 3u);
  EXPECT_EQ(log->events[0].x, 100);
  EXPECT_EQ(log->events[2].x, 300);
  EXPECT_EQ(log->events[1].y, 120);
  EXPECT_EQ(p.clicks_count, 3);
  EXPECT_FALSE(base::PathExists(base::JoinPath(dir, project::kSessionJournalFile)));
  for (const auto& name : base::ListDir(dir)) EXPECT_EQ(name.find("_seg_"), std::string::npos) << name;

  // The page is told once: by the event and by the first status after it.
  const std::string message = shell.lastPayload(kEventRecordingRecovered)["message"].get<std::string>();
  EXPECT_EQ(message.rfind("Se recuperó una grabación interrumpida: " + base::BaseName(dir) + " (", 0), 0u) << message;
  EXPECT_EQ(app->GetStatus().recovered_recording, message);
  EXPECT_EQ(app->GetStatus().recovered_recording, "");
}

TEST_F(CaptureSurvivalTest, AScreenCaptureKilledMidRecordingEndsTheSessionAndKeepsWhatPlays) {
  startApp();
  recorder::Options o;
  o.fps = 15;
  auto dir = app->recording->StartRecording(o);
  ASSERT_TRUE(dir.ok()) << dir.error().text();
  const std::string segment = base::JoinPath(*dir, "capture_seg_001.mp4");
  // Killed once the segment holds two seconds of frames on disk.
  ASSERT_TRUE(Eventually([&] { return heldSeconds(segment) >= 2.0; }));
  auto capture = testing::RunningProcessesMentioning(segment);
  ASSERT_EQ(capture.size(), 1u);

  ::kill(capture[0], SIGKILL);
  const auto killed = Steady::now();
  ASSERT_TRUE(Eventually([&] { return !app->GetStatus().is_recording; }));
  const double noticed = std::chrono::duration<double>(Steady::now() - killed).count();
  EXPECT_LT(noticed, 1.0) << "the studio kept saying it was recording";
  RecordProperty("noticed_after_seconds", std::to_string(noticed));
  ASSERT_TRUE(Eventually([&] { return shell.count(kEventRecordingEnded) >= 1; }, 60s));

  const base::Json ended = shell.lastPayload(kEventRecordingEnded);
  EXPECT_EQ(ended["error"], "la grabación se detuvo: la captura de pantalla terminó (FFmpeg terminó (signal: killed))");
  ASSERT_TRUE(ended["result"].is_object()) << ended.dump();
  auto kept = recorder::RecordingResult::fromJson(ended["result"]);
  ASSERT_TRUE(kept.ok());
  const double holds = media::ProbeVideoDuration(ctx, kept->raw_video_path);
  EXPECT_GE(holds, 1.5);
  EXPECT_NEAR(kept->duration_sec, holds, 0.1);
  EXPECT_EQ(media::ProbeVideoDimensions(ctx, kept->proxy_video_path).height, 480);
  auto projects = app->workspace->ListProjects();
  ASSERT_TRUE(projects.ok());
  ASSERT_EQ(projects->size(), 1u);

  // Over: a stop has nothing to stop, and a new recording may start.
  EXPECT_EQ(app->recording->StopRecording().error().text(), "no hay ninguna grabación activa");
  auto again = app->recording->StartRecording(o);
  ASSERT_TRUE(again.ok()) << again.error().text();
  ASSERT_TRUE(Eventually([&] { return heldSeconds(base::JoinPath(*again, "capture_seg_001.mp4")) > 0; }));
  auto second = app->recording->StopRecording();
  ASSERT_TRUE(second.ok()) << second.error().text();
  EXPECT_NEAR(second->duration_sec, media::ProbeVideoDuration(ctx, second->raw_video_path), 0.1);
}

TEST_F(CaptureSurvivalTest, AMicrophoneThatCannotBeOpenedIsNamedAndTheScreenIsStillRecorded) {
  startApp();
  recorder::Options o;
  o.fps = 15;
  o.record_mic = true;
  o.mic_device = "Micrófono USB inexistente";
  auto dir = app->recording->StartRecording(o);
  ASSERT_TRUE(dir.ok()) << dir.error().text();
  // Stopped once the lost microphone was said and the screen holds a second.
  ASSERT_TRUE(Eventually([&] { return shell.count(kEventRecordingSourceLost) >= 1; }));
  ASSERT_TRUE(Eventually([&] { return heldSeconds(base::JoinPath(*dir, "capture_seg_001.mp4")) >= 1.0; }));
  auto r = app->recording->StopRecording();
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->mic_track_path, "");
  ASSERT_EQ(r->missing_sources.size(), 1u);
  EXPECT_EQ(r->missing_sources[0].rfind("micrófono «Micrófono USB inexistente»: ", 0), 0u) << r->missing_sources[0];
  EXPECT_GT(media::ProbeVideoDuration(ctx, r->raw_video_path), 0.5);
  // Said while it recorded, once, as a lost sound server would be.
  ASSERT_EQ(shell.count(kEventRecordingSourceLost), 1);
  EXPECT_EQ(shell.lastPayload(kEventRecordingSourceLost)["message"].get<std::string>(),
            "la grabación sigue sin " + r->missing_sources[0]);
}

TEST_F(CaptureSurvivalTest, AStartWithoutAnXServerIsRefusedAndLeavesNoFolder) {
  platform::X11Desktop gone(":9873");  // no server holds this display
  startApp(&gone);
  recorder::Options o;
  auto dir = app->recording->StartRecording(o);
  EXPECT_FALSE(dir.ok());
  EXPECT_EQ(dir.error().text().rfind("no se puede grabar la pantalla: ", 0), 0u) << dir.error().text();
  EXPECT_TRUE(base::ListDir(projects).empty());
  app->shutdown(ctx);
  app.reset();
}

}  // namespace
}  // namespace korvel::app
