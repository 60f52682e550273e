// The batch command line: what it accepts, and the render request it builds
// from a project's script and its last render's settings.
#include "app/batch_command.h"

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace korvel::app {
namespace {

using Kind = BatchCommand::Kind;

// Each row pairs a command's words with the full message it must give, so a reworded error fails
// here too. The rows cover both spellings of an option, `--title=...` and `--lang en`. They also
// show that options belong to a job: `--zoom` parses for render but is refused for guide.
TEST(ParseBatchCommand, JobsOptionsAndMistakes) {
  const struct {
    std::vector<std::string> args;
    std::string error;  // "" when it parses
  } cases[] = {
      {{"render", "20270104-093000"}, ""},
      {{"render", "/home/ana/Videos/KORVEL Studio/p", "--subtitles", "--zoom", "--output", "v.mp4"}, ""},
      {{"render", "p", "--title=Mi tutorial", "--highlight"}, ""},
      {{"dub", "p", "--lang", "en", "--sync", "fit_speed", "--subtitles"}, ""},
      {{"guide", "p", "--quiz", "--answers"}, ""},
      {{"render"}, "falta el proyecto: korvel-studio render PROYECTO"},
      {{"render", "a", "b"}, "render trabaja con un solo proyecto; sobra: b"},
      {{"render", "p", "--lang", "en"}, "opción desconocida para render: --lang"},
      {{"guide", "p", "--zoom"}, "opción desconocida para guide: --zoom"},
      {{"dub", "p"}, "falta el idioma del doblaje: --lang CÓDIGO (por ejemplo --lang en)"},
      {{"dub", "p", "--lang"}, "falta el valor después de --lang"},
      {{"dub", "p", "--lang", "en", "--sync", "stretch"}, "--sync espera freeze o fit_speed: stretch"},
      // The video goes into the project folder, never elsewhere.
      {{"render", "p", "--output", "../../.bashrc"},
       "--output espera un nombre de archivo sin carpetas: ../../.bashrc"},
      {{"render", "p", "--output=.."}, "--output espera un nombre de archivo sin carpetas: .."},
  };
  for (const auto& c : cases) {
    auto got = ParseBatchCommand(c.args);
    // Labels a failing row by its job and last word; a one-word command would otherwise print the
    // same word twice.
    std::string shown = c.args.size() > 1 ? c.args[0] + " " + c.args.back() : c.args[0];
    if (c.error.empty()) {
      // The streamed text is evaluated only when the expectation fails, so `error()` is not read
      // on a command that parsed.
      EXPECT_TRUE(got.ok()) << shown << ": " << got.error().text();
    } else {
      // An ASSERT here leaves the whole test, so the rows after it are not tried; it keeps the
      // next line from reading an error that is not there.
      ASSERT_FALSE(got.ok()) << shown;
      EXPECT_EQ(got.error().text(), c.error) << shown;
    }
  }
  // The title holds a space but is one argument: the parser receives words already split by the
  // shell and must not split them again.
  auto render = ParseBatchCommand({"render", "p", "--subtitles", "--zoom", "--output", "v.mp4", "--title=Mi tutorial"});
  ASSERT_TRUE(render.ok());
  EXPECT_EQ(render->kind, Kind::Render);
  EXPECT_EQ(render->project, "p");
  EXPECT_TRUE(render->subtitles);
  EXPECT_TRUE(render->zoom);
  // Not asked for above, so it must stay off while its neighbours are on.
  EXPECT_FALSE(render->highlight);
  EXPECT_EQ(render->output, "v.mp4");
  EXPECT_EQ(render->title, "Mi tutorial");
  auto dub = ParseBatchCommand({"dub", "p", "--lang=pt", "--sync", "freeze"});
  ASSERT_TRUE(dub.ok());
  EXPECT_EQ(dub->kind, Kind::Dub);
  EXPECT_EQ(dub->language, "pt");
  EXPECT_EQ(dub->sync_mode, "freeze");
}

// The job's name comes first; the studio's own options stay as they were.
TEST(ParseCommandLine, ABatchJobIsItsOwnAction) {
  // The job's own fields arrive in `batch`, filled in by the same rules as ParseBatchCommand.
  CommandLine render = ParseCommandLine({"render", "p"});
  EXPECT_EQ(render.action, CommandLine::Action::Batch);
  EXPECT_EQ(render.batch.project, "p");
  // Help wins even after a complete job, so nothing is run for that line.
  EXPECT_EQ(ParseCommandLine({"guide", "p", "--help"}).action, CommandLine::Action::Help);
  // The message from the batch parser must come through unchanged; it is the same text as in the
  // table above.
  CommandLine wrong = ParseCommandLine({"dub", "p"});
  EXPECT_EQ(wrong.action, CommandLine::Action::Error);
  EXPECT_EQ(wrong.error, "falta el idioma del doblaje: --lang CÓDIGO (por ejemplo --lang en)");
  // Only as the first word: a project cannot be named "--demo-cloud".
  EXPECT_EQ(ParseCommandLine({"--demo-cloud", "render"}).action, CommandLine::Action::Error);
  EXPECT_NE(StudioUsage().find("korvel-studio render|dub|guide PROYECTO"), std::string::npos);
}

// Two steps that meet at 2.5 s and differ in what they carry: the first has a caption, a highlight
// box and a voice clip, the second has none of these but has a cut and a redaction. Between them
// they show both filled and absent fields reaching the request.
project::Script twoStepScript() {
  project::Script script;
  script.title = "Crear una factura";
  project::ScriptStep a;
  a.id = 1;
  a.start_sec = 0;
  a.end_sec = 2.5;
  a.narration = "Abre el menú.";
  a.caption = "Menú";
  a.highlight_box = api::HighlightBox{10, 20, 30, 40};
  a.audio_path = "/p/audio/seg_001.wav";
  a.audio_dur_sec = 1.84;
  project::ScriptStep b;
  b.id = 2;
  b.start_sec = 2.5;
  b.end_sec = 4;
  b.narration = "Guarda.";
  // Lies inside the step's own 2.5 to 4 span.
  b.cuts = {{3, 3.5}};
  b.redactions = {{2.5, 4, 0.1, 0.1, 0.2, 0.2}};
  script.segments = {a, b};
  return script;
}

// Builds three requests from the same script, changing only the last settings and the command, so
// any difference between them comes from those two.
TEST(BatchRenderRequest, IsTheScreensRequestForTheProject) {
  render::RenderSettings none;
  BatchCommand plain;
  render::AssembleRequest req = BatchRenderRequest("/p", twoStepScript(), none, plain);
  EXPECT_EQ(req.project_dir, "/p");
  EXPECT_EQ(req.raw_video_path, "/p/raw_capture.mp4");
  EXPECT_EQ(req.output_file_name, "tutorial_final.mp4");
  // Neither the settings nor the command names a title, so the script's own is used.
  EXPECT_EQ(req.video_title, "Crear una factura");
  EXPECT_FALSE(req.burn_subtitles);
  EXPECT_FALSE(req.highlight_areas);
  EXPECT_FALSE(req.auto_zoom.has_value());
  EXPECT_FALSE(req.webcam.has_value());
  EXPECT_FALSE(req.brand_kit.has_value());
  EXPECT_FALSE(req.audio_mix.has_value());
  // Every step as the script holds it, voice clip included.
  ASSERT_EQ(req.segments.size(), 2u);
  // Comparing the whole text also catches extra keys: this step has no cuts or redactions, and
  // none may appear.
  EXPECT_EQ(req.segments[0].toJson().dump(),
            R"({"id":1,"start_sec":0,"end_sec":2.5,"narration":"Abre el menú.","caption":"Menú",)"
            R"("highlight_box":{"x":10,"y":20,"w":30,"h":40},"audio_path":"/p/audio/seg_001.wav",)"
            R"("audio_dur_sec":1.84})");
  EXPECT_EQ(req.segments[1].id, 2);
  EXPECT_EQ(req.segments[1].audio_path, "");
  EXPECT_EQ(req.segments[1].cuts, twoStepScript().segments[1].cuts) << "the step's edits come along";
  EXPECT_EQ(req.segments[1].redactions, twoStepScript().segments[1].redactions);

  // The last render's effects come along; the command adds to them.
  render::RenderSettings last;
  last.video_title = "Facturas 101";
  last.highlight_areas = true;
  // 1.8 differs from the default 1.4 checked further down, so a command that overwrote the
  // project's zoom would show.
  last.auto_zoom = render::AutoZoomConfig{true, 1.8, 0.3, ""};
  last.webcam = render::WebcamConfig{};
  last.webcam->enabled = true;
  BatchCommand more;
  more.subtitles = true;
  more.zoom = true;  // already on: the project's own factor stays
  more.output = "v2.mp4";
  req = BatchRenderRequest("/p", twoStepScript(), last, more);
  EXPECT_EQ(req.video_title, "Facturas 101");
  EXPECT_TRUE(req.burn_subtitles);
  // The command did not ask for highlights; they stay on because the last render had them.
  EXPECT_TRUE(req.highlight_areas);
  ASSERT_TRUE(req.auto_zoom.has_value());
  EXPECT_DOUBLE_EQ(req.auto_zoom->zoom_factor, 1.8);
  ASSERT_TRUE(req.webcam.has_value());
  EXPECT_TRUE(req.webcam->enabled);
  EXPECT_EQ(req.output_file_name, "v2.mp4");

  // Zoom asked where the project had none: the screen's default factor.
  BatchCommand zoom;
  zoom.zoom = true;
  zoom.title = "Otro título";
  req = BatchRenderRequest("/p", twoStepScript(), none, zoom);
  ASSERT_TRUE(req.auto_zoom.has_value());
  EXPECT_TRUE(req.auto_zoom->enabled);
  EXPECT_DOUBLE_EQ(req.auto_zoom->zoom_factor, 1.4);
  EXPECT_DOUBLE_EQ(req.auto_zoom->smooth_sec, 0.5);
  // The command's title wins over the script's "Crear una factura".
  EXPECT_EQ(req.video_title, "Otro título");
}

TEST(BatchDubRequest, TheDubsOwnChoicesWithTheCommandsOnTop) {
  dubbing::DubProject dub;
  dub.target_language = "en";
  dub.sync_mode = "fit_speed";
  dub.mix_original_audio = true;
  dub.original_audio_volume = 0.15;
  dub.burn_subtitles = true;
  BatchCommand cmd;
  cmd.language = "en";
  dubbing::RenderRequest req = BatchDubRequest("/p", dub, cmd);
  // The command leaves the sync mode empty and subtitles off, and neither erases the dub's choice:
  // "fit_speed" and true both remain.
  EXPECT_EQ(req.toJson().dump(),
            R"({"project_dir":"/p","target_language":"en","sync_mode":"fit_speed","mix_original_audio":true,)"
            R"("original_audio_volume":0.15,"burn_subtitles":true})");
  // Switched off so that the true expected below can come only from the command.
  dub.burn_subtitles = false;
  cmd.sync_mode = "freeze";
  cmd.subtitles = true;
  req = BatchDubRequest("/p", dub, cmd);
  EXPECT_EQ(req.sync_mode, "freeze");
  EXPECT_TRUE(req.burn_subtitles);
}

TEST(BatchProjectDir, ANameIsAFolderOfTheProjectsFolder) {
  EXPECT_EQ(BatchProjectDir("20270104-093000", "/home/ana/Videos/KORVEL Studio"),
            "/home/ana/Videos/KORVEL Studio/20270104-093000");
  // A value with a slash is taken as a path and returned as it is; only a bare name is joined to
  // the projects folder.
  EXPECT_EQ(BatchProjectDir("/srv/p", "/home/ana/Videos/KORVEL Studio"), "/srv/p");
  EXPECT_EQ(BatchProjectDir("./p", "/x"), "./p");
}

TEST(BatchProgressLine, PercentTitleAndDetail) {
  // The number is padded to three columns, so 42 and 100 line up.
  EXPECT_EQ(BatchProgressLine("Renderizando", "paso 3 de 5", 42), "[ 42%] Renderizando: paso 3 de 5");
  EXPECT_EQ(BatchProgressLine("Listo", "", 100), "[100%] Listo");
  // A percent below zero shows as 0, and an empty detail also drops the colon.
  EXPECT_EQ(BatchProgressLine("Preparando", "", -5), "[  0%] Preparando");
}

}  // namespace
}  // namespace korvel::app
