/*
 * Tests the step times of a render: fitting the script to the recording's length, laying the steps
 * end to end with frozen pictures where a voice runs longer, and printing the result as SRT. Steps
 * are built by decoding JSON through seg, so blank texts are emptied before the timeline sees
 * them. BuildTimeline's entries carry the index, times and text that FormatSRT prints.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/timeline.h"
#include "support/decoded.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

// A step as the page sends it.
SegmentInput seg(double start, double end, double voice = 0, std::string caption = "", std::string narration = "") {
  return testing::Decoded<SegmentInput>({{"start_sec", start},
                                         {"end_sec", end},
                                         {"audio_dur_sec", voice},
                                         {"caption", caption},
                                         {"narration", narration}});
}

// A subtitle text as it is when a step's caption is sent blank.
std::string blankCaption(const char* sent) { return seg(0, 1, 0, sent).caption; }

std::vector<std::pair<double, double>> spans(const std::vector<SegmentInput>& v) {
  std::vector<std::pair<double, double>> out;
  for (const auto& s : v) out.emplace_back(s.start_sec, s.end_sec);
  return out;
}

using Spans = std::vector<std::pair<double, double>>;

// Gaps shrink only if the last end lies more than 0.5 s past the recording. In the first case 60
// exceeds 40, so the 30 s gap becomes 2.5 s and the later steps move back by 27.5 s: 40 becomes
// 12.5. After that, times are clamped to the recording and a step keeps at least 0.5 s, even by
// moving its start, as 39.8 to 39.5. A recording of 0.5 s leaves the steps as they are.
TEST(NormalizeSegments, CompactsLongGapsOnlyWhenTheScriptRunsPastTheRecording) {
  const struct {
    const char* name;
    Spans in;
    double duration;
    Spans out;
  } cases[] = {
      {"30 s gap shrinks to 2.5 s", {{0, 10}, {40, 50}, {50, 60}}, 40, {{0, 10}, {12.5, 22.5}, {22.5, 32.5}}},
      {"a gap of exactly 15 s stays", {{0, 10}, {25, 41}}, 40, {{0, 10}, {25, 40}}},
      {"within 0.5 s of the end: no compaction", {{0, 5}, {30, 40.4}}, 40, {{0, 5}, {30, 40}}},
      {"start past the end is pulled in", {{39.8, 40}}, 40, {{39.5, 40}}},
      {"too short a step is lengthened", {{10.0, 10.2}}, 40, {{10.0, 10.5}}},
      {"end past the recording is cut", {{30, 45}}, 40, {{30, 40}}},
      {"negative start", {{-2, 3}}, 40, {{0, 3}}},
      {"recording of exactly 0.5 s: untouched", {{3, 9}}, 0.5, {{3, 9}}},
  };
  for (const auto& c : cases) {
    std::vector<SegmentInput> in;
    for (auto [a, b] : c.in) in.push_back(seg(a, b));
    auto out = spans(NormalizeSegmentsToVideoDuration(in, c.duration));
    // The loop below indexes both lists, so their sizes have to match first.
    ASSERT_EQ(out.size(), c.out.size()) << c.name;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i].first, c.out[i].first, 1e-9) << c.name << " #" << i;
      EXPECT_NEAR(out[i].second, c.out[i].second, 1e-9) << c.name << " #" << i;
    }
    EXPECT_EQ(spans(in), c.in) << c.name << ": the input list must not change";
  }
  EXPECT_TRUE(NormalizeSegmentsToVideoDuration({}, 40).empty());
}

// A freeze lasts until 0.15 s after the voice: 5 + 0.15 - 4 = 1.15. An excess of 0.05 s is too
// small to hold the picture for. A step without length gets 0.25 s, so no entry is empty.
TEST(BuildTimeline, FreezesOnlyForAVoiceClearlyLongerThanItsPicture) {
  const struct {
    double start, end, voice;
    double length, freeze;
  } cases[] = {
      {0, 4.0, 4.05, 4.0, 0},  // 0.05 s over: cut at the picture's end
      {0, 4.0, 5.0, 5.15, 1.15},  // held until 0.15 s after the voice
      {0, 4.0, 2.0, 4.0, 0},  // shorter voice: the rest of the picture plays
      {7, 7, 0, 0.25, 0},  // zero length gets the minimum picture
  };
  for (const auto& c : cases) {
    Timeline t = BuildTimeline({seg(c.start, c.end, c.voice)});
    ASSERT_EQ(t.entries.size(), 1u);
    EXPECT_NEAR(t.entries[0].EndSec - t.entries[0].StartSec, c.length, 1e-9) << c.voice;
    EXPECT_NEAR(t.entries[0].FreezeSec, c.freeze, 1e-9) << c.voice;
  }
}

TEST(BuildTimeline, ChainsStepsAndTotals) {
  // Start times in the recording, 10 and 20, don't matter to the result: the entries run 0 to
  // 5.15, 5.15 to 7.15 and 7.15 to 10.15.
  Timeline t = BuildTimeline({seg(0, 4, 5, "  Abre el menú "), seg(10, 12, 0, "   ", " Pulsa Guardar\n"), seg(20, 23)});
  ASSERT_EQ(t.entries.size(), 3u);
  EXPECT_EQ(t.entries[0].Index, 1);
  EXPECT_EQ(t.entries[0].StartSec, 0);
  EXPECT_DOUBLE_EQ(t.entries[1].StartSec, t.entries[0].EndSec);
  EXPECT_DOUBLE_EQ(t.entries[2].StartSec, t.entries[1].EndSec);
  EXPECT_EQ(t.entries[0].Text, "Abre el menú");
  EXPECT_EQ(t.entries[1].Text, "Pulsa Guardar");  // blank caption: the narration
  EXPECT_EQ(t.entries[2].Text, "");
  EXPECT_NEAR(t.total_sec, 5.15 + 2 + 3, 1e-9);
  EXPECT_NEAR(t.freeze_sec, 1.15, 1e-9);

  Timeline empty = BuildTimeline({});
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_EQ(empty.total_sec, 0);
  EXPECT_EQ(empty.freeze_sec, 0);
}

TEST(BuildTimeline, MeasuresAVoiceWithoutAKnownLength) {
  testing::TempDir dir;
  // A 2 s mono 16-bit WAV at 8000 Hz, written by hand.
  std::string data(2 * 8000 * 2, '\0');
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // The short literals contain zero bytes, so their size of 4 is given explicitly; without it the
  // string would end at the first zero.
  std::string wav = "RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) +
                    le32(8000) + le32(16000) + std::string("\x02\x00\x10\x00", 4) + "data" + le32(data.size()) + data;
  testing::WriteFile(dir.file("v.wav"), wav);
  SegmentInput s = seg(0, 1);
  s.audio_path = dir.file("v.wav");
  Timeline t = BuildTimeline({s});
  // The step names no voice length, so it is measured from the file: 2 + 0.15 - 1 = 1.15. When the
  // file can't be found, as below, the step simply gets no freeze.
  EXPECT_NEAR(t.entries[0].FreezeSec, 1.15, 1e-6);
  s.audio_path = dir.file("missing.wav");
  EXPECT_EQ(BuildTimeline({s}).entries[0].FreezeSec, 0);
}

TEST(FormatSRTTime, RoundsAndPrintsHours) {
  // Rounding to milliseconds comes before the split into units, so 59.9996 carries over into a
  // full minute. Hours grow past two digits, and negative, infinite or NaN times print as zero.
  const struct {
    double in;
    const char* out;
  } cases[] = {{0, "00:00:00,000"},
               {-3, "00:00:00,000"},
               {12.3456, "00:00:12,346"},
               {59.9996, "00:01:00,000"},
               {3661.25, "01:01:01,250"},
               {360000.5, "100:00:00,500"},
               {std::numeric_limits<double>::infinity(), "00:00:00,000"},
               {std::nan(""), "00:00:00,000"}};
  for (const auto& c : cases) EXPECT_EQ(formatSRTTime(c.in), c.out) << c.in;
}

TEST(FormatSRT, SkipsEntriesWithoutTextAndKeepsTheirNumbers) {
  // The second entry has a blank text and is left out, yet the third keeps its number 3, so a
  // subtitle's number still matches its step.
  std::vector<TimelineEntry> entries = {
      {1, 0, 2.5, "Uno", 0}, {2, 2.5, 4, blankCaption("  "), 0}, {3, 4, 6.25, "Tres: fin", 0}};
  EXPECT_EQ(FormatSRT(entries),
            "1\n00:00:00,000 --> 00:00:02,500\nUno\n\n"
            "3\n00:00:04,000 --> 00:00:06,250\nTres: fin\n\n");
  EXPECT_EQ(FormatSRT({}), "");
  EXPECT_EQ(FormatSRT({{1, 0, 1, "", 0}}), "");
}

}  // namespace
}  // namespace korvel::render
