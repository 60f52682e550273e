// Guide generation without FFmpeg: the script made from a recording's length,
// the cloud answer merge, frame timing and arguments, the store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "eduguide/frame_capture.h"
#include "eduguide/generator.h"
#include "support/decoded.h"
#include "support/test_support.h"

namespace korvel::eduguide {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Too few and too many are treated differently: below 3 the default of 5 applies, not the lower
// bound, so 2 gives 5. Above 15 the value is capped at 15.
TEST(ClampQuestionCount, KeepsThreeToFifteen) {
  const struct { int in, out; } cases[] = {{0, 5}, {2, 5}, {3, 3}, {15, 15}, {40, 15}, {-1, 5}};
  for (const auto& c : cases) EXPECT_EQ(ClampQuestionCount(c.in), c.out) << c.in;
}

TEST(BuildScriptFromDuration, SpreadsThreeFiveOrEightSteps) {
  // The step count depends on the length, here eight steps of 120 / 8 = 15 s each.
  auto longRec = BuildScriptFromDuration(120, "es");
  ASSERT_EQ(longRec.segments.size(), 8u);
  EXPECT_EQ(longRec.title, "Guía Visual Paso a Paso");
  EXPECT_EQ(longRec.description, "Manual ilustrado generado a partir de la grabación de pantalla.");
  EXPECT_DOUBLE_EQ(longRec.segments[0].start_sec, 0);
  EXPECT_DOUBLE_EQ(longRec.segments[0].end_sec, 15);
  EXPECT_EQ(longRec.segments[0].caption, "Paso 1");
  // The second named in the text is the middle of the step: halfway from 0 to 15 is 7.5.
  EXPECT_EQ(longRec.segments[0].narration,
            "Observa la pantalla en el segundo 7.5 y completa la acción correspondiente.");
  EXPECT_EQ(longRec.segments[7].id, 8);
  EXPECT_FALSE(longRec.segments[0].highlight_box.has_value());

  auto shortRec = BuildScriptFromDuration(10, "en");
  ASSERT_EQ(shortRec.segments.size(), 3u);
  EXPECT_EQ(shortRec.title, "Step-by-Step Visual Guide");
  // Bounds are rounded to hundredths: 10 / 3 gives 3.33 and 20 / 3 gives 6.67. Each step starts on
  // the rounded end of the one before, so no gap opens between them, and the last ends on the full
  // length.
  EXPECT_DOUBLE_EQ(shortRec.segments[0].end_sec, 3.33);
  EXPECT_DOUBLE_EQ(shortRec.segments[1].start_sec, 3.33);
  EXPECT_DOUBLE_EQ(shortRec.segments[1].end_sec, 6.67);
  EXPECT_DOUBLE_EQ(shortRec.segments[2].end_sec, 10);
  EXPECT_EQ(shortRec.segments[1].caption, "Step 2");
  EXPECT_EQ(shortRec.segments[1].narration, "Review the screen at 5.0s and complete the corresponding action.");

  auto unknown = BuildScriptFromDuration(0, "EN");  // unprobeable: 30 s; "EN" is Spanish
  ASSERT_EQ(unknown.segments.size(), 5u);
  // Thirty seconds in five steps makes 6 s each, so the last one runs from 24 to 30.
  EXPECT_DOUBLE_EQ(unknown.segments[4].start_sec, 24);
  EXPECT_DOUBLE_EQ(unknown.segments[4].end_sec, 30);
  EXPECT_EQ(unknown.segments[0].caption, "Paso 1");
}

TEST(BestFrameTimestamp, ShortSegmentsUseTheirStart) {
  const struct {
    double start, end, want;
  } cases[] = {{10.0, 10.1, 10.0}, {10, 20, 14.5}, {-1, -1, 0}, {3.333, 3.4, 3.33}, {0, 1, 0.45}};
  for (const auto& c : cases) {
    project::ScriptStep s;
    s.start_sec = c.start;
    s.end_sec = c.end;
    EXPECT_DOUBLE_EQ(bestFrameTimestamp(s), c.want) << c.start << "-" << c.end;
  }
}

TEST(ExtractFrameArgs, ExactArgumentsWithNegativeAsZero) {
  // The order matters to FFmpeg: -ss before -i seeks in the input rather than decoding up to that
  // point. The inner quotes keep the comma in min() from splitting the filter, min() avoids
  // enlarging small videos, and -2 picks an even height that keeps the proportions.
  EXPECT_THAT(ExtractFrameArgs("in.mp4", "out.png", 14.456),
              ElementsAre("-y", "-ss", "14.46", "-i", "in.mp4", "-frames:v", "1", "-vf", "scale='min(1280,iw)':-2",
                          "-q:v", "2", "out.png"));
  EXPECT_EQ(ExtractFrameArgs("in.mp4", "out.png", -3)[2], "0.00");
  EXPECT_EQ(FrameFileName(7), "step_007.png");
}

TEST(MergeAIResponse, TimesStepsByTheScriptAndCleansTheQuiz) {
  project::Script script;
  script.title = "  Título del guion ";
  // Four script segments stand against six answer steps below, so the last two steps have no
  // segment to take their time from.
  for (int i = 0; i < 4; ++i) {
    project::ScriptStep s;
    s.start_sec = i * 10;
    s.end_sec = i * 10 + 10;
    if (i == 1) s.highlight_box = api::HighlightBox{0.1, 0.2, 0.3, 0.4};
    script.segments.push_back(s);
  }
  api::EduGuideResponse answer;
  answer.subtitle = "  Sub ";
  answer.objectives = {" uno ", ""};
  // The third step comes without a number (0) and must get its position, 3.
  for (int i = 0; i < 6; ++i) answer.steps.push_back({i == 2 ? 0 : i + 1, " Paso ", " Hacer ", " Ojo "});
  answer.glossary = {{"  ", "sin término"}, {" ERP ", " Sistema "}};
  // One question per rule: a blank type becomes multiple_choice, a single option or a blank
  // question drops the entry, and a correct index outside the options, 4 of three or -2, becomes
  // 0.
  answer.quiz = {
      {1, "", " ¿Uno? ", {"a", "b"}, 1, " porque "},
      {2, "true_false", "¿Sola?", {"única"}, 0, ""},
      {3, "multiple_choice", "¿Fuera?", {"a", "b", "c"}, 4, ""},
      {4, "multiple_choice", "  ", {"a", "b"}, 0, ""},
      {5, "true_false", "¿Negativo?", {"V", "F"}, -2, ""},
  };
  answer.tokens_used = 321;
  GenerateRequest req;
  req.author = " Ana ";
  req.institution = " Escuela ";
  // The answer as the client reads it from the cloud, the request as the bridge reads it from the page.
  answer = testing::Decoded<api::EduGuideResponse>(answer.toJson());
  req = testing::Decoded<GenerateRequest>(req.toJson());

  EduGuide g = mergeAIResponse("es", "clientes", script, answer, req);
  // The answer has no title, so the script's is used, trimmed.
  EXPECT_EQ(g.title, "Título del guion");
  EXPECT_EQ(g.subtitle, "Sub");
  // Objectives pass through untouched, blanks included; the guide page leaves the blank ones out
  // when it renders.
  EXPECT_THAT(g.objectives, ElementsAre(" uno ", ""));
  ASSERT_EQ(g.steps.size(), 6u);
  EXPECT_EQ(g.steps[2].id, 3);
  EXPECT_EQ(g.steps[0].title, "Paso");
  EXPECT_EQ(g.steps[0].tip, "Ojo");
  // Steps are paired with segments by position. The second segment runs from 10 to 20 s, and 45%
  // into it is 14.5, the moment its frame is taken.
  EXPECT_DOUBLE_EQ(g.steps[1].timestamp_sec, 14.5);
  EXPECT_EQ(g.steps[1].highlight_box, (api::HighlightBox{0.1, 0.2, 0.3, 0.4}));
  // A step beyond the script's segments is kept, with time 0 and no highlight box, rather than
  // dropped.
  EXPECT_DOUBLE_EQ(g.steps[4].timestamp_sec, 0);
  EXPECT_FALSE(g.steps[4].highlight_box.has_value());
  EXPECT_DOUBLE_EQ(g.steps[5].timestamp_sec, 0);
  ASSERT_EQ(g.glossary.size(), 1u);
  EXPECT_EQ(g.glossary[0].term, "ERP");
  EXPECT_EQ(g.glossary[0].definition, "Sistema");
  ASSERT_EQ(g.quiz.size(), 3u);
  EXPECT_EQ(g.quiz[0].id, 1);
  EXPECT_EQ(g.quiz[0].type, "multiple_choice");
  EXPECT_EQ(g.quiz[0].question, "¿Uno?");
  EXPECT_EQ(g.quiz[0].explanation, "porque");
  EXPECT_EQ(g.quiz[0].correct_index, 1);
  EXPECT_EQ(g.quiz[1].id, 3);  // the dropped question's number is not reused
  EXPECT_EQ(g.quiz[1].correct_index, 0);
  EXPECT_EQ(g.quiz[2].id, 5);
  EXPECT_EQ(g.quiz[2].correct_index, 0);
  EXPECT_EQ(g.author, "Ana");
  EXPECT_EQ(g.institution, "Escuela");
  EXPECT_EQ(g.language, "es");
  EXPECT_EQ(g.audience, "clientes");
  EXPECT_EQ(g.source, "ai");
  EXPECT_EQ(g.tokens_used, 321);
}

TEST(EduGuideRecord, KeysInOrderOptionalOnesLeftOutAndNullListsReadEmpty) {
  EduGuide g;
  g.title = "T";
  GuideStep s;
  s.id = 1;
  s.timestamp_sec = 2;
  g.steps.push_back(s);
  std::string text = base::DumpJson(g.toJson());
  // The whole number is written without a decimal part. The line break straight after it, with no
  // comma, shows that no optional key follows in this step.
  EXPECT_THAT(text, HasSubstr("\"timestamp_sec\": 2\n"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("tokens_used")));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("screenshot_path")));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("highlight_box")));
  std::vector<std::string> keys;
  // The JSON is held in a variable because items() only refers to it; looping over a temporary
  // would read a destroyed object.
  const base::Json j = g.toJson();
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_THAT(keys, ElementsAre("title", "subtitle", "author", "institution", "language", "audience", "summary",
                                "objectives", "steps", "glossary", "quiz", "source", "generated_at"));

  auto decoded =
      base::DecodeRecord<EduGuide>(R"({"title":"x","objectives":null,"steps":null,"quiz":null,"tokens_used":7})");
  ASSERT_TRUE(decoded.ok()) << decoded.error().text();
  EXPECT_TRUE(decoded->steps.empty());
  EXPECT_EQ(decoded->tokens_used, 7);
}

class GeneratorStore : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // The client is null, so these tests run without the cloud and Generate has to build the guide
  // locally.
  Generator gen{nullptr};
};

TEST_F(GeneratorStore, SaveThenLoadGivesTheSameGuide) {
  EduGuide g;
  g.title = "Guía";
  g.quiz.push_back({1, "true_false", "¿Sí?", {"Verdadero", "Falso"}, 0, "Porque sí"});
  GuideStep s;
  s.id = 1;
  s.highlight_box = api::HighlightBox{0.5, 0.5, 0.25, 0.25};
  g.steps.push_back(s);
  // Save returns an error that is true on failure, hence ASSERT_FALSE for success.
  ASSERT_FALSE(gen.Save(dir.path(), g));
  EXPECT_EQ(guideJSONPath(dir.path()), dir.path() + "/guide/edu_guide.json");
  std::string stored = testing::ReadFileOrEmpty(guideJSONPath(dir.path()));
  EXPECT_EQ(stored, base::DumpJson(g.toJson()));
  auto loaded = gen.Load(dir.path());
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  // Compares the whole record, so a field that is lost in writing or reading fails here, including
  // the optional highlight box.
  EXPECT_EQ(*loaded, g);
}

TEST_F(GeneratorStore, ErrorsNameWhatIsMissing) {
  EXPECT_EQ(gen.Save("  ", {}).text(), "carpeta de proyecto requerida");
  EXPECT_FALSE(gen.Load(dir.path()).ok());
  // The folder is checked before the video: a blank path gives the folder message, an existing
  // folder without a recording the video message.
  EXPECT_EQ(gen.RecaptureFrame(base::Context::Background(), " ", 1, 0).error().text(), "carpeta de proyecto requerida");
  EXPECT_EQ(gen.RecaptureFrame(base::Context::Background(), dir.path(), 1, 0).error().text(),
            "no se encontró el video raw_capture.mp4 en este proyecto");
  EXPECT_EQ(gen.Generate(base::Context::Background(), {}).error().text(),
            "selecciona una grabación o proyecto primero");
  // The folder exists but is empty, which gives a different message from naming no project at all.
  GenerateRequest req;
  req.project_dir = dir.path();
  EXPECT_EQ(gen.Generate(base::Context::Background(), req).error().text(),
            "este proyecto no tiene guion (script.json) ni video grabado (raw_capture.mp4)");
  // A script without segments is no script.
  testing::WriteFile(dir.file("script.json"), R"({"title":"x","segments":null})");
  EXPECT_EQ(gen.Generate(base::Context::Background(), req).error().text(),
            "este proyecto no tiene guion (script.json) ni video grabado (raw_capture.mp4)");
}

TEST_F(GeneratorStore, GenerateFromAScriptWithoutRecordingBuildsLocally) {
  testing::WriteFile(dir.file("script.json"),
                     R"({"title":"Alta","description":"","tags":["ERP"],"segments":[
                       {"id":1,"start_sec":0,"end_sec":4,"narration":"Abre el módulo del ERP","caption":"Abrir"},
                       {"id":2,"start_sec":4,"end_sec":8,"narration":"Guarda el registro","caption":"Guardar"}]})");
  GenerateRequest req;
  // The padded path has to be trimmed before use, or script.json would not be found.
  req.project_dir = "  " + dir.path() + " ";
  req.language = " EN ";
  req.question_count = 40;
  req.use_ai = true;  // no client: local
  std::vector<int> percents;
  auto g = gen.Generate(base::Context::Background(), req,
                        [&](const std::string&, const std::string&, int p) { percents.push_back(p); });
  ASSERT_TRUE(g.ok()) << g.error().text();
  // The language is trimmed but keeps its case, and only lowercase "en" selects English, so "EN"
  // still yields the Spanish subtitle below.
  EXPECT_EQ(g->language, "EN");
  // No audience was given, so this is the default.
  EXPECT_EQ(g->audience, "estudiantes");
  EXPECT_EQ(g->source, "local");
  EXPECT_EQ(g->title, "Alta");
  EXPECT_THAT(g->subtitle, HasSubstr("Guía práctica"));
  EXPECT_EQ(g->steps.size(), 2u);
  // Without raw_capture.mp4 there is nothing to take frames from; the steps stay, with no
  // screenshot.
  EXPECT_TRUE(g->steps[0].screenshot_path.empty());
  EXPECT_EQ(g->generated_at.size(), 16u);  // dd/mm/yyyy hh:mm
  EXPECT_THAT(percents, ElementsAre(10, 40, 95, 100));
  // Nothing here calls Save, so a successful Load shows that Generate stores its result itself.
  auto loaded = gen.Load(dir.path());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(*loaded, *g);
}

}  // namespace
}  // namespace korvel::eduguide
