// Analysis and narration from the application against the development cloud:
// the progress the page sees, the proxy made only when missing, the script
// stored, one request per narration step with its retry, and the clips a
// failed narration leaves on disk.
#include <gmock/gmock.h>

#include <chrono>

#include "api/records.h"
#include "app/workspace.h"
#include "base/files.h"
#include "base/text.h"
#include "flows_fixture.h"
#include "media/probe.h"
#include "project/click_log.h"
#include "project/files.h"
#include "project/script_file.h"

namespace korvel::app {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The braces fill each input by position, id first and then text. Ids need not be consecutive:
// lists such as 3, 7, 9 let a test tell a step's id from its place in the list.
std::vector<api::TTSSegmentInput> steps(std::initializer_list<std::pair<int, const char*>> list) {
  std::vector<api::TTSSegmentInput> out;
  for (const auto& [id, text] : list) out.push_back({id, text});
  return out;
}

class AnalysisTest : public FlowsFixture {
 protected:
  void SetUp() override {
    FlowsFixture::SetUp();
    connect();
    // The 2.0 seconds asked for here come back in the expectations as "2.0s" in the progress
    // detail and "2.00" in the upload.
    recordProject(2.0);
    // Events from connecting and recording are dropped, so the exact progress lists below hold
    // just what the analysis reports.
    shell.clearEvents();
  }
};

TEST_F(AnalysisTest, AnExistingProxyIsUploadedAsItIs) {
  // This proxy differs from the recording in length, 1.0 s against 2.0 s, so the "2.0s" expected
  // below cannot have been measured on the proxy. At 36 pixels high it also differs from a freshly
  // made 480p one.
  testing::MakeTestVideo(file(project::kProxyFile), 1.0, 64, 36);
  const std::string proxyBytes = testing::ReadFileOrEmpty(file(project::kProxyFile));

  auto script = app->production->AnalyzeRecording(project, "es", "amigable", "un tutorial de prueba");
  ASSERT_TRUE(script.ok()) << script.error().text();
  ASSERT_FALSE(script->segments.empty());

  EXPECT_EQ(testing::ReadFileOrEmpty(file(project::kProxyFile)), proxyBytes) << "the proxy was rebuilt";
  auto progress = shell.progress();
  // Fatal because the entries are indexed next. With a proxy in place there are three reports; the
  // one at 30 percent belongs to making it.
  ASSERT_EQ(progress.size(), 3u) << ::testing::PrintToString(progress);
  EXPECT_EQ(progress[0],
            (Progress{"Midiendo video...", "Calculando duración exacta para sincronización continua", 15}));
  EXPECT_EQ(progress[1].title, "Analizando con Gemini en KORVEL Cloud...");
  // The size is computed after the call, which gives the same figure because the proxy file was
  // left untouched.
  EXPECT_EQ(progress[1].detail,
            fmt::sprintf("Subiendo proxy (%.2f MB · 2.0s) al servidor y redactando guion paso a paso",
                         media::fileSizeMB(file(project::kProxyFile))));
  EXPECT_EQ(progress[1].percent, 55);
  EXPECT_EQ(
      progress[2],
      (Progress{"¡Guion recibido!",
                fmt::sprintf("%d pasos sincronizados listos para revisar", static_cast<int>(script->segments.size())),
                100}));

  // What went up: the proxy, the click log and the page's texts with the probed duration.
  auto sent = received("/api/studio/analyze");
  ASSERT_EQ(sent.size(), 1u);
  // The request is searched as JSON text, so the quotes in the patterns matter: "2.00" must be a
  // whole string value with two decimals, not part of a longer number.
  std::string parts = sent[0].dump();
  EXPECT_THAT(parts, HasSubstr("\"proxy_ai.mp4\""));
  EXPECT_THAT(parts, HasSubstr("\"events.json\""));
  EXPECT_THAT(parts, HasSubstr("un tutorial de prueba"));
  EXPECT_THAT(parts, HasSubstr("\"2.00\""));

  // The answer is stored as the project's script.
  auto stored = project::LoadProjectScript(project);
  ASSERT_TRUE(stored.ok()) << stored.error().text();
  // Comparing the JSON forms covers the fields that are written out, so the page's answer and the
  // stored script cannot drift apart there.
  EXPECT_EQ(stored->toJson(), script->toJson());
}

TEST_F(AnalysisTest, AMissingProxyIsMadeFirst) {
  auto script = app->production->AnalyzeRecording(project, "en", "", "");
  ASSERT_TRUE(script.ok()) << script.error().text();
  // Making the proxy adds the 30 between measuring at 15 and uploading at 55.
  EXPECT_THAT(shell.percents(), ElementsAre(15, 30, 55, 100));
  EXPECT_EQ(shell.progress()[1],
            (Progress{"Generando proxy IA...", "Preparando copia 480p antes de subir a KORVEL Cloud", 30}));
  EXPECT_EQ(media::ProbeVideoDimensions(base::Context::Background(), file(project::kProxyFile)).height, 480);
}

TEST_F(AnalysisTest, AScriptThatCannotBeStoredIsStillAnswered) {
  // MkdirAll returns an error that is true on failure, so ASSERT_FALSE means the folder was made.
  ASSERT_FALSE(base::MkdirAll(file(project::kScriptFile)));  // a folder where the file would go
  auto script = app->production->AnalyzeRecording(project, "es", "", "");
  ASSERT_TRUE(script.ok()) << script.error().text();
  EXPECT_FALSE(script->segments.empty());
  // Reaching 100 shows that the failed write neither stops the flow nor hides the script from the
  // page.
  EXPECT_EQ(shell.percents().back(), 100);
}

TEST_F(AnalysisTest, ACloudFailureReachesThePageUnchangedAndStoresNothing) {
  testing::CloudDevFault(cloud.url(), "/api/studio/analyze", 502, R"({"message":"análisis no disponible"})");
  auto script = app->production->AnalyzeRecording(project, "es", "", "");
  ASSERT_FALSE(script.ok());
  EXPECT_THAT(script.error().text(), HasSubstr("análisis no disponible"));
  // The failure arrives during the step reported as 55, so the list ends there without a 100.
  EXPECT_THAT(shell.percents(), ElementsAre(15, 30, 55));
  EXPECT_FALSE(base::PathExists(file(project::kScriptFile)));
}

class NarrationTest : public FlowsFixture {
 protected:
  // No video is recorded here: narration needs just a project folder to write clips into, and
  // publishing gets its own file in each test.
  void SetUp() override {
    FlowsFixture::SetUp();
    connect();
    project = base::JoinPath(projects, "20250114-093000");
    ASSERT_FALSE(base::MkdirAll(project));
    shell.clearEvents();
  }
  // The path where a step's clip is expected, named by id and padded to three digits: step 7 gives
  // seg_007.wav. It creates nothing.
  std::string clip(int id) const {
    return base::JoinPath(project, project::kAudioFolder, fmt::sprintf("seg_%03d.wav", id));
  }
  // The application made again, its narration waiting with `pause` before a second try.
  void retryPausing(RetryPause pause) {
    AppOptions options;
    options.narrationRetryPause = std::move(pause);
    // The old application is destroyed before its successor starts, so two never share the client
    // and shell at once.
    app.reset();
    app = AppBuilder().client(client).shell(&shell).options(std::move(options)).start();
  }
  // Hides the fixture's member of the same name, the one the analysis tests use; code in the base
  // class does not see the folder set here.
  std::string project;
};

TEST_F(NarrationTest, ThreeStepsOneRequestEach) {
  auto voices = app->production->GenerateNarration(project, "Kore", "cercano",
                                                   steps({{3, "Abre el menú"}, {7, "Elige Guardar"}, {9, "Listo"}}));
  ASSERT_TRUE(voices.ok()) << voices.error().text();

  auto progress = shell.progress();
  ASSERT_EQ(progress.size(), 4u) << ::testing::PrintToString(progress);
  // Each report comes before its step is sent and counts the steps already done, rounded down:
  // 0/3, 1/3 and 2/3 give 0, 33 and 66.
  const int percents[] = {0, 33, 66};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(progress[i],
              (Progress{"Generando narración IA...",
                        fmt::sprintf("Sintetizando voz del paso %d de 3 (Kore) en KORVEL Cloud", i + 1), percents[i]}));
  }
  EXPECT_EQ(progress[3], (Progress{"¡Voces listas!", "3 clips WAV descargados localmente", 100}));

  ASSERT_EQ(voices->clips.size(), 3u);
  // Clips and requests must follow the order of the list, under the ids given and not renumbered 1
  // to 3.
  const int ids[] = {3, 7, 9};
  for (int i = 0; i < 3; ++i) {
    const auto& c = voices->clips[i];
    EXPECT_EQ(c.id, ids[i]);
    EXPECT_EQ(c.local_path, clip(ids[i]));
    // The audio is handed over as a file on disk, so the encoded copy is left blank in the answer.
    EXPECT_EQ(c.audio_base64, "");
    EXPECT_GT(c.duration_sec, 0);
    EXPECT_TRUE(base::IsRegularFile(c.local_path));
  }

  auto sent = received("/api/studio/tts");
  ASSERT_EQ(sent.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto& body = sent[i]["body"];
    EXPECT_EQ(body["voice_id"], "Kore");
    EXPECT_EQ(body["style"], "cercano");
    ASSERT_EQ(body["segments"].size(), 1u) << body.dump();
    EXPECT_EQ(body["segments"][0]["id"], ids[i]);
  }
}

TEST_F(NarrationTest, AStepFailingOnceIsTriedAgainAfterAPause) {
  std::vector<std::chrono::milliseconds> pauses;
  // The hook stands in for the real wait: it notes the length asked for and returns at once, so
  // the test does not sleep.
  retryPausing([&](const base::Context&, std::chrono::milliseconds d) {
    pauses.push_back(d);
    // Two requests by now: the one for step 1 and the failed first try of step 2.
    EXPECT_EQ(received("/api/studio/tts").size(), 2u) << "the pause comes between the two attempts";
  });
  // Faults are used up in the order they are queued. Status 0 spends one request without failing
  // it, which moves the 503 onto step 2.
  testing::CloudDevFault(cloud.url(), "/api/studio/tts", 0, "");  // the first step goes through
  testing::CloudDevFault(cloud.url(), "/api/studio/tts", 503, R"({"message":"sintetizador ocupado"})");
  auto voices = app->production->GenerateNarration(project, "Puck", "", steps({{1, "Uno"}, {2, "Dos"}}));
  ASSERT_TRUE(voices.ok()) << voices.error().text();
  EXPECT_THAT(pauses, ElementsAre(std::chrono::milliseconds(1500)));
  ASSERT_EQ(voices->clips.size(), 2u);
  EXPECT_TRUE(base::IsRegularFile(clip(2)));
  // One request for step 1 and two for step 2.
  EXPECT_EQ(received("/api/studio/tts").size(), 3u);
  // The retry sends no report of its own: two steps still give 0, 50 and the final 100.
  EXPECT_THAT(shell.percents(), ElementsAre(0, 50, 100));
}

TEST_F(NarrationTest, AStepFailingTwiceStopsWithItsIdAndKeepsTheClipsBefore) {
  testing::CloudDevFault(cloud.url(), "/api/studio/tts", 0, "");
  // The last argument makes the fault cover two requests, so both the first try and the retry of
  // step 8 fail.
  testing::CloudDevFault(cloud.url(), "/api/studio/tts", 500, R"({"message":"voz no disponible"})", 2);
  std::vector<std::chrono::milliseconds> pauses;
  retryPausing([&](const base::Context&, std::chrono::milliseconds d) {
    pauses.push_back(d);
    EXPECT_EQ(received("/api/studio/tts").size(), 2u) << "the pause comes between the two attempts";
  });
  auto voices = app->production->GenerateNarration(project, "Aoede", "",
                                                   steps({{4, "Primero"}, {8, "Segundo"}, {12, "Tercero"}}));
  ASSERT_FALSE(voices.ok());
  // The message names the step's id, 8, and not its position, 2.
  EXPECT_TRUE(base::StartsWith(voices.error().text(), "error en el paso #8: ")) << voices.error().text();
  EXPECT_THAT(voices.error().text(), HasSubstr("voz no disponible"));
  EXPECT_THAT(pauses, ElementsAre(std::chrono::milliseconds(1500))) << "one pause before the second attempt";

  // The first clip came back with the error and is on disk; nothing after the failure.
  ASSERT_EQ(voices.value().clips.size(), 1u);
  EXPECT_EQ(voices.value().clips[0].id, 4);
  EXPECT_TRUE(base::IsRegularFile(clip(4)));
  EXPECT_FALSE(base::PathExists(clip(8)));
  EXPECT_FALSE(base::PathExists(clip(12)));
  // One request for step 4 plus two for step 8; step 12 is never sent.
  EXPECT_EQ(received("/api/studio/tts").size(), 3u);
  EXPECT_THAT(shell.percents(), ElementsAre(0, 33)) << "no report for a step never tried, no final report";
}

TEST_F(NarrationTest, APublicationThatFailsReportsOnlyItsStart) {
  api::PublishRequest req;
  // Nothing exists at this path yet, hence the 0.0 MB in the report and no request sent.
  req.video_path = base::JoinPath(project, "no-existe.mp4");
  req.title = "Sin video";
  auto published = app->production->PublishToKorvel(req);
  ASSERT_FALSE(published.ok());
  EXPECT_THAT(shell.progress(), ElementsAre(Progress{"Subiendo video final a KORVEL Cloud...",
                                                     "Transfiriendo 0.0 MB al banco de medios de tu tenant", 50}));
  EXPECT_TRUE(received("/api/studio/publish").empty());

  // A refusal of the cloud reaches the page unchanged.
  testing::MakeTestVideo(req.video_path, 1.0, 64, 36);
  testing::CloudDevFault(cloud.url(), "/api/studio/publish", 413, R"({"message":"video demasiado grande"})");
  // Without this the 50 from the first attempt would be counted in the final check.
  shell.clearEvents();
  published = app->production->PublishToKorvel(req);
  ASSERT_FALSE(published.ok());
  EXPECT_THAT(published.error().text(), HasSubstr("video demasiado grande"));
  EXPECT_THAT(shell.percents(), ElementsAre(50));
}

TEST_F(NarrationTest, PublishingNowOrLaterNeedsAnAccountAndASchedulingADate) {
  api::PublishRequest req;
  req.video_path = base::JoinPath(project, "final.mp4");
  testing::MakeTestVideo(req.video_path, 1.0, 64, 36);
  req.title = "Sin cuentas";
  const struct {
    const char* mode;
    std::vector<int64_t> accounts;
    // A date of blanks alone counts as missing, as the third case shows.
    const char* when;
    const char* refusal;  // nullptr: sent
    // Read just for the cases that are sent; refused ones leave it blank.
    const char* status;
  } cases[] = {
      {"publish_now", {}, "", "elige al menos una cuenta social para publicar ahora o programar la publicación", ""},
      {"schedule",
       {},
       "2027-03-01T10:30",
       "elige al menos una cuenta social para publicar ahora o programar la publicación",
       ""},
      {"schedule", {101}, "  ", "indica la fecha y hora de la publicación programada", ""},
      {"publish_now", {101}, "", nullptr, "published"},
      {"draft", {}, "", nullptr, "draft"},
      {"library", {}, "", nullptr, "stored"},
  };
  for (const auto& c : cases) {
    // Empties the cloud's request log, so the check for no request concerns this case alone.
    testing::CloudDevCall(cloud.url(), "DELETE", "/dev/requests");
    // One request object serves all cases, so mode, accounts and date are set anew each round and
    // nothing carries over.
    req.mode = c.mode;
    req.channel_account_ids = c.accounts;
    req.scheduled_at = c.when;
    auto published = app->production->PublishToKorvel(req);
    if (c.refusal) {
      ASSERT_FALSE(published.ok()) << c.mode;
      // The whole text is compared, and the empty log after it shows the refusal was made before
      // anything was uploaded.
      EXPECT_EQ(published.error().text(), c.refusal) << c.mode;
      EXPECT_TRUE(received("/api/studio/publish").empty()) << c.mode;
    } else {
      ASSERT_TRUE(published.ok()) << c.mode << ": " << published.error().text();
      EXPECT_EQ(published->status, c.status) << c.mode;
    }
  }
}

}  // namespace
}  // namespace korvel::app
