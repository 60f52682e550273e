// Generate and RecaptureFrame on real recordings: one screenshot per step at
// the step's moment, the stored guide, and the script made from the video alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "eduguide/generator.h"
#include "media/probe.h"
#include "support/media_check.h"
#include "support/test_support.h"

namespace korvel::eduguide {
namespace {

using korvel::testing::check::MakeBrightnessRamp;
using korvel::testing::check::MeanLuma;
using korvel::testing::check::RampSecond;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the generator on small recordings whose brightness grows with time, so the mean luma of a
// screenshot tells which second it was taken from. Generate is followed from script to screenshots
// to the stored guide, including the cases where the script has no segments or the recording
// cannot be read. RecaptureFrame is tested on its own: it replaces one step's image and leaves the
// guide file alone. The two treat a bad recording differently: Generate still succeeds without
// images, while RecaptureFrame returns an error.
base::Context bg() { return base::Context::Background(); }

// Three steps of two seconds each, which fit the six-second recording exactly; only the second has
// a highlight box.
const char* kThreeStepScript = R"({"title":"Alta de clientes","description":"","tags":["CRM"],"segments":[
  {"id":1,"start_sec":0,"end_sec":2,"narration":"Abre el módulo del CRM","caption":"Abrir el CRM"},
  {"id":2,"start_sec":2,"end_sec":4,"narration":"Completa la ficha del cliente","caption":"Completar ficha",
   "highlight_box":{"x":0.1,"y":0.2,"w":0.3,"h":0.2}},
  {"id":3,"start_sec":4,"end_sec":6,"narration":"Guarda el registro","caption":"Guardar"}]})";

TEST(GenerateOnRecording, OneScreenshotPerStepAtItsMoment) {
  korvel::testing::TempDir project;
  MakeBrightnessRamp(project.file("raw_capture.mp4"), 6);
  korvel::testing::WriteFile(project.file("script.json"), kThreeStepScript);
  Generator gen(nullptr);
  GenerateRequest req;
  req.project_dir = project.path();
  req.question_count = 4;
  std::vector<std::string> details;
  auto g = gen.Generate(bg(), req, [&](const std::string& title, const std::string& detail, int p) {
    // Other stages report through the same callback, so only the reports with the screenshot title
    // are kept, each joined to its percentage.
    if (title == "Extrayendo capturas de pantalla...") details.push_back(detail + " @" + std::to_string(p));
  });
  ASSERT_TRUE(g.ok()) << g.error().text();
  EXPECT_EQ(g->source, "local");
  EXPECT_EQ(g->quiz.size(), 4u);
  EXPECT_THAT(details, ::testing::ElementsAre("Capturando imagen HD del paso 1 de 3 (0.9s) @45",
                                              "Capturando imagen HD del paso 2 de 3 (2.9s) @60",
                                              "Capturando imagen HD del paso 3 de 3 (4.9s) @75"));
  ASSERT_EQ(g->steps.size(), 3u);
  const std::string frames = base::AbsPath(project.file("guide/frames"));
  for (int i = 0; i < 3; ++i) {
    const GuideStep& s = g->steps[i];
    EXPECT_EQ(s.screenshot_path, frames + "/step_00" + std::to_string(i + 1) + ".png");
    int luma = MeanLuma(s.screenshot_path);
    // A negative luma is no brightness at all, so it stops the test before being converted to a
    // second.
    ASSERT_GE(luma, 0) << s.screenshot_path;
    // For step 2 the moment is 2.9 s, so the image must read between 2.75 and 3.05. A frame from a
    // neighbouring step would be two seconds off.
    EXPECT_NEAR(RampSecond(luma), s.timestamp_sec, 0.15) << "step " << s.id;
  }
  EXPECT_EQ(base::ListDir(frames).size(), 3u);
  auto stored = gen.Load(project.path());
  ASSERT_TRUE(stored.ok()) << stored.error().text();
  // Comparing whole guides shows that nothing, screenshot paths included, is lost between writing
  // and loading.
  EXPECT_EQ(*stored, *g);
}

TEST(GenerateOnRecording, WithoutScriptTheVideoLengthSetsTheSteps) {
  korvel::testing::TempDir project;
  // The frames are tiny because only the length of this video matters.
  MakeBrightnessRamp(project.file("raw_capture.mp4"), 10, 32, 18);
  // A script with an empty segment list counts as having none: its title is replaced, but its tags
  // are kept.
  korvel::testing::WriteFile(project.file("script.json"), R"({"title":"Viejo","tags":["ERP"],"segments":[]})");
  auto script = loadScriptOrBuildFromVideo(bg(), project.path(), "es");
  ASSERT_TRUE(script.ok()) << script.error().text();
  ASSERT_EQ(script->segments.size(), 3u);
  EXPECT_EQ(script->title, "Guía Visual Paso a Paso");
  EXPECT_THAT(script->tags, ::testing::ElementsAre("ERP"));
  // Ten seconds over three steps put the ends at 3.333, 6.667 and 10, stored rounded to
  // hundredths.
  EXPECT_DOUBLE_EQ(script->segments[0].end_sec, 3.33);
  EXPECT_DOUBLE_EQ(script->segments[1].end_sec, 6.67);
  EXPECT_DOUBLE_EQ(script->segments[2].end_sec, 10);
}

TEST(GenerateOnRecording, AnUnreadableRecordingCountsAsThirtySecondsAndHasNoScreenshots) {
  korvel::testing::TempDir project;
  korvel::testing::WriteFile(project.file("raw_capture.mp4"), "not a video");
  Generator gen(nullptr);
  GenerateRequest req;
  req.project_dir = project.path();
  req.language = "en";
  auto g = gen.Generate(bg(), req);
  ASSERT_TRUE(g.ok()) << g.error().text();
  // The assumed thirty seconds give five steps of six seconds. The last runs from 24 to 30, and
  // its text names the middle, 27.0.
  ASSERT_EQ(g->steps.size(), 5u);
  EXPECT_EQ(g->title, "Step-by-Step Visual Guide");
  EXPECT_EQ(g->steps[4].description, "Review the screen at 27.0s and complete the corresponding action.");
  // A screenshot that fails leaves an empty path and does not fail the guide, which is still
  // written to disk.
  for (const auto& s : g->steps) EXPECT_EQ(s.screenshot_path, "") << s.id;
  EXPECT_TRUE(base::IsRegularFile(guideJSONPath(project.path())));
}

TEST(RecaptureFrame, NegativeSecondsTakeTheFirstFrameAndWideFramesAreScaled) {
  korvel::testing::TempDir project;
  MakeBrightnessRamp(project.file("raw_capture.mp4"), 3, 1600, 900);
  Generator gen(nullptr);
  // Step 12 belongs to no guide here; the number only picks the file name, padded to three digits.
  // The time of -3 is raised to 0.
  auto path = gen.RecaptureFrame(bg(), project.path(), 12, -3);
  ASSERT_TRUE(path.ok()) << path.error().text();
  EXPECT_EQ(*path, base::AbsPath(project.file("guide/frames/step_012.png")));
  EXPECT_NEAR(RampSecond(MeanLuma(*path)), 0, 0.1);
  media::Size size = media::ProbeVideoDimensions(bg(), *path);
  // The 1600x900 frame is reduced to a width of 1280, a factor of 0.8, which gives a height of
  // 720.
  EXPECT_EQ(size.width, 1280);
  EXPECT_EQ(size.height, 720);
  EXPECT_FALSE(base::PathExists(guideJSONPath(project.path())));  // the guide itself is not touched

  // The same step number means the same file, so the image must now show second 2 instead of 0.
  auto later = gen.RecaptureFrame(bg(), project.path(), 12, 2);
  ASSERT_TRUE(later.ok()) << later.error().text();
  EXPECT_NEAR(RampSecond(MeanLuma(*later)), 2, 0.15);  // replaced in place
}

TEST(RecaptureFrame, FFmpegFailureCarriesItsOutput) {
  korvel::testing::TempDir project;
  korvel::testing::WriteFile(project.file("raw_capture.mp4"), "not a video");
  Generator gen(nullptr);
  auto path = gen.RecaptureFrame(bg(), project.path(), 1, 1.234);
  ASSERT_FALSE(path.ok());
  // The message gives the time with two decimals, so 1.234 appears as 1.23, followed by how FFmpeg
  // ended and what it printed.
  EXPECT_THAT(path.error().text(), StartsWith("error extrayendo captura en 1.23s: exit status"));
  EXPECT_THAT(path.error().text(), HasSubstr("Invalid data found"));

  // A moment past the end writes no image: that is a failure too, not a path
  // to nothing, nor to the screenshot taken before, which stays as it was.
  korvel::testing::TempDir shortProject;
  MakeBrightnessRamp(shortProject.file("raw_capture.mp4"), 1);
  auto first = gen.RecaptureFrame(bg(), shortProject.path(), 1, 0);
  ASSERT_TRUE(first.ok()) << first.error().text();
  // The step number is the one used just before, so an image already exists at that path and
  // finding a file there would not prove success.
  auto past = gen.RecaptureFrame(bg(), shortProject.path(), 1, 30);
  ASSERT_FALSE(past.ok());
  EXPECT_THAT(past.error().text(), StartsWith("error extrayendo captura en 30.00s: FFmpeg no escribió ninguna imagen"));
  EXPECT_NEAR(RampSecond(MeanLuma(*first)), 0, 0.1);
  // The folder holds the earlier screenshot and nothing else, so the failed attempt leaves no
  // partial file beside it.
  EXPECT_THAT(base::ListDir(shortProject.file("guide/frames")), ::testing::ElementsAre("step_001.png"));
}

}  // namespace
}  // namespace korvel::eduguide
