#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "media/probe.h"

namespace korvel::media {
namespace {

TEST(ParseDurationText, ReadsHoursMinutesAndFractions) {
  const struct {
    const char* text;
    double seconds;
  } cases[] = {
      {"  Duration: 00:01:23.45, start: 0.000000, bitrate: 120 kb/s", 83.45},
      {"  Duration: 01:00:00.5, start: 0.0", 3600.5},
      {"  Duration: 00:00:07, start: 0.0", 7},
      {"Duration:00:00:02.00", 2},
      {"  Duration: N/A, bitrate: N/A", 0},
      {"Input #0, mov,mp4\n  Stream #0:0: Video: h264", 0},
      {"", 0},
      // Only the first duration line counts.
      {"Duration: 00:00:03.00\nDuration: 00:00:09.00", 3},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseDurationText(c.text), c.seconds) << c.text;
}

// The window toolkit puts the process in the user's locale; a decimal comma
// there must not cut the fraction of a duration.
TEST(ParseDurationText, IgnoresTheLocalesDecimalComma) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const char* comma = nullptr;
  for (const char* name : {"es_ES.UTF-8", "es_ES.utf8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = name;
      break;
    }
  }
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma on this machine";
  const double seconds = ParseDurationText("  Duration: 00:01:23.45, start: 0.000000");
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_DOUBLE_EQ(seconds, 83.45) << comma;
}

TEST(ParseDimensionsText, TakesFirstVideoStreamSizeAfterAComma) {
  const struct {
    const char* text;
    int w, h;
  } cases[] = {
      {"  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 1280x720 [SAR 1:1 "
       "DAR 16:9], 30 fps",
       1280, 720},
      {"  Stream #0:0: Video: png, rgba(pc), 32x32, 25 tbr", 1920, 1080},
      {"  Stream #0:0: Video: rawvideo, gray, 64x64", 64, 64},
      {"  Stream #0:0: Video: rawvideo, gray, 640x63", 1920, 1080},
      // A size in the codec tag (after a slash, not a comma) is not a size.
      {"  Stream #0:0: Video: mpeg4 (Simple) (mp4v / 0x7634706D)", 1920, 1080},
      // The size must be on the Video line itself.
      {"  Stream #0:0: Video: h264\n  320x240, more", 1920, 1080},
      // Audio lines are skipped; the first video line wins.
      {"  Stream #0:0: Audio: aac, 48000 Hz, mono\n  Stream #0:1: Video: h264, yuv420p, 320x180\n"
       "  Stream #0:2: Video: h264, yuv420p, 640x360",
       320, 180},
      {"Duration: N/A", 1920, 1080},
  };
  for (const auto& c : cases) {
    Size s = ParseDimensionsText(c.text);
    EXPECT_EQ(s.width, c.w) << c.text;
    EXPECT_EQ(s.height, c.h) << c.text;
  }
}

TEST(MentionsAudio, AnywhereCaseSensitive) {
  EXPECT_TRUE(MentionsAudio("  Stream #0:1: Audio: aac (LC), 48000 Hz"));
  // A metadata line is enough: the test is a plain text search.
  EXPECT_TRUE(MentionsAudio("    title           : Audio: commentary"));
  EXPECT_FALSE(MentionsAudio("  Stream #0:0: Video: h264\n    handler_name    : audio:"));
  EXPECT_FALSE(MentionsAudio(""));
}

TEST(ProxyArgs, ExactCommandLine) {
  EXPECT_EQ(
      proxyArgs("in dir/raw.mp4", "out/proxy_ai.mp4"),
      (std::vector<std::string>{"-y", "-i", "in dir/raw.mp4", "-vf", "fps=2,scale=-2:480", "-an", "-c:v", "libx264",
                                "-crf", "30", "-preset", "veryfast", "-pix_fmt", "yuv420p", "out/proxy_ai.mp4"}));
  EXPECT_EQ(ProbeArgs("a.mp4"), (std::vector<std::string>{"-i", "a.mp4"}));
  // Boxes drawn over the script cover the recording's own frames before it is thinned out.
  EXPECT_EQ(proxyArgs("raw.mp4", "proxy_ai.mp4", "drawbox=t=fill")[4], "drawbox=t=fill,fps=2,scale=-2:480");
}

}  // namespace
}  // namespace korvel::media
