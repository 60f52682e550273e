// Picture and sound on one clock: a tone played into a cold PulseAudio sink
// at the moment a window flashes must land with the flash in the recording's
// tracks and in a render that mixes the system sound, at the start and after
// a pause (each segment meets the source cold again).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/files.h"
#include "media/probe.h"
#include "recorder/capture_args.h"
#include "recorder/service.h"
#include "render/assembler.h"
#include "support/media_check.h"
#include "support/pulse_server.h"
#include "support/test_support.h"
#include "test_window.h"
#include "x11_screen_test.h"

namespace korvel::recorder {
namespace {

constexpr double kToneSec = 0.3;
constexpr double kSyncLimitSec = 0.05;
constexpr int kFps = 30;  // the recording's and the render's

class TrackSyncTest : public X11ScreenTest {
 protected:
  void SetUp() override {
    X11ScreenTest::SetUp();
    if (HasFatalFailure()) return;
    auto started = testing::PulseServer::Start("korvel_sync");
    if (!started.ok()) GTEST_SKIP() << started.error().text();
    pulse = std::move(started.value());
  }
  void TearDown() override { desktop.reset(); }

  double holds(const std::string& path) { return media::ProbeVideoDuration(ctx, path); }
  std::string file(const std::string& name) const { return dir.file(name); }

  // Waits until the segment's picture and sound both hold some time, so the
  // flash falls where both sources record.
  void waitForSegment(int n) {
    const std::string screen = file(SegmentFileName("capture_seg", n, ".mp4"));
    const std::string sound = file(SegmentFileName("sys_seg", n, ".m4a"));
    ASSERT_TRUE(testing::Eventually([&] { return holds(screen) > 0.5 && holds(sound) > 0.5; }))
        << "segment " << n << " never held picture and sound";
  }
  // The flash and the tone at one moment, then dark again once the sound
  // file holds the tone whole.
  void flashWithTone(testwin::TestWindow& screen, int n) {
    const std::string sound = file(SegmentFileName("sys_seg", n, ".m4a"));
    const double before = holds(sound);
    // The flash first: painting waits until the X server has drawn it (on a
    // busy machine, tens of milliseconds), the tone leaves at once.
    screen.paint(0xffffff);
    ASSERT_FALSE(pulse->Play(testing::TonePcm(kToneSec)));
    ASSERT_TRUE(testing::Eventually([&] { return holds(sound) > before + kToneSec + 1.0; }));
    screen.paint(0x000000);
    ASSERT_TRUE(testing::Eventually([&] { return holds(sound) > before + kToneSec + 2.0; }));
  }
  // Each tone lands within the limit of its flash, as a player shows the
  // file(s); the offsets (tone minus flash) are recorded.
  void expectTogether(const std::string& picture, const std::string& sound, const std::string& what) {
    const auto flashes = testing::check::FlashTimes(picture);
    const auto tones = testing::check::ToneOnsets(sound);
    std::string seen = what + ": flashes at";
    for (double t : flashes) seen += " " + std::to_string(t);
    seen += ", tones at";
    for (double t : tones) seen += " " + std::to_string(t);
    SCOPED_TRACE(seen);
    ASSERT_EQ(flashes.size(), 2u);
    ASSERT_EQ(tones.size(), 2u);
    for (size_t i = 0; i < flashes.size(); ++i) {
      // The flash happened between the frame before and the frame that
      // shows it: taken at the middle of that frame time.
      const double offset = tones[i] - (flashes[i] - 0.5 / kFps);
      RecordProperty(what + (i == 0 ? "_offset_at_start" : "_offset_after_pause"), std::to_string(offset));
      EXPECT_LE(std::fabs(offset), kSyncLimitSec) << (i == 0 ? "at the start" : "after the pause");
    }
  }

  testing::TempDir dir;
  std::unique_ptr<testing::PulseServer> pulse;
  base::Context ctx = base::Context::Background();
};

TEST_F(TrackSyncTest, AToneAndAFlashMadeTogetherLandTogetherAtTheStartAfterAPauseAndInTheRender) {
  testwin::TestWindow screen(xvfb->display(), "flash", 0, 0, 640, 360, true);
  ASSERT_TRUE(screen.ok());
  screen.map();
  screen.paint(0x000000);

  ServiceConfig cfg;
  cfg.desktop = desktop.get();
  Service service(cfg);
  Options o;
  o.fps = kFps;
  o.record_system_audio = true;
  o.system_audio_device = pulse->monitor();
  ASSERT_FALSE(service.Start(ctx, dir.path(), o));
  waitForSegment(1);
  flashWithTone(screen, 1);
  ASSERT_FALSE(service.Pause());
  ASSERT_FALSE(service.Resume(ctx));
  waitForSegment(2);
  flashWithTone(screen, 2);
  auto r = service.StopAndFinalize(ctx);
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->system_track_path, file("track_system.m4a"));

  expectTogether(r->raw_video_path, r->system_track_path, "raw_tracks");
  // The track covers the picture: neither ends before the other.
  EXPECT_NEAR(holds(r->system_track_path), holds(r->raw_video_path), 0.1);

  render::AssembleRequest req;
  req.project_dir = dir.path();
  req.raw_video_path = r->raw_video_path;
  render::SegmentInput step;
  step.id = 1;
  step.end_sec = holds(r->raw_video_path);
  step.narration = "todo";
  req.segments = {step};
  req.audio_mix = render::AudioMixConfig{true, 1.0, false, 0.85, true, 1.0, false, 0.22};
  auto rendered = render::Assembler().AssembleSegments(ctx, req, nullptr);
  ASSERT_TRUE(rendered.ok()) << rendered.error().text();
  expectTogether(rendered->video_path, rendered->video_path, "render");
}

}  // namespace
}  // namespace korvel::recorder
