// A recording on a disk that fills up, on a small filesystem of its own
// (a tmpfs mounted as the projects folder; skipped when the test may not
// mount one): what played before the disk filled is kept, listed as an
// interrupted project and finished once there is room; Stop on a full disk
// keeps the segments the same way; a disk short of room is warned of.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/files.h"
#include "flows_fixture.h"
#include "media/probe.h"
#include "project/files.h"
#include "recorder/service.h"
#include "support/test_support.h"

namespace korvel::app {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;

constexpr const char* kSmallDisk = "size=150m";  // 50 MB above the recording's reserve

class FullDiskTest : public ScreenHomeFixture {
 protected:
  void SetUp() override {
    ScreenHomeFixture::SetUp();
    if (HasFatalFailure()) return;
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    ASSERT_FALSE(base::MkdirAll(projects));
    if (::mount("tmpfs", projects.c_str(), "tmpfs", 0, kSmallDisk) != 0) {
      GTEST_SKIP() << "no tmpfs could be mounted: " << std::strerror(errno);
    }
    mounted = true;
  }
  // The studio; `frozenFree` makes its recorder see the disk as it was, so
  // its own watch does not stop the recording before the test does.
  void startApp(bool frozenFree = false) {
    recorder::ServiceConfig cfg;
    cfg.desktop = desktop.get();
    if (frozenFree) {
      const int64_t free = recorder::FreeDiskBytes(projects);
      cfg.freeBytes = [free](const std::string&) { return free; };
    }
    app = AppBuilder()
              .recorder(std::make_shared<recorder::Service>(cfg))
              .recordingOn(desktop.get())
              .shell(&shell)
              .start();
  }
  void TearDown() override {
    if (app) app->shutdown(base::Context::Background());
    app.reset();
    desktop.reset();
    if (mounted) ::umount2(projects.c_str(), MNT_DETACH);
    ScreenHomeFixture::TearDown();
  }

  // Fills the disk at once (one allocation, so nothing sees it half full)
  // down to `leave` free bytes; 0 fills it whole.
  void fill(int64_t leave) {
    const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    off_t size = static_cast<off_t>(recorder::FreeDiskBytes(projects) - leave);
    ASSERT_EQ(::fallocate(fd, 0, 0, size), 0) << std::strerror(errno);
    while (leave == 0 && ::fallocate(fd, 0, size, 4096) == 0) size += 4096;
    ::close(fd);
  }
  std::string filler() const { return base::JoinPath(projects, "filler.bin"); }
  double holds(const std::string& path) { return media::ProbeVideoDuration(ctx, path); }
  std::string segment(const std::string& dir) { return base::JoinPath(dir, "capture_seg_001.mp4"); }

  // The one project listed, once it is marked as `interrupted` says.
  ProjectSummary listedOnce(bool interrupted) {
    ProjectSummary p;
    EXPECT_TRUE(Eventually([&] {
      auto list = app->workspace->ListProjects();
      if (!list.ok() || list->size() != 1) return false;
      p = list->front();
      return p.interrupted == interrupted;
    }));
    return p;
  }

  // Frees the disk: the recording is finished by itself and holds what was kept.
  void freeAndExpectFinished(const std::string& dir, double kept) {
    ASSERT_FALSE(base::RemoveFile(filler()));
    ASSERT_TRUE(Eventually([&] { return shell.count(kEventRecordingRecovered) >= 1; }, 60s));
    const ProjectSummary p = listedOnce(false);
    EXPECT_EQ(p.project_dir, dir);
    const double finished = holds(p.raw_video_path);
    EXPECT_GE(finished, kept - 0.1);
    RecordProperty("seconds_kept", std::to_string(finished));
    EXPECT_GT(p.proxy_size_mb, 0);
    for (const auto& name : base::ListDir(dir)) EXPECT_EQ(name.find("_seg_"), std::string::npos) << name;
  }

  FakeShell shell;
  std::unique_ptr<testing::TestApp> app;
  bool mounted = false;
  base::Context ctx = base::Context::Background();
};

// One Spanish line, no FFmpeg log.
void expectOneSpanishLine(const std::string& text) {
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  EXPECT_EQ(text.find("Conversion failed"), std::string::npos) << text;
  EXPECT_THAT(text, ::testing::HasSubstr("no queda espacio en el disco para terminar la grabación"));
}

TEST_F(FullDiskTest, ADiskFilledMidRecordingKeepsWhatPlayedListsItInterruptedAndFinishesItOnceFreed) {
  startApp();
  recorder::Options o;
  o.fps = 15;
  auto dir = app->recording->StartRecording(o);
  ASSERT_TRUE(dir.ok()) << dir.error().text();
  // 50 MB above the reserve hold under 10 minutes: the page is told at once.
  ASSERT_TRUE(Eventually([&] { return shell.count(kEventRecordingLowSpace) >= 1; }));
  const base::Json warned = shell.lastPayload(kEventRecordingLowSpace);
  EXPECT_LT(warned["minutes_left"].get<double>(), 10);
  EXPECT_EQ(warned["message"].get<std::string>().rfind("queda espacio en el disco para unos ", 0), 0u) << warned;

  ASSERT_TRUE(Eventually([&] { return holds(segment(*dir)) >= 2.0; }));
  const double before = holds(segment(*dir));
  fill(0);
  ASSERT_TRUE(Eventually([&] { return !app->GetStatus().is_recording; }));
  ASSERT_TRUE(Eventually([&] { return shell.count(kEventRecordingEnded) >= 1; }, 60s));
  const base::Json ended = shell.lastPayload(kEventRecordingEnded);
  expectOneSpanishLine(ended["error"].get<std::string>());
  RecordProperty("error_shown", ended["error"].get<std::string>());
  EXPECT_TRUE(ended["result"].is_null()) << ended;

  // The stretch before the fill is there and plays.
  EXPECT_GE(holds(segment(*dir)), before - 0.1);
  const ProjectSummary p = listedOnce(true);
  EXPECT_EQ(p.project_dir, *dir);
  freeAndExpectFinished(*dir, before);
}

TEST_F(FullDiskTest, StopOnAFullDiskKeepsTheSegmentsAndFinishesThemOnceFreed) {
  startApp(true);
  recorder::Options o;
  o.fps = 15;
  auto dir = app->recording->StartRecording(o);
  ASSERT_TRUE(dir.ok()) << dir.error().text();
  ASSERT_TRUE(Eventually([&] { return holds(segment(*dir)) >= 2.0; }));
  // Paused, so no capture meets the full disk before the stop does.
  ASSERT_FALSE(app->recording->PauseRecording());
  fill(0);
  auto stopped = app->recording->StopRecording();
  ASSERT_FALSE(stopped.ok());
  expectOneSpanishLine(stopped.error().text());
  RecordProperty("error_shown", stopped.error().text());
  const double kept = holds(segment(*dir));
  EXPECT_GE(kept, 2.0);
  const ProjectSummary p = listedOnce(true);
  EXPECT_EQ(p.project_dir, *dir);
  freeAndExpectFinished(*dir, kept);
}

}  // namespace
}  // namespace korvel::app
