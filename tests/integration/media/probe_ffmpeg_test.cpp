/*
 * Checks the media probes, the proxy maker and the WAV measure with the real FFmpeg, on clips made
 * for each test in its own temporary folder. The probes answer unreadable input with neutral
 * values, while GenerateProxy returns an error that is true on failure. The proxy tests read their
 * output back through the same probes, so a broken probe can fail them too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "base/context.h"
#include "base/files.h"
#include "base/process.h"
#include "media/ffmpeg.h"
#include "media/probe.h"
#include "media/wav.h"
#include "support/test_support.h"

namespace korvel::media {
namespace {

// One root context is built on first use and shared; tests that cancel derive their own from it,
// so they do not stop the others.
const base::Context& bg() {
  static const base::Context ctx = base::Context::Background();
  return ctx;
}

TEST(MediaProbes, DurationDimensionsAndSound) {
  testing::TempDir dir;
  std::string silent = dir.file("silent.mp4"), sound = dir.file("sound.mp4");
  testing::MakeTestVideo(silent, 2.0, 320, 180, false);
  testing::MakeTestVideo(sound, 1.0, 160, 96, true);
  std::string ffmpeg = DetectFFmpeg();
  ASSERT_FALSE(ffmpeg.empty());

  EXPECT_NEAR(ProbeVideoDuration(bg(), silent), 2.0, 0.1);
  Size s = ProbeVideoDimensions(bg(), silent);
  EXPECT_EQ(s.width, 320);
  EXPECT_EQ(s.height, 180);
  EXPECT_FALSE(hasAudioStream(bg(), ffmpeg, silent));
  EXPECT_TRUE(hasAudioStream(bg(), ffmpeg, sound));
  Size t = ProbeVideoDimensions(bg(), sound);
  EXPECT_EQ(t.width, 160);
  EXPECT_EQ(t.height, 96);
}

TEST(MediaProbes, UnreadableFilesGiveNeutralAnswers) {
  testing::TempDir dir;
  std::string junk = dir.file("junk.mp4");
  testing::WriteFile(junk, "not a video");
  // One file exists with unusable content and the other does not exist; both must give the same
  // answers.
  for (const std::string& path : {junk, dir.file("missing.mp4")}) {
    EXPECT_EQ(ProbeVideoDuration(bg(), path), 0) << path;
    Size s = ProbeVideoDimensions(bg(), path);
    // Unknown dimensions come back as Full HD and not as zero, unlike the duration, so callers
    // cannot detect a failure from the size.
    EXPECT_EQ(s.width, 1920);
    EXPECT_EQ(s.height, 1080);
    EXPECT_FALSE(hasAudioStream(bg(), DetectFFmpeg(), path));
  }
  // An FFmpeg that cannot be started also counts as no sound.
  EXPECT_FALSE(hasAudioStream(bg(), dir.file("no-such-ffmpeg"), junk));
  EXPECT_EQ(fileSizeMB(dir.file("missing.mp4")), 0);
}

// The clip is valid but only 32x32, so the fallback applies to pictures that are too small as well
// as to unreadable ones.
TEST(MediaProbes, TinyPictureFallsBackToFullHD) {
  testing::TempDir dir;
  std::string tiny = dir.file("tiny.mp4");
  testing::MakeTestVideo(tiny, 0.5, 32, 32, false);
  Size s = ProbeVideoDimensions(bg(), tiny);
  EXPECT_EQ(s.width, 1920);
  EXPECT_EQ(s.height, 1080);
}

TEST(GenerateProxy, TwoFramesPerSecond480HighEvenWidthNoSound) {
  testing::TempDir dir;
  std::string input = dir.file("raw capture.mp4"), proxy = dir.file("proxy_ai.mp4");
  // 642x362 scales to 852.48 wide at 480 high: the width must come out even.
  testing::MakeTestVideo(input, 2.0, 642, 362, true);
  testing::WriteFile(proxy, "stale");  // an existing output is overwritten

  ASSERT_FALSE(GenerateProxy(bg(), input, proxy));
  ASSERT_GT(fileSizeMB(proxy), 0);
  // A megabyte is 1048576 bytes here, and the fraction is kept.
  EXPECT_NEAR(fileSizeMB(proxy), static_cast<double>(base::FileSize(proxy)) / 1048576.0, 1e-12);

  Size s = ProbeVideoDimensions(bg(), proxy);
  EXPECT_EQ(s.height, 480);
  EXPECT_EQ(s.width % 2, 0);
  // 642 * 480 / 362 is about 851.3, so an even width next to it is 850 or 852, both within the
  // tolerance.
  EXPECT_NEAR(s.width, 852, 2);
  EXPECT_FALSE(hasAudioStream(bg(), DetectFFmpeg(), proxy));
  // At two frames a second each frame lasts 0.5 s, so the length may be off by one frame.
  EXPECT_NEAR(ProbeVideoDuration(bg(), proxy), 2.0, 0.6);

  // The rate is read with ffprobe because the probes above do not report it. The output format
  // drops the section wrappers and leaves plain key=value lines.
  auto frames = base::RunCombined(bg(), "ffprobe",
                                  {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                                   "stream=nb_read_frames,r_frame_rate", "-of", "default=nw=1", proxy});
  ASSERT_TRUE(frames.ok()) << frames.value();
  EXPECT_NE(frames.value().find("r_frame_rate=2/1"), std::string::npos) << frames.value();
}

TEST(GenerateProxy, FailureCarriesFFmpegOutput) {
  testing::TempDir dir;
  base::Error err = GenerateProxy(bg(), dir.file("missing.mp4"), dir.file("proxy_ai.mp4"));
  ASSERT_TRUE(err);
  // Finding the text at position 0 is a starts-with test; the exit code after it is left open.
  EXPECT_EQ(err.text().rfind("error generando proxy IA: exit status ", 0), 0u) << err.text();
  // The file name does not appear in the prefix, so it shows that FFmpeg's own message was passed
  // on.
  EXPECT_NE(err.text().find("missing.mp4"), std::string::npos) << err.text();
  EXPECT_FALSE(base::PathExists(dir.file("proxy_ai.mp4")));
}

TEST(GenerateProxy, CanceledContextStopsIt) {
  testing::TempDir dir;
  std::string input = dir.file("in.mp4");
  testing::MakeTestVideo(input, 0.5, 64, 64, false);
  auto [ctx, cancel] = base::Context::WithCancel(bg());
  cancel();
  base::Error err = GenerateProxy(ctx, input, dir.file("proxy_ai.mp4"));
  ASSERT_TRUE(err);
  // The cause must survive the added prefix, so callers can tell a cancellation from a real
  // failure.
  EXPECT_TRUE(err.isCanceled()) << err.text();
  EXPECT_EQ(err.text().rfind("error generando proxy IA: ", 0), 0u) << err.text();
}

TEST(GenerateProxy, StoppedWhileWritingLeavesTheOldProxyAndNoTemporary) {
  testing::TempDir dir;
  const std::string input = dir.file("raw_capture.mp4");
  // Thirty seconds of video keep FFmpeg busy long enough to be stopped in the middle.
  testing::MakeTestVideo(input, 30.0, 640, 360, false);
  const std::string proxy = dir.file("proxy_ai.mp4");
  testing::WriteFile(proxy, "old proxy");
  auto [ctx, cancel] = base::Context::WithCancel(bg());
  // Stopped once FFmpeg has started writing beside the proxy.
  std::thread stopper([&, cancel = cancel] {
    // Waits at most about ten seconds, 2000 rounds of 5 ms, and then cancels anyway, so the join
    // below cannot hang on it.
    for (int i = 0; i < 2000; ++i) {
      bool writing = false;
      for (const auto& name : base::ListDir(dir.path())) writing = writing || base::IsAtomicTempName(name);
      if (writing) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    cancel();
  });
  base::Error err = GenerateProxy(ctx, input, proxy);
  // Joined before the first ASSERT: leaving the test with a running thread object would end the
  // whole program.
  stopper.join();
  ASSERT_TRUE(err);
  EXPECT_TRUE(err.isCanceled()) << err.text();
  EXPECT_EQ(testing::ReadFileOrEmpty(proxy), "old proxy") << "a half proxy replaced the whole one";
  // The exact list means that a leftover temporary file would show up as a third name.
  EXPECT_EQ(base::ListDir(dir.path()), (std::vector<std::string>{"proxy_ai.mp4", "raw_capture.mp4"}));
}

TEST(MeasureWavDuration, FFmpegMadeClip) {
  testing::TempDir dir;
  std::string wav = dir.file("seg_001.wav");
  testing::MakeTestWav(wav, 1.5, 24000);
  // A sound clip is not bound to whole video frames, so the tolerance is ten milliseconds and not
  // a tenth of a second.
  EXPECT_NEAR(MeasureWavDuration(wav), 1.5, 0.01);
}

}  // namespace
}  // namespace korvel::media
