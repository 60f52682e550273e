/*
 * Checks that decoding JSON into a render request or stored settings trims the whitespace around
 * texts and empties a text made only of blanks. Each test sends JSON through Decoded and inspects
 * the struct that comes out. The blank-text test also passes the result to the card words, the
 * timeline and the SRT text, to show what an emptied field turns into further on. The project
 * folder is the exception to trimming: a real name keeps its outer spaces.
 */
#include <gtest/gtest.h>

#include "render/assemble_request.h"
#include "render/render_plan.h"
#include "render/render_settings.h"
#include "render/timeline.h"
#include "support/decoded.h"

namespace korvel::render {
namespace {

using base::Json;

// What the page sends and the request the render then works on.
TEST(RenderRequestDecode, ThePagesValuesArriveClean) {
  AssembleRequest clean;
  clean.project_dir = "/p/Proyecto 1 ";  // a real folder name keeps its own spaces
  clean.output_file_name = "demo.mp4";
  clean.video_title = "Primeros pasos";
  clean.segments = {SegmentInput{1, 0, 4, "Abre el menú", "Menú", std::nullopt, "", 0, {}, {}}};
  clean.webcam = WebcamConfig{true, "", "top-left", 200, "#fff"};
  clean.auto_zoom = AutoZoomConfig{true, 1.5, 0.5, ""};
  BrandKitOptions kit;
  kit.enabled = true;
  kit.brand_name = "Acme";
  kit.tagline = "Hecho con cariño";
  kit.primary_color = "#e11d48";
  kit.watermark_position = "top-right";
  clean.brand_kit = kit;

  const struct {
    const char* what;
    Json sent;
  } cases[] = {
      {"already clean", clean.toJson()},
      {"spaces, tabs and line ends around the texts",
       Json::parse(R"({"project_dir":"/p/Proyecto 1 ","raw_video_path":"   ","output_file_name":" demo.mp4\n",
          "video_title":"\tPrimeros pasos  ",
          "segments":[{"id":1,"start_sec":0,"end_sec":4,"narration":"  Abre el menú\n","caption":" Menú ",
                       "audio_path":" "}],
          "auto_zoom":{"enabled":true,"zoom_factor":1.5,"smooth_sec":0.5,"events_path":"  "},
          "webcam":{"enabled":true,"video_path":"\n","position":" top-left ","size":200,"border_color":" #fff"},
          "brand_kit":{"enabled":true,"brand_name":" Acme ","tagline":"Hecho con cariño\n","primary_color":" #e11d48 ",
                       "logo_path":"  ","watermark_position":"top-right ","intro_video_path":" ",
                       "outro_video_path":"\t"}})")},
      {"no-break spaces", Json::parse(R"({"project_dir":"/p/Proyecto 1 ","output_file_name":"\u00a0demo.mp4",
          "video_title":"Primeros pasos\u00a0","segments":[{"id":1,"end_sec":4,"narration":"\u00a0Abre el menú",
          "caption":"Menú\u00a0"}],"auto_zoom":{"enabled":true,"zoom_factor":1.5,"smooth_sec":0.5},
          "webcam":{"enabled":true,"position":"top-left","size":200,"border_color":"#fff"},
          "brand_kit":{"enabled":true,"brand_name":"Acme\u00a0","tagline":"Hecho con cariño",
                       "primary_color":"#e11d48","watermark_position":"top-right"}})")},
  };
  // Whole requests are compared, so a key left out must decode to the same value as in the
  // expected request: the no-break space case sends no start_sec and still has to give 0.
  for (const auto& c : cases) EXPECT_EQ(testing::Decoded<AssembleRequest>(c.sent), clean) << c.what;
}

// A request of blank texts reads as the request that left them out: the
// render then takes its defaults (the final video's name, the brand's title).
TEST(RenderRequestDecode, BlankTextsReadAsLeftOut) {
  // The step has neither times nor an id, so this also shows that a step with only blank texts
  // still decodes.
  const AssembleRequest blank = testing::Decoded<AssembleRequest>(Json::parse(
      R"({"project_dir":" ","output_file_name":"  ","video_title":"\n","segments":[{"caption":" ","narration":"\t"}],
          "brand_kit":{"enabled":true,"brand_name":"Acme","logo_path":" "}})"));
  EXPECT_EQ(blank.project_dir, "");
  EXPECT_EQ(blank.output_file_name, "");
  // With the title emptied, the brand name fills both lines of the intro card.
  EXPECT_EQ(IntroCardWords(blank.video_title, *blank.brand_kit), (CardWords{"Acme", "Acme"}));
  EXPECT_EQ(blank.brand_kit->logo_path, "");
  const Timeline t = BuildTimeline(blank.segments);
  // The step still takes its place in the timeline; a blank text removes the subtitle, not the
  // entry.
  ASSERT_EQ(t.entries.size(), 1u);
  EXPECT_EQ(t.entries[0].Text, "");
  EXPECT_EQ(FormatSRT(t.entries), "");  // no subtitle for a step of spaces
}

// The project's last render settings, as a file of an older studio may hold them.
TEST(RenderRequestDecode, StoredSettingsAreCleanedAsTheyAreRead) {
  // The brand kit here has no "enabled" key, and its texts are cleaned all the same.
  const RenderSettings s = testing::Decoded<RenderSettings>(Json::parse(
      R"({"video_title":" Alta de clientes ","webcam":{"enabled":true,"video_path":"  "},
          "brand_kit":{"brand_name":" Acme","intro_video_path":" "}})"));
  EXPECT_EQ(s.video_title, "Alta de clientes");
  EXPECT_EQ(s.webcam->video_path, "");
  EXPECT_EQ(s.brand_kit->brand_name, "Acme");
  EXPECT_EQ(s.brand_kit->intro_video_path, "");
}

}  // namespace
}  // namespace korvel::render
