/*
 * Checks how recorded segments become one output file: the text of FFmpeg's concat list, the
 * argument lists for joining or remuxing, and what is left on disk when a run fails. The
 * finalizing tests pass a program name meant not to exist, so they reach the failure path without
 * a real FFmpeg. Small text files in a temporary folder stand in for media, since only their
 * presence, size and content are compared.
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "recorder/finalize.h"
#include "support/test_support.h"

namespace korvel::recorder {
namespace {

TEST(ConcatList, QuotesApostrophesAndTurnsBackslashes) {
  // Inside single quotes an apostrophe has to close the quote, appear escaped and open it again,
  // so o'brien is listed as o'\''brien. Lines are separated by a newline, with none after the
  // last.
  EXPECT_EQ(ConcatListText({"/home/o'brien/Videos/capture_seg_001.mp4", "C:\\Users\\Ana\\capture_seg_002.mp4"}),
            "file '/home/o'\\''brien/Videos/capture_seg_001.mp4'\n"
            "file 'C:/Users/Ana/capture_seg_002.mp4'");
  EXPECT_EQ(ConcatListText({}), "");
  // The list holds absolute paths, which FFmpeg's concat reader refuses unless -safe is 0.
  EXPECT_EQ(ConcatArgs("/p/l.txt", "/p/out.mp4"),
            (std::vector<std::string>{"-hide_banner", "-y", "-f", "concat", "-safe", "0", "-i", "/p/l.txt", "-c",
                                      "copy", "-movflags", "+faststart", "/p/out.mp4"}));
  EXPECT_EQ(RemuxArgs("/p/capture_seg_001.mp4", "/p/raw_capture.mp4"),
            (std::vector<std::string>{"-hide_banner", "-y", "-i", "/p/capture_seg_001.mp4", "-c", "copy", "-movflags",
                                      "+faststart", "/p/raw_capture.mp4"}));
}

TEST(FinalizeSegments, NoneOneAndAFailedJoin) {
  testing::TempDir dir;
  auto ctx = base::Context::Background();
  EXPECT_EQ(finalizeSegments(ctx, dir.path(), {}, dir.file("raw_capture.mp4"), "capture_concat.txt").text(),
            "no se grabó ningún segmento");

  // One segment is copied into the output (the real copy is an integration
  // test); when that cannot run, the segment stays and no list is written.
  testing::WriteFile(dir.file("capture_seg_001.mp4"), "one");
  auto copied = finalizeSegments(ctx, dir.path(), {dir.file("capture_seg_001.mp4")}, dir.file("track_mic.m4a"),
                                 "mic_concat.txt", "korvel-no-such-ffmpeg");
  // rfind(prefix, 0) == 0 means "starts with"; the cause after the prefix is left open.
  EXPECT_EQ(copied.text().rfind("no se pudo finalizar track_mic.m4a: ", 0), 0u) << copied.text();
  EXPECT_EQ(testing::ReadFileOrEmpty(dir.file("capture_seg_001.mp4")), "one");
  EXPECT_FALSE(base::PathExists(dir.file("track_mic.m4a")));
  EXPECT_FALSE(base::PathExists(dir.file("mic_concat.txt")));

  // A join that cannot run leaves the segments and the list behind.
  const std::string folder = dir.file("o'brien");
  testing::WriteFile(base::JoinPath(folder, "a.mp4"), "a");
  testing::WriteFile(base::JoinPath(folder, "b.mp4"), "b");
  std::vector<std::string> segs = {base::JoinPath(folder, "a.mp4"), base::JoinPath(folder, "b.mp4")};
  auto err = finalizeSegments(ctx, folder, segs, base::JoinPath(folder, "raw_capture.mp4"), "capture_concat.txt",
                              "korvel-no-such-ffmpeg");
  EXPECT_EQ(err.text().rfind("error uniendo pausas de grabación (raw_capture.mp4): ", 0), 0u) << err.text();
  EXPECT_TRUE(base::PathExists(segs[0]));
  EXPECT_TRUE(base::PathExists(segs[1]));
  // The apostrophe in the folder name makes this comparison cover the escaping in the written file
  // as well.
  EXPECT_EQ(testing::ReadFileOrEmpty(base::JoinPath(folder, "capture_concat.txt")), ConcatListText(segs));
}

TEST(ExistingFiles, KeepsOnlyNonEmptyFilesInOrder) {
  testing::TempDir dir;
  testing::WriteFile(dir.file("mic_seg_001.m4a"), "x");
  testing::WriteFile(dir.file("mic_seg_002.m4a"), "");
  testing::WriteFile(dir.file("mic_seg_004.m4a"), "y");
  // 002 is empty, 003 was never written and the last path is a folder, so only 001 and 004 remain.
  EXPECT_EQ(existingFiles({dir.file("mic_seg_001.m4a"), dir.file("mic_seg_002.m4a"), dir.file("mic_seg_003.m4a"),
                           dir.file("mic_seg_004.m4a"), dir.path()}),
            (std::vector<std::string>{dir.file("mic_seg_001.m4a"), dir.file("mic_seg_004.m4a")}));
}

}  // namespace
}  // namespace korvel::recorder
