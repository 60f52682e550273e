/*
 * Checks how separately recorded sound and webcam segments are lined up with the screen recording.
 * Start times read from ffmpeg's log and segment numbers taken from file names feed the layout
 * step, which gives one piece per screen stretch with an offset and a duration. The join tests
 * then turn such pieces into exact ffmpeg argument lists, where a piece with an empty path stands
 * for a stretch that has to be filled.
 */
#include "recorder/track_clock.h"

#include <gtest/gtest.h>

namespace korvel::recorder {
namespace {

using Args = std::vector<std::string>;

TEST(CaptureStartTime, ReadsTheFirstPacketsWallClockFromTheDescription) {
  const struct {
    const char* output;
    std::optional<double> start;
  } cases[] = {
      {"[info] Input #0, pulse, from 'm':\n[info]   Duration: N/A, start: 1799069824.090360, bitrate: 1536 kb/s\n",
       1799069824.090360},
      {"Input #0, x11grab, from ':0':\n  Duration: N/A, start: 1799069826.201896, bitrate: 220963 kb/s\n",
       1799069826.201896},
      // A source that counts from 0 is not on the wall clock; no description yet.
      {"[info]   Duration: 00:00:04.00, start: 0.000000, bitrate: 128 kb/s\n", std::nullopt},
      {"[warning] Guessed Channel Layout for Input Stream #0.0 : stereo\n", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = CaptureStartTime(c.output);
    // Stops the test on a mismatch, so the dereference of the expected start below is reached only
    // when both sides hold a value.
    ASSERT_EQ(got.has_value(), c.start.has_value()) << c.output;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.start);
    }
  }
}

TEST(SegmentNumber, IsTheNumberBeforeTheExtension) {
  EXPECT_EQ(SegmentNumber("/p/mic_seg_002.m4a"), 2);
  EXPECT_EQ(SegmentNumber("capture_seg_1000.mp4"), 1000);
  // The 7 in the directory name must not count; a file name without a number gives 0.
  EXPECT_EQ(SegmentNumber("/p_7/raw_capture.mp4"), 0);
}

// An AAC packet holds 1024 samples, so 100 packets are 102400 samples. Stamps spanning 117000
// ticks run 14600 ahead, about 0.331 s at 44100.
TEST(StampLead, IsHowFarTheStampsRunAheadOfTheSamples) {
  // 100 AAC packets (102400 samples) stamped over 117000 ticks at 44100.
  EXPECT_NEAR(StampLeadSec(117000, 100, 44100), (117000 - 102400) / 44100.0, 1e-9);
  EXPECT_NEAR(StampLeadSec(102400, 100, 44100), 0, 1e-9);
  // A sample rate of 0 gives a lead of 0 instead of a division by zero.
  EXPECT_EQ(StampLeadSec(5, 1, 0), 0);
}

TEST(LayOnScreenClock, PlacesEachSegmentByTheTwoStartsAndFillsWhatIsMissing) {
  const std::vector<ScreenSpan> screen = {{1, 1000.0, 5.6}, {2, 1010.0, 4.2}, {3, 1020.0, 2.0}, {4, std::nullopt, 1.0}};
  const std::vector<TrackSegment> track = {
      {"/p/sys_seg_001.m4a", 1001.25},  // a cold source: 1.25 s late
      {"/p/sys_seg_002.m4a", 1009.97},  // warm: 30 ms early
      // none for the third stretch (the source could not start)
      {"/p/sys_seg_004.m4a", 1030.0},  // the screen's start unknown: laid at its start
  };
  // There is one piece per screen span, paired by segment number and not by position: the track's
  // third entry is number 4, so it lands in the fourth piece and the third stays without a path.
  const auto pieces = LayOnScreenClock(screen, track);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].path, "/p/sys_seg_001.m4a");
  EXPECT_NEAR(pieces[0].offset_sec, 1.25, 1e-9);
  EXPECT_DOUBLE_EQ(pieces[0].duration_sec, 5.6);
  // A negative offset means the sound began before the screen: 1009.97 - 1010.0 = -0.03 s, to be
  // cut from its head.
  EXPECT_NEAR(pieces[1].offset_sec, -0.03, 1e-9);
  EXPECT_EQ(pieces[2].path, "");
  EXPECT_DOUBLE_EQ(pieces[2].duration_sec, 2.0);
  EXPECT_EQ(pieces[3].path, "/p/sys_seg_004.m4a");
  EXPECT_EQ(pieces[3].offset_sec, 0);
}

// Seconds become whole samples at 44100: the 1.25 s delay is 55125, the 5.6 s length 246960, and
// the 0.03 s of early sound 1323 samples trimmed from the start. Padding comes before the final
// trim, so a short recording is filled with silence and a long one is cut, and each piece matches
// its screen stretch exactly.
TEST(SoundTrackJoinArgs, ShiftsPadsAndCutsEachPieceToTheSample) {
  const std::vector<TrackPiece> pieces = {
      {"/p/sys_seg_001.m4a", 1.25, 5.6}, {"", 0, 2.0}, {"/p/sys_seg_003.m4a", -0.03, 4.2}};
  // The piece without a path adds no input, so the third piece reads [1:a] while its label is
  // still p2. Input numbers and piece numbers drift apart after the first gap.
  EXPECT_EQ(SoundTrackJoinArgs(pieces, kSystemTrackFormat, "/p/track_system.m4a"),
            (Args{"-hide_banner",
                  "-loglevel",
                  "error",
                  "-y",
                  "-i",
                  "/p/sys_seg_001.m4a",
                  "-i",
                  "/p/sys_seg_003.m4a",
                  "-filter_complex",
                  "[0:a]asetpts=N/SR/TB,adelay=delays=55125S:all=1,apad,atrim=end_sample=246960,"
                  "aformat=sample_rates=44100:channel_layouts=stereo[p0];"
                  "anullsrc=r=44100:cl=stereo,apad,atrim=end_sample=88200,"
                  "aformat=sample_rates=44100:channel_layouts=stereo[p1];"
                  "[1:a]asetpts=N/SR/TB,atrim=start_sample=1323,asetpts=N/SR/TB,apad,atrim=end_sample=185220,"
                  "aformat=sample_rates=44100:channel_layouts=stereo[p2];"
                  "[p0][p1][p2]concat=n=3:v=0:a=1[out]",
                  "-map",
                  "[out]",
                  "-c:a",
                  "aac",
                  "-ar",
                  "44100",
                  "-ac",
                  "2",
                  "-b:a",
                  "160k",
                  "-movflags",
                  "+faststart",
                  "/p/track_system.m4a"}));
  const auto mic = SoundTrackJoinArgs({{"/p/mic_seg_001.m4a", 0, 1.0}}, kMicTrackFormat, "/p/track_mic.m4a");
  // Index 7 is the filter graph when there is a single input. Even one piece passes through
  // concat, and a zero offset still writes a delay of 0S.
  EXPECT_EQ(mic[7],
            "[0:a]asetpts=N/SR/TB,adelay=delays=0S:all=1,apad,atrim=end_sample=44100,"
            "aformat=sample_rates=44100:channel_layouts=mono[p0];[p0]concat=n=1:v=0:a=1[out]");
  // The last seven arguments begin at the channel count; the four compared here stop before the
  // faststart flags and the output path.
  EXPECT_EQ((Args{mic.end() - 7, mic.end() - 3}), (Args{"-ac", "1", "-b:a", "128k"}));
}

// The 0.8 s offset moves the webcam's timestamps, and copyts keeps ffmpeg from shifting them back
// to zero. With start_time=0 the fps filter then repeats the first picture from 0 to 0.8 s.
// Endless cloning of the last picture followed by the trim gives exactly 5.6 s, which is 168
// frames at 30 per second. Both pieces are scaled to one size and pixel format because concat
// needs matching inputs.
TEST(WebcamTrackJoinArgs, HoldsTheFirstPictureOverALateStartAndFillsAMissingStretchWithBlack) {
  const std::vector<TrackPiece> pieces = {{"/p/webcam_seg_001.mp4", 0.8, 5.6}, {"", 0, 2.0}};
  EXPECT_EQ(WebcamTrackJoinArgs(pieces, 640, 480, "/p/webcam_raw.mp4"),
            (Args{"-hide_banner",
                  "-loglevel",
                  "error",
                  "-y",
                  "-copyts",
                  "-itsoffset",
                  "0.800000",
                  "-i",
                  "/p/webcam_seg_001.mp4",
                  "-filter_complex",
                  "[0:v]fps=30:start_time=0,tpad=stop=-1:stop_mode=clone,trim=end=5.600000,setpts=PTS-STARTPTS,"
                  "scale=640:480,setsar=1,format=yuv420p[p0];"
                  "color=c=black:s=640x480:r=30,tpad=stop=-1:stop_mode=clone,trim=end=2.000000,setpts=PTS-STARTPTS,"
                  "scale=640:480,setsar=1,format=yuv420p[p1];"
                  "[p0][p1]concat=n=2:v=1:a=0[out]",
                  "-map",
                  "[out]",
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-crf",
                  "20",
                  "-pix_fmt",
                  "yuv420p",
                  "-r",
                  "30",
                  "-movflags",
                  "+faststart",
                  "/p/webcam_raw.mp4"}));
}

}  // namespace
}  // namespace korvel::recorder
