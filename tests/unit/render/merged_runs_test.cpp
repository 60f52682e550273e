/*
 * Checks how several FFmpeg command lines become one process with several outputs, and how a
 * number of items is divided into consecutive groups. Merging has to renumber input indices and
 * rename filter labels, because both are shared by the whole command line.
 */
#include <gtest/gtest.h>

#include "render/merged_runs.h"

namespace korvel::render {
namespace {

using Args = std::vector<std::string>;

TEST(MergeFFmpegRuns, LaterRunsTakeTheInputsAfterTheEarlierOnesAndLabelsOfTheirOwn) {
  const Args voice = {"-y", "-i", "v1.wav", "-af", "apad=whole_dur=2.000", "-map", "0:a:0", "-t", "2.0", "a.wav"};
  // This run calls its inputs 0 and 1. One input of the voice run comes before them, so they
  // become 1 and 2, and its labels gain the suffix _1 to stay unique. The -ss must stay right
  // before the second -i, as it applies to the next input.
  const Args mix = {"-y",
                    "-i",
                    "v2.wav",
                    "-ss",
                    "2.000",
                    "-i",
                    "mic.m4a",
                    "-filter_complex",
                    "[0:a]volume=1.00[a_narr];[1:a]volume=0.19[a_mic];[a_narr][a_mic]amix=inputs=2[a_mix]",
                    "-map",
                    "[a_mix]",
                    "-t",
                    "3.0",
                    "b.wav"};
  // Three inputs precede this one, so 0:a:0 becomes 3:a:0. Its -f lavfi has to stay ahead of its
  // own -i.
  const Args silent = {"-y", "-f", "lavfi", "-i", "anullsrc", "-map", "0:a:0", "-t", "1.0", "c.wav"};
  EXPECT_EQ(MergeFFmpegRuns({voice}), voice);
  EXPECT_TRUE(MergeFFmpegRuns({}).empty());
  // The global -y is kept once, at the front.
  EXPECT_EQ(MergeFFmpegRuns({voice, mix, silent}),
            (Args{"-y",
                  "-i",
                  "v1.wav",
                  "-af",
                  "apad=whole_dur=2.000",
                  "-map",
                  "0:a:0",
                  "-t",
                  "2.0",
                  "a.wav",
                  "-i",
                  "v2.wav",
                  "-ss",
                  "2.000",
                  "-i",
                  "mic.m4a",
                  "-filter_complex",
                  "[1:a]volume=1.00[a_narr_1];[2:a]volume=0.19[a_mic_1];[a_narr_1][a_mic_1]amix=inputs=2[a_mix_1]",
                  "-map",
                  "[a_mix_1]",
                  "-t",
                  "3.0",
                  "b.wav",
                  "-f",
                  "lavfi",
                  "-i",
                  "anullsrc",
                  "-map",
                  "3:a:0",
                  "-t",
                  "1.0",
                  "c.wav"}));
}

TEST(EvenGroups, ConsecutiveAndAsEvenAsCanBe) {
  using Groups = std::vector<std::pair<size_t, size_t>>;
  // Each pair is a first index and a count. 10 / 3 leaves a remainder of 1, which goes to the
  // first group: 4, 3, 3.
  EXPECT_EQ(EvenGroups(10, 3), (Groups{{0, 4}, {4, 3}, {7, 3}}));
  // There are never more groups than items, and a request for zero groups counts as one.
  EXPECT_EQ(EvenGroups(2, 7), (Groups{{0, 1}, {1, 1}}));
  EXPECT_EQ(EvenGroups(5, 0), (Groups{{0, 5}}));
  EXPECT_TRUE(EvenGroups(0, 4).empty());
}

}  // namespace
}  // namespace korvel::render
