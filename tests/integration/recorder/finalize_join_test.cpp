#include <gtest/gtest.h>

#include "base/context.h"
#include "base/files.h"
#include "media/probe.h"
#include "recorder/finalize.h"
#include "recorder/finish.h"
#include "recorder/pipewire_capture_args.h"
#include "recorder/session_journal.h"
#include "support/test_support.h"

using namespace korvel;
using korvel::testing::TempDir;

// A pause pressed before the capture's first frame leaves an MP4 with no track.
// Joined as it is, it makes the whole recording fail; it must be passed over.
TEST(FinalizeJoin, TracklessSegmentIsLeftOutOfTheJoin) {
  TempDir dir;
  const std::string first = dir.file("capture_seg_001.mp4");
  const std::string empty = dir.file("capture_seg_002.mp4");
  const std::string third = dir.file("capture_seg_003.mp4");
  korvel::testing::MakeTestVideo(first, 1.0, 160, 90);
  korvel::testing::RunFFmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30", "-t", "0", "-c:v", "libx264", empty});
  korvel::testing::MakeTestVideo(third, 1.0, 160, 90);
  ASSERT_TRUE(recorder::IsEmptyMP4(empty));
  EXPECT_FALSE(recorder::IsEmptyMP4(first));
  EXPECT_FALSE(recorder::IsEmptyMP4(dir.file("missing.mp4")));

  const std::vector<std::string> all = {first, empty, third};
  EXPECT_EQ(recorder::WithoutEmptySegments(all), (std::vector<std::string>{first, third}));
  const std::string out = dir.file("raw_capture.mp4");
  base::Error err = recorder::finalizeSegments(base::Context::Background(), dir.path(),
                                               recorder::WithoutEmptySegments(all), out, "capture_concat.txt");
  ASSERT_FALSE(err) << err.text();
  EXPECT_NEAR(media::ProbeVideoDuration(base::Context::Background(), out), 2.0, 0.2);
}

namespace {

// An MP4 box: four bytes of size, the type, the payload.
std::string box(const std::string& type, const std::string& payload) {
  const uint32_t n = static_cast<uint32_t>(8 + payload.size());
  std::string out{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                  static_cast<char>(n)};
  return out + type + payload;
}

// A track whose sample-size table ("stsz" or "stz2") counts `samples`.
std::string track(uint32_t samples, const char* table = "stsz") {
  const std::string count{static_cast<char>(samples >> 24), static_cast<char>(samples >> 16),
                          static_cast<char>(samples >> 8), static_cast<char>(samples)};
  const std::string sizes = box(table, std::string(8, '\0') + count);
  return box("trak", box("tkhd", std::string(84, '\0')) +
                         box("mdia", box("mdhd", std::string(24, '\0')) +
                                         box("minf", box("stbl", box("stsd", std::string(8, '\0')) + sizes))));
}

}  // namespace

// What the capture leaves when a stretch saw no frame: FFmpeg's file has no
// track; GStreamer's fragmented file (measured from a Wayland segment on a
// screen that never changed: ftyp, moov with one track whose tables are
// empty, mfra) has a track and no sample. Files with samples, or cut short
// (a capture killed mid-box), are never taken for empty.
TEST(FinalizeJoin, EmptySegmentsAreToldFromOnesWithSamples) {
  TempDir dir;
  const std::string ftyp = box("ftyp", std::string("mp42\0\0\0\0mp42isom", 16));
  const std::string mvhd = box("mvhd", std::string(100, '\0'));
  const std::string moofWithData = box("moof", box("mfhd", std::string(8, '\0'))) + box("mdat", "frame");
  const struct {
    const char* name;
    std::string bytes;
    bool empty;
  } cases[] = {
      {"no track", ftyp + box("moov", mvhd), true},
      {"track without samples, no fragment", ftyp + box("moov", mvhd + track(0)) + box("mfra", std::string(16, '\0')),
       true},
      {"two empty tracks", ftyp + box("moov", mvhd + track(0) + track(0, "stz2")), true},
      {"fragments after an empty table", ftyp + box("moov", mvhd + track(0)) + moofWithData, false},
      {"samples in the table", ftyp + box("moov", mvhd + track(150)) + box("mdat", "frames"), false},
      {"samples in the compact table", ftyp + box("moov", mvhd + track(3, "stz2")), false},
      {"one empty track, one with samples", ftyp + box("moov", mvhd + track(0) + track(9)), false},
      {"cut short in the middle of a box", (ftyp + box("moov", mvhd + track(0))).substr(0, 60), false},
      {"no moov yet", ftyp, false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("seg.mp4");
    korvel::testing::WriteFile(path, c.bytes);
    EXPECT_EQ(recorder::IsEmptyMP4(path), c.empty) << c.name;
  }
}

// A Wayland recording the studio did not stop (it died during a pause)
// leaves its kept picture beside the segments; the recovery keeps the video
// and nothing else of the capture.
TEST(FinalizeJoin, RecoveryLeavesNoKeptPictureBehind) {
  TempDir dir;
  korvel::testing::MakeTestVideo(dir.file("capture_seg_001.mp4"), 1.0, 160, 90);
  korvel::testing::WriteFile(dir.file(recorder::kLastFrameFile), "png");
  recorder::SessionJournal j;
  j.fps = 30;
  j.segments = {"capture_seg_001.mp4"};
  ASSERT_FALSE(recorder::SaveSessionJournal(dir.path(), j));
  auto kept = recorder::FinishInterrupted(base::Context::Background(), dir.path());
  ASSERT_TRUE(kept.ok()) << kept.error().text();
  EXPECT_NEAR(kept->duration_sec, 1.0, 0.1);
  EXPECT_FALSE(base::PathExists(dir.file(recorder::kLastFrameFile)));
  EXPECT_FALSE(base::PathExists(dir.file("capture_seg_001.mp4")));
}

// The click log is written as the recording ends. One that cannot be written
// counts no clicks and says why, beside a recording that is otherwise whole.
TEST(FinishRecording, AClickLogThatCannotBeWrittenCountsNoClicksAndSaysWhy) {
  for (const bool blocked : {false, true}) {
    TempDir dir;
    recorder::FinishPlan plan;
    plan.dir = dir.path();
    plan.screenWidth = 160;
    plan.screenHeight = 90;
    plan.segments = {dir.file("capture_seg_001.mp4")};
    korvel::testing::MakeTestVideo(plan.segments[0], 1.0, 160, 90);
    project::InputEvent click;
    click.type = "click";
    click.button = "left";
    plan.events = {click, click};
    // A folder where the log goes: the file cannot take its place.
    if (blocked) {
      ASSERT_FALSE(base::MkdirAll(dir.file("events.json/kept")));
    }

    auto r = recorder::FinishRecording(base::Context::Background(), plan);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_GT(r->duration_sec, 0.5) << blocked;
    if (!blocked) {
      EXPECT_EQ(r->clicks_count, 2);
      EXPECT_EQ(r->events_json_path, dir.file("events.json"));
      EXPECT_TRUE(r->missing_sources.empty());
      continue;
    }
    EXPECT_EQ(r->clicks_count, 0);
    EXPECT_EQ(r->events_json_path, "");
    ASSERT_EQ(r->missing_sources.size(), 1u);
    EXPECT_EQ(r->missing_sources[0].rfind("registro de clics: no se pudo guardar events.json (", 0), 0u)
        << r->missing_sources[0];
  }
}
