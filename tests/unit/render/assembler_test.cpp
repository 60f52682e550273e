/*
 * Pins the assembler's early refusals and the JSON form of its request and result records. The
 * refusal tests pass the FFmpeg lookup in as a lambda, so they need no FFmpeg on the machine. The
 * record test compares compact dumps as exact strings, which makes key order and the absence of
 * unset parts count, then decodes a request and reads the same parts back.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "render/assembler.h"

namespace korvel::render {
namespace {

TEST(AssembleSegments, RefusesAnEmptyScriptBeforeLookingForFFmpeg) {
  // Still zero after the call only if the segment check comes before the lookup; the empty reports
  // list likewise shows that no progress was announced.
  int lookups = 0;
  Assembler a([&] {
    ++lookups;
    return std::string("/no/ffmpeg");
  });
  std::vector<std::string> reports;
  auto r = a.AssembleSegments(base::Context::Background(), AssembleRequest{},
                              [&](const std::string& t, const std::string&, int) { reports.push_back(t); });
  EXPECT_EQ(r.error().text(), "se necesita al menos un segmento para renderizar");
  EXPECT_EQ(lookups, 0);
  EXPECT_TRUE(reports.empty());
}

TEST(AssembleSegments, ReportsAMissingFFmpeg) {
  Assembler a([] { return std::string(); });
  AssembleRequest req;
  // One default segment gets past the empty-script check, so the empty path from the lookup is
  // what ends the call.
  req.segments.resize(1);
  auto r = a.AssembleSegments(base::Context::Background(), req);
  EXPECT_EQ(r.error().text(), "no se encontró FFmpeg en el equipo");
}

TEST(RenderRecords, OptionalPartsAreLeftOutAndReadBack) {
  AssembleRequest req;
  req.project_dir = "/p";
  req.raw_video_path = "/p/raw_capture.mp4";
  req.segments.resize(1);
  req.segments[0].id = 3;
  req.segments[0].end_sec = 2.5;
  // Unset parts such as highlight_box and webcam have no key, while plain fields like narration
  // are written even when empty.
  EXPECT_EQ(base::DumpJsonCompact(req.toJson()),
            R"({"project_dir":"/p","raw_video_path":"/p/raw_capture.mp4","burn_subtitles":false,)"
            R"("highlight_areas":false,"segments":[{"id":3,"start_sec":0,"end_sec":2.5,"narration":"",)"
            R"("caption":"","audio_path":"","audio_dur_sec":0}]})");

  auto parsed = base::DecodeRecord<AssembleRequest>(
      R"({"project_dir":"/p","burn_subtitles":true,"segments":[{"id":1,"highlight_box":{"x":0.1,"y":0.2,"w":0.3,"h":0.4}}],)"
      R"("auto_zoom":{"enabled":true,"zoom_factor":1.5},"brand_kit":{"enabled":true,"brand_name":"Acme"},)"
      R"("webcam":{"enabled":true,"size":240,"position":"top-left"},"audio_mix":{"enabled":true,"mic_volume":0.5}})");
  ASSERT_TRUE(parsed.ok()) << parsed.error().text();
  const AssembleRequest& q = *parsed;
  EXPECT_TRUE(q.burn_subtitles);
  ASSERT_EQ(q.segments.size(), 1u);
  EXPECT_EQ(q.segments[0].highlight_box, (HighlightBox{0.1, 0.2, 0.3, 0.4}));
  // ASSERT ends the test here if a part is missing; with EXPECT the lines below would dereference
  // an empty optional.
  ASSERT_TRUE(q.auto_zoom && q.brand_kit && q.webcam && q.audio_mix);
  EXPECT_DOUBLE_EQ(q.auto_zoom->zoom_factor, 1.5);
  EXPECT_EQ(q.brand_kit->brand_name, "Acme");
  EXPECT_EQ(q.webcam->size, 240);
  EXPECT_DOUBLE_EQ(q.audio_mix->mic_volume, 0.5);
  // smooth_sec was not in the input, yet a part that is present writes it as 0.
  EXPECT_EQ(base::DumpJsonCompact(q.auto_zoom->toJson()), R"({"enabled":true,"zoom_factor":1.5,"smooth_sec":0})");
  EXPECT_EQ(base::DumpJsonCompact(q.webcam->toJson()), R"({"enabled":true,"position":"top-left","size":240})");

  // A key of the wrong type is reported and the rest is kept.
  auto bad = base::DecodeRecord<AssembleRequest>(R"({"project_dir":"/p","burn_subtitles":"yes"})");
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad->project_dir, "/p");

  AssembleResult res;
  res.video_path = "/p/tutorial_final.mp4";
  res.subtitles_path = "/p/subtitles.srt";
  res.total_duration_sec = 12;
  res.freeze_added_sec = 1.15;
  res.segments_count = 2;
  // applied_effects is still empty and so has no key; once filled below, it is written in
  // insertion order.
  EXPECT_EQ(base::DumpJsonCompact(res.toJson()),
            R"({"video_path":"/p/tutorial_final.mp4","subtitles_path":"/p/subtitles.srt","total_duration_sec":12,)"
            R"("freeze_added_sec":1.15,"segments_count":2})");
  res.applied_effects = {"Auto-Zoom", "Webcam"};
  EXPECT_EQ(base::DumpJsonCompact(res.toJson()["applied_effects"]), R"(["Auto-Zoom","Webcam"])");
}

}  // namespace
}  // namespace korvel::render
