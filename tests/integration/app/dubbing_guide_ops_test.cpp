// Dubbing jobs and guides started from the application against the
// development cloud and the real FFmpeg: starting the voices while a
// translation stalls cancels the translation, CancelDubbing cancels the
// voices and keeps the dub; a guide generated, saved, loaded, retaken and
// exported through the application's methods, with its progress on the page.
#include <gmock/gmock.h>

#include <future>
#include <mutex>

#include "api/client.h"
#include "app/app.h"
#include "app/texts.h"
#include "base/files.h"
#include "config/folders.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "eduguide/generator.h"
#include "project/files.h"
#include "recorder/service.h"
#include "render/assembler.h"
#include "render/render_settings.h"
#include "support/app_builder.h"
#include "support/cloud_dev_controls.h"
#include "support/cloud_dev_server.h"
#include "support/fake_shell.h"
#include "support/home_fixture.h"
#include "support/media_check.h"
#include "support/test_support.h"

namespace korvel::app {
namespace {

using base::Json;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// Drives one App through its public methods and checks both the returned results and the files
// left in the project folder. The fixture gives each test a project holding only a script; the dub
// and the guide are both built from it. Progress events travel from the app through the hooked
// shell into a watch, and the first test uses them to know when a job on another thread has really
// begun. That order matters: a job has to be in flight before the next step tries to cancel it.
constexpr const char* kCloudTranslate = "/api/studio/dub/translate";
constexpr const char* kTTS = "/api/studio/tts";

// Three back-to-back segments of two seconds, covering 0 to 6. The tests count on this: three
// dubbed segments, three guide steps, and a recording six seconds long.
constexpr const char* kScript = R"({"title":"Alta de clientes","description":"","tags":["CRM"],"segments":[
  {"id":1,"start_sec":0,"end_sec":2,"narration":"Abre el módulo del CRM","caption":"Abrir el CRM"},
  {"id":2,"start_sec":2,"end_sec":4,"narration":"Completa la ficha del cliente","caption":"Completar ficha",
   "highlight_box":{"x":0.1,"y":0.2,"w":0.3,"h":0.2}},
  {"id":3,"start_sec":4,"end_sec":6,"narration":"Guarda el registro","caption":"Guardar"}]})";

// The titles of the progress events, for a test that waits for one.
class ProgressWatch {
 public:
  void seen(const std::string& title) {
    std::lock_guard<std::mutex> lock(mu_);
    titles_.push_back(title);
  }
  // Whether a title starting with `prefix` has been seen.
  bool saw(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& t : titles_) {
      if (t.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

 private:
  std::mutex mu_;
  std::vector<std::string> titles_;
};

class AppSideJobsTest : public testing::HomeFixture {
 protected:
  void SetUp() override {
    testing::HomeFixture::SetUp();
    ASSERT_TRUE(cloud_.ok());
    client_ = std::make_shared<api::Client>();
    auto login = client_->LoginWithCode(base::Context::Background(), cloud_.url(),
                                        korvel::testing::CloudDevServer::kPairingCode);
    ASSERT_TRUE(login.ok()) << login.error().text();
    client_->Configure(login->tenant_url, login->access_token);
    auto guides = std::make_shared<eduguide::Generator>(client_);
    // No browser prints the PDF here: the export answers with its warning.
    guides->setBrowserLocator([] { return base::Result<std::string>(base::Error("sin navegador")); });
    app_ = testing::AppBuilder()
               .client(client_)
               .dubbing(std::make_shared<dubbing::Service>(client_, std::make_shared<render::Assembler>(),
                                                           dubbing::PublicTranslators{cloud_.url(), cloud_.url()}))
               .eduGuide(guides)
               .shell(&shell_)
               .start();
    shell_.setOnEvent([this](const std::string& name, const Json& payload) {
      if (name == kEventProgress) watch_.seen(payload["title"].get<std::string>());
    });
    project_ = makeProject("20250301-101500");
    korvel::testing::WriteFile(base::JoinPath(project_, "script.json"), kScript);
  }
  void TearDown() override {
    shell_.setOnEvent(nullptr);
    if (app_) app_->shutdown(base::Context::Background());
    testing::HomeFixture::TearDown();
  }

  korvel::testing::CloudDevServer cloud_;
  testing::FakeShell shell_;
  ProgressWatch watch_;
  std::shared_ptr<api::Client> client_;
  std::unique_ptr<testing::TestApp> app_;
  std::string project_;
};

TEST_F(AppSideJobsTest, VoicesCancelAStalledTranslationAndCancelDubbingStopsTheVoices) {
  dubbing::TranslateRequest fr;
  fr.project_dir = project_;
  fr.source_language = "es";
  fr.target_language = "fr";
  auto first = app_->dubbing->TranslateProjectDub(fr);
  ASSERT_TRUE(first.ok()) << first.error().text();
  ASSERT_EQ(first->segments.size(), 3u);

  // A German translation that the cloud holds for a long time.
  korvel::testing::CloudDevFault(cloud_.url(), kCloudTranslate, 0, "", 1, 20000);
  dubbing::TranslateRequest de = fr;
  de.target_language = "de";
  auto translation = std::async(std::launch::async, [&] { return app_->dubbing->TranslateProjectDub(de); });
  ASSERT_TRUE(testing::Eventually([&] { return watch_.saw("Traduciendo guion a Alemán"); }, 20s));

  // Voices for the French dub, whose first clip the cloud holds too.
  korvel::testing::CloudDevFault(cloud_.url(), kTTS, 0, "", 1, 20000);
  dubbing::GenerateVoicesRequest voices;
  voices.project_dir = project_;
  voices.target_language = "fr";
  auto voicing = std::async(std::launch::async, [&] { return app_->dubbing->GenerateDubVoices(voices); });

  ASSERT_EQ(translation.wait_for(10s), std::future_status::ready) << "the translation was not cancelled";
  auto cancelled = translation.get();
  EXPECT_EQ(cancelled.error().text(), dubbing::kTranslationCanceled);
  EXPECT_FALSE(base::PathExists(base::JoinPath(project_, "dubs", "de", "dub_script.json")));

  ASSERT_TRUE(testing::Eventually([&] { return watch_.saw("Sintetizando voz"); }, 20s));
  EXPECT_EQ(voicing.wait_for(500ms), std::future_status::timeout);  // still waiting for its clip
  app_->dubbing->CancelDubbing();
  ASSERT_EQ(voicing.wait_for(15s), std::future_status::ready) << "the voices were not cancelled";
  auto stopped = voicing.get();
  ASSERT_FALSE(stopped.ok());
  EXPECT_TRUE(stopped.error().isCanceled()) << stopped.error().text();
  // Cancelled inside the clip's request: the step's message wraps the cancellation.
  EXPECT_THAT(stopped.error().text(), StartsWith("error generando voz del segmento #1 (Francés): "));

  // The dub was saved with the voice chosen for it, and nothing is left to cancel.
  auto saved = app_->dubbing->LoadProjectDub(project_, "fr");
  ASSERT_TRUE(saved.ok()) << saved.error().text();
  EXPECT_EQ(saved->voice_id, "Kore");
  EXPECT_TRUE(saved->segments[0].audio_path.empty());
  auto listed = app_->dubbing->ListProjectDubs(project_);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(listed->size(), 1u);
}

TEST_F(AppSideJobsTest, AGuideGeneratedSavedRetakenAndExported) {
  korvel::testing::MakeTestVideo(base::JoinPath(project_, "raw_capture.mp4"), 6, 160, 90);

  eduguide::GenerateRequest req;
  req.project_dir = project_;
  req.language = "es";
  req.question_count = 4;
  auto guide = app_->guides->GenerateEduGuide(req);
  ASSERT_TRUE(guide.ok()) << guide.error().text();
  EXPECT_EQ(guide->source, "local");
  ASSERT_EQ(guide->steps.size(), 3u);
  for (const auto& step : guide->steps) EXPECT_TRUE(base::IsRegularFile(step.screenshot_path)) << step.id;
  EXPECT_TRUE(testing::Eventually([&] { return watch_.saw("Extrayendo capturas de pantalla..."); }, 1s));

  eduguide::EduGuide edited = guide.value();
  edited.title = "Alta de clientes en el CRM";
  ASSERT_FALSE(app_->guides->SaveEduGuide(project_, edited));
  auto loaded = app_->guides->LoadEduGuide(project_);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  EXPECT_EQ(loaded->title, "Alta de clientes en el CRM");

  const std::string shot = guide->steps[1].screenshot_path;
  ASSERT_TRUE(base::RemoveAll(shot).ok());
  auto retaken = app_->guides->RecaptureGuideFrame(project_, 2, 3.5);
  ASSERT_TRUE(retaken.ok()) << retaken.error().text();
  EXPECT_TRUE(base::IsRegularFile(retaken.value()));
  EXPECT_TRUE(base::IsInsideFolder(retaken.value(), base::JoinPath(project_, "guide")));

  eduguide::ExportRequest out;
  out.project_dir = project_;
  out.guide = loaded.value();
  out.include_quiz_in_pdf = true;
  auto exported = app_->guides->ExportEduGuide(out);
  ASSERT_TRUE(exported.ok()) << exported.error().text();
  EXPECT_FALSE(exported->pdf_generated);
  EXPECT_FALSE(exported->warning.empty());
  for (const std::string& file : {exported->guide_html_path, exported->quiz_html_path, exported->quiz_json_path}) {
    EXPECT_TRUE(base::IsRegularFile(file)) << file;
  }
  EXPECT_EQ(exported->steps_count, 3);
  EXPECT_EQ(exported->questions_count, 4);
  auto html = base::ReadFile(exported->guide_html_path);
  ASSERT_TRUE(html.ok());
  EXPECT_THAT(html.value(), HasSubstr("Alta de clientes en el CRM"));
}

// A render_settings.json planted in a project names an intro clip elsewhere
// on the disk: the dub from the page plays the generated card instead. The
// same clip in the brand assets folder, which a render may read, is played.
TEST_F(AppSideJobsTest, ADubReadsOnlyWhatARenderMayReadWhateverItsSettingsFileSays) {
  korvel::testing::MakeTestVideo(base::JoinPath(project_, "raw_capture.mp4"), 6, 160, 90);
  dubbing::DubProject dub;
  dub.project_dir = project_;
  dub.target_language = "fr";
  dub.sync_mode = "freeze";
  dub.segments = {{1, 0, 2, "", "", "Un", "Un", "", 0},
                  {2, 2, 4, "", "", "Deux", "Deux", "", 0},
                  {3, 4, 6, "", "", "Trois", "Trois", "", 0}};
  ASSERT_FALSE(app_->dubbing->SaveProjectDub(dub));
  const std::string outside = home.file("private.mp4");
  const std::string assets = base::JoinPath(config::BrandAssetsDir(), "intro.mp4");
  ASSERT_FALSE(base::MkdirAll(config::BrandAssetsDir()));
  for (const std::string& clip : {outside, assets}) {
    korvel::testing::RunFFmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x90:r=30:d=3", "-pix_fmt", "yuv420p", clip});
  }
  dubbing::RenderRequest req;
  req.project_dir = project_;
  req.target_language = "fr";
  req.sync_mode = "freeze";
  // The dub's picture 1 s in: the intro, generated or the named clip.
  auto introWith = [&](const std::string& clip) {
    render::RenderSettings planted;
    render::BrandKitOptions kit;
    kit.enabled = true;
    kit.intro_enabled = true;
    kit.intro_video_path = clip;
    kit.intro_duration_sec = 2;
    planted.brand_kit = kit;
    EXPECT_FALSE(render::SaveRenderSettings(project_, project::kFinalVideoFile, planted));
    auto rendered = app_->dubbing->RenderDubVideo(req);
    EXPECT_TRUE(rendered.ok()) << rendered.error().text();
    if (!rendered.ok()) return korvel::testing::check::Rgb{};
    return korvel::testing::check::PixelAt(korvel::testing::check::RgbFrame(rendered->video_path, 1.0, 160, 90), 160,
                                           80, 45);
  };
  const korvel::testing::check::Rgb red{255, 0, 0};
  EXPECT_GT(korvel::testing::check::ColourDistance(introWith(outside), red), 100) << "the clip outside was played";
  EXPECT_LT(korvel::testing::check::ColourDistance(introWith(assets), red), 40) << "the brand clip was left out";
}

}  // namespace
}  // namespace korvel::app
