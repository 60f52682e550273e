/*
 * Checks the text handling around an FFmpeg run, without starting one. Quiet arguments go in front
 * of the caller's own, the log is boiled down to a one-line cause, and that cause is added in
 * parentheses to the run's error. Cancellation and a full disk are told apart from ordinary
 * failures.
 */
#include <gtest/gtest.h>

#include "base/error.h"
#include "media/ffmpeg_run.h"

namespace korvel::media {
namespace {

TEST(QuietFFmpegArgs, ErrorsOnlyWithoutTheBanner) {
  EXPECT_EQ(QuietFFmpegArgs({"-y", "-i", "a.mp4", "b.mp4"}),
            (std::vector<std::string>{"-hide_banner", "-loglevel", "error", "-y", "-i", "a.mp4", "b.mp4"}));
}

TEST(FFmpegFailureSummary, TheCauseInOneLine) {
  const struct {
    const char* log;
    const char* summary;
  } cases[] = {
      {"", ""},
      {"\n  \n", ""},
      // A corrupt recording: the demuxer's line and the input's line, addresses gone.
      {"[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d1c3a0b2c0] moov atom not found\n"
       "/p/raw_capture.mp4: Invalid data found when processing input\n",
       "[mov,mp4,m4a,3gp,3g2,mj2] moov atom not found · /p/raw_capture.mp4: Invalid data found when processing input"},
      // Generic closing lines never hide the cause.
      {"[libx264 @ 0xabc] frame too big\nConversion failed!\n", "[libx264] frame too big"},
      {"Error opening output files: No such file or directory\n", ""},
      // An error repeated per frame is said once.
      {"bad frame\r\nbad frame\nbad frame\n", "bad frame"},
  };
  // The log is printed on a mismatch, since the cases have no names.
  for (const auto& c : cases) EXPECT_EQ(FfmpegFailureSummary(c.log), c.summary) << c.log;
}

TEST(FFmpegFailureSummary, StaysShortOnALongLog) {
  std::string log;
  for (int i = 0; i < 200; ++i) log += "line " + std::to_string(i) + " of a long and chatty log\n";
  std::string summary = FfmpegFailureSummary(log);
  EXPECT_LE(summary.size(), kMaxFailureChars);
  // When many lines compete for the space, the end of the log is kept.
  EXPECT_TRUE(summary.ends_with("line 199 of a long and chatty log")) << summary;

  std::string oneLongLine(2000, 'x');
  summary = FfmpegFailureSummary(oneLongLine);
  EXPECT_TRUE(summary.ends_with("…"));
  // The ellipsis takes three bytes in UTF-8 and size() counts bytes, so a cut line may exceed the
  // limit by 3.
  EXPECT_LE(summary.size(), kMaxFailureChars + 3);
}

TEST(FFmpegRunError, KeepsTheKindAndNamesAFullDisk) {
  base::Error exit("exit status 1");
  EXPECT_EQ(FfmpegRunError(exit, "[mp4 @ 0x1] moov atom not found\n", "/p").text(),
            "exit status 1 ([mp4] moov atom not found)");
  EXPECT_EQ(FfmpegRunError(exit, "", "/p").text(), "exit status 1");

  base::Error canceled("cancelado", base::ErrorKind::Canceled);
  base::Error err = FfmpegRunError(canceled, "", "/p");
  // Callers can still tell a cancelled run from a failed one after the wrapping.
  EXPECT_TRUE(err.isCanceled());
  EXPECT_EQ(err.text(), "cancelado");

  err = FfmpegRunError(exit,
                       "[aost#0:1/aac @ 0x2] Error writing trailer: No space left on device\n"
                       "/p/render_tmp-ab12/part_001.mp4: No space left on device\n",
                       "/home/ana/Videos/KORVEL Studio/p1");
  // The message names the folder passed in, not the file from the log, and replaces the exit
  // status.
  EXPECT_EQ(err.text(), "no queda espacio en el disco en /home/ana/Videos/KORVEL Studio/p1");
}

}  // namespace
}  // namespace korvel::media
