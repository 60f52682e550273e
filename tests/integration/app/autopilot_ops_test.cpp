// The Autopilot started from the application: a visible Chromium on a private
// X screen, a small web application on loopback and the development cloud's
// agent. The run's question reaches the page as an event and is answered with
// ContinueAutopilot; F10 stops a run; one run at a time; a manual recording
// in progress keeps the Autopilot from recording.
#include <gmock/gmock.h>
#include <httplib.h>

#include <atomic>
#include <future>
#include <thread>

#include "api/client.h"
#include "app/app.h"
#include "app/texts.h"
#include "autopilot/runner.h"
#include "base/files.h"
#include "recorder/hotkeys.h"
#include "recorder/service.h"
#include "render/assembler.h"
#include "support/app_builder.h"
#include "support/cloud_dev_controls.h"
#include "support/cloud_dev_server.h"
#include "support/fake_desktop.h"
#include "support/fake_shell.h"
#include "support/home_fixture.h"
#include "support/xvfb_server.h"

namespace korvel::app {
namespace {

using base::Json;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// Drives complete Autopilot runs from the application and checks the result, the project folder,
// the window's moves and the requests sent. SetUp builds from the outside in: screen, pages, cloud
// session, recorder, runner, application. StartAutopilot blocks until the run ends, so a test that
// must act during a run either starts it on another thread or reacts from the shell's event
// callback. The runner, the recorder and the application share one fake desktop, through which the
// tests press hotkeys. TearDown has to drop the callback first, then shut the application down
// before the pages it may be visiting.
constexpr const char* kHome = R"html(<!doctype html><html><head><title>Demo ERP</title></head>
<body style="margin:40px;font:16px sans-serif">
<p><a href="/detail" target="_blank" style="display:inline-block;padding:8px">Abrir detalle</a></p>
</body></html>)html";

// Reached through the first page's link, which opens a new tab. The button is what the goals about
// confirming an order refer to.
constexpr const char* kDetail = R"html(<!doctype html><html><head><title>Detalle</title></head>
<body style="margin:40px;font:16px sans-serif">
<button style="width:200px;height:40px">Confirmar pedido</button>
<p><input id="name" placeholder="Nombre del cliente" style="width:300px;height:30px"></p>
</body></html>)html";

// Keeps everything a run needs for as long as the application lives, with the shell, screen and
// servers declared before app_ so that they are destroyed after it.
class AppAutopilotTest : public testing::HomeFixture {
 protected:
  void SetUp() override {
    testing::HomeFixture::SetUp();
    auto x = korvel::testing::XvfbServer::Start(1024, 640);
    ASSERT_TRUE(x.ok()) << x.error().text();
    xvfb_ = std::move(x.value());
    // The browser and the recorder use this screen.
    ::setenv("DISPLAY", xvfb_->display().c_str(), 1);
    desktop_ = std::make_unique<testing::FakeDesktop>(xvfb_->display(), 1024, 640);

    pages_.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content(kHome, "text/html"); });
    pages_.Get("/detail",
               [](const httplib::Request&, httplib::Response& res) { res.set_content(kDetail, "text/html"); });
    // Binding comes before the thread starts, so that request() can already build its address from
    // the port.
    pagesPort_ = pages_.bind_to_any_port("127.0.0.1");
    pagesThread_ = std::thread([this] { pages_.listen_after_bind(); });

    ASSERT_TRUE(cloud_.ok());
    client_ = std::make_shared<api::Client>();
    auto login = client_->Login(base::Context::Background(), cloud_.url(), korvel::testing::CloudDevServer::kEmail,
                                korvel::testing::CloudDevServer::kPassword);
    ASSERT_TRUE(login.ok()) << login.error().text();
    // The login only yields the session here; the test puts it into the client itself, as no
    // ConnectTenant call is made.
    client_->Configure(login->tenant_url, login->access_token);

    recorder::ServiceConfig rc;
    // The same desktop goes to the recorder, the runner and the application, so a key pressed on
    // it reaches whichever of them has registered it.
    rc.desktop = desktop_.get();
    recorder_ = std::make_shared<recorder::Service>(rc);
    AppEffects effects;
    // An empty Error means success: the application believes the folder or file was opened, and
    // nothing appears on the screen.
    effects.openWithDesktop = [](const std::string&) { return base::Error(); };
    // Logged into the shell's own list, so its order relative to hiding and showing the window can
    // be checked in one comparison.
    effects.setCaptureExclusion = [this](bool on) { shell_.log(on ? "exclude capture" : "include capture"); };
    autopilot::RunnerConfig cfg;
    cfg.desktop = desktop_.get();
    // Profile and cookies lie in the test's home folder, so each test starts with a fresh browser.
    cfg.profileDir = home.file("browser-profile");
    cfg.cookiesPath = home.file("browser-cookies.json");
    cfg.extraSwitches = {{"disable-gpu", ""}, {"disable-component-update", ""}, {"window-size", "1024,640"}};
    cfg.pace = 0.2;
    app_ = testing::AppBuilder()
               .client(client_)
               .recorder(recorder_)
               .recordingOn(desktop_.get())
               .effects(effects)
               .autopilot(std::make_shared<autopilot::Runner>(*client_, *recorder_, cfg))
               .shell(&shell_)
               .start();
  }

  // The callback goes first because it captures locals of a test body that has already ended. The
  // checks on app_ and the thread are needed since SetUp may have stopped at an ASSERT before
  // creating them. The home folder is given up last, when nothing uses it any more.
  void TearDown() override {
    shell_.setOnEvent(nullptr);
    if (app_) app_->shutdown(base::Context::Background());
    pages_.stop();
    if (pagesThread_.joinable()) pagesThread_.join();
    testing::HomeFixture::TearDown();
  }

  // The eight steps bound a run that never reaches its goal, and save_recipe is why recipe.json is
  // expected afterwards.
  autopilot::RunRequest request(const std::string& goal) {
    autopilot::RunRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(pagesPort_) + "/";
    req.goal = goal;
    req.max_steps = 8;
    req.save_recipe = true;
    return req;
  }

  // A real agent takes a while to answer; the first answer here too, so the
  // recording has frames before a first-step question pauses it.
  void slowFirstAnswer() { korvel::testing::CloudDevFault(cloud_.url(), "/api/studio/agent/step", 0, "", 1, 1500); }

  testing::FakeShell shell_;
  std::unique_ptr<korvel::testing::XvfbServer> xvfb_;
  std::unique_ptr<testing::FakeDesktop> desktop_;
  httplib::Server pages_;
  int pagesPort_ = 0;
  std::thread pagesThread_;
  // Started by its own constructor, before SetUp runs; SetUp only checks that it is up.
  korvel::testing::CloudDevServer cloud_;
  std::shared_ptr<api::Client> client_;
  std::shared_ptr<recorder::Service> recorder_;
  std::unique_ptr<testing::TestApp> app_;
};

// This goal makes the run ask the user at its first step. The test holds it there, tries a second
// run, then lets the first one finish.
TEST_F(AppAutopilotTest, TheQuestionReachesThePageAndContinueLetsTheRunFinish) {
  // The callback fills question before it raises asked, and the test reads question only after the
  // run is over, so the flag alone has to be atomic.
  std::atomic<bool> asked{false};
  Json question;
  shell_.setOnEvent([&](const std::string& name, const Json& payload) {
    if (name != kEventAutopilotNeedsUser) return;
    question = payload;
    asked = true;
  });
  slowFirstAnswer();
  // On another thread, because the call returns only at the end of the run and the answer to its
  // question has to come from here.
  auto run = std::async(std::launch::async,
                        [&] { return app_->autopilot->StartAutopilot(request("login y confirmar un pedido")); });

  ASSERT_TRUE(testing::Eventually([&] { return asked.load(); }, 60s)) << "the run never asked the user";
  // A second run is refused while this one waits for the user.
  auto second = app_->autopilot->StartAutopilot(request("otra cosa"));
  // The second start is refused at once and not queued: it returns on this thread while the first
  // run is still waiting for the answer given below.
  EXPECT_EQ(second.error().text(),
            "ya hay un Piloto Automático en curso: detenlo o espera a que termine antes de iniciar otro");
  app_->autopilot->ContinueAutopilot(true);
  ASSERT_EQ(run.wait_for(120s), std::future_status::ready);
  auto result = run.get();
  ASSERT_TRUE(result.ok()) << result.error().text();

  EXPECT_EQ(question["reason"], "Autenticación o intervención requerida");
  EXPECT_EQ(question["step_number"], 1);
  EXPECT_FALSE(question["prompt"].get<std::string>().empty());
  EXPECT_EQ(result->stopped_reason, "Tutorial completado automáticamente por la IA");
  EXPECT_GE(result->steps_executed, 1);

  // One project folder in the projects folder, with the run's files.
  ASSERT_EQ(base::ListDir(projects).size(), 1u);
  const std::string dir = base::JoinPath(projects, base::ListDir(projects)[0]);
  // Both sides are made absolute, so that a different spelling of the same folder does not count
  // as a difference.
  EXPECT_EQ(base::AbsPath(result->project_dir), base::AbsPath(dir));
  for (const char* name : {"raw_capture.mp4", "proxy_ai.mp4", "script.json", "recipe.json"}) {
    EXPECT_TRUE(base::IsRegularFile(base::JoinPath(dir, name))) << name;
  }
  auto script = base::ReadJsonFile(base::JoinPath(dir, "script.json"));
  ASSERT_TRUE(script.ok());
  ASSERT_FALSE((*script)["segments"].empty());
  EXPECT_TRUE((*script)["segments"][0].contains("highlight_box"));

  // Out of the way for the run, shown for the question, out again after
  // "continue", and back at the end.
  EXPECT_EQ(shell_.windowOps(), (std::vector<std::string>{"exclude capture", "hide", "unminimise", "show", "hide",
                                                          "include capture", "unminimise", "show"}));
  // Only the address of the helper's request matters here, so its goal can be empty.
  EXPECT_EQ(app_->GetStatus().last_autopilot_url, request("").url);
  EXPECT_FALSE(recorder_->IsRecording());
  // The hotkeys are given back once the run is over.
  EXPECT_FALSE(desktop_->registered());
  EXPECT_THAT(shell_.snapshot(), Contains(HasSubstr(R"("percent":100)")));
}

// Stopping by key is a normal end, with a reason and a usable project, whereas a recorder that is
// already busy is an error at the start.
TEST_F(AppAutopilotTest, F10StopsTheRunAndAManualRecordingKeepsItFromStarting) {
  shell_.setOnEvent([&](const std::string& name, const Json& payload) {
    // The name is compared first, so detail is read only from progress events, which carry it as a
    // string.
    if (name != kEventProgress || payload["detail"].get<std::string>().rfind("Ejecutando", 0) != 0) return;
    // While the first action runs: F9 has nothing to do, F10 stops the run.
    desktop_->press(recorder::kHotkeyPauseID);
    desktop_->press(recorder::kHotkeyStopID);
  });
  auto stopped = app_->autopilot->StartAutopilot(request("confirmar un pedido"));
  ASSERT_TRUE(stopped.ok()) << stopped.error().text();
  EXPECT_EQ(stopped->stopped_reason, "Detenido por el usuario");
  EXPECT_GE(stopped->steps_executed, 1);
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(stopped->project_dir, "raw_capture.mp4")));
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(stopped->project_dir, "script.json")));
  // While a run is on, the keys belong to it: neither press may be passed on to the page as a
  // hotkey event.
  for (const auto& op : shell_.snapshot()) EXPECT_THAT(op, ::testing::Not(HasSubstr("studio:hotkey")));
  // Removed before the second half, so that no progress event there can press F10 and stop the
  // manual recording.
  shell_.setOnEvent(nullptr);

  recorder::Options opts;
  opts.fps = 10;
  auto manual = app_->recording->StartRecording(opts);
  ASSERT_TRUE(manual.ok()) << manual.error().text();
  auto blocked = app_->autopilot->StartAutopilot(request("confirmar un pedido"));
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().text(), "no se pudo iniciar la grabación del piloto: ya hay una grabación en curso");
  EXPECT_TRUE(recorder_->IsRecording());  // the manual recording goes on
  (void)recorder_->Stop();
  // A refused start may not leave the window hidden.
  EXPECT_EQ(shell_.windowOps().back(), "show");
  // No queue is left behind, so a later "continue" has no run to reach.
  EXPECT_EQ(app_->autopilot->continueQueue(), nullptr);
}

TEST_F(AppAutopilotTest, TheDemoTenantsOwnAddressIsAnApplicationToWalkAndAPageThatFailsLeavesNoFolder) {
  // The address the form offers with the demo account connected: the tenant's.
  autopilot::RunRequest demo = request("recorrer los pedidos");
  // The cloud plays two parts here: it hosts the agent and is also the web application being
  // walked.
  demo.url = cloud_.url();
  auto walked = app_->autopilot->StartAutopilot(demo);
  ASSERT_TRUE(walked.ok()) << walked.error().text();
  EXPECT_GE(walked->steps_executed, 1);
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(walked->project_dir, "raw_capture.mp4")));

  // The names are compared and not just their number, so the folder of the first run has to
  // survive as well.
  const auto before = base::ListDir(projects);
  autopilot::RunRequest missing = request("abrir");
  missing.url = cloud_.url() + "/no-existe";
  auto failed = app_->autopilot->StartAutopilot(missing);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(),
            "no se pudo abrir la página de la plataforma: el servidor respondió con un error (por ejemplo «página no "
            "encontrada»): revisa la dirección de la plataforma");
  // The technical cause, with the address and Chromium's error name, stays in the detail; the
  // sentence for the user leaves it out.
  EXPECT_EQ(failed.error().detail(), missing.url + ": net::ERR_HTTP_RESPONSE_CODE_FAILURE");
  EXPECT_EQ(base::ListDir(projects), before) << "a run that recorded nothing leaves no folder";
}

TEST_F(AppAutopilotTest, AStartOffTheWebLeavesNoFolderNoAddressAndSendsNothing) {
  // WriteFileAtomic returns an error that is false when the write went well, hence ASSERT_FALSE.
  ASSERT_FALSE(base::WriteFileAtomic(home.file("secret.txt"), "contraseña del banco: 1234"));
  const std::string before = app_->GetStatus().last_autopilot_url;
  // One address for each of four schemes that are not http or https. The javascript one starts
  // with blanks, which must not hide its scheme from the check.
  for (const std::string& url : {"file://" + home.file("secret.txt"), std::string("  javascript:alert(1)"),
                                 std::string("data:text/html,<h1>hola</h1>"), std::string("chrome://version")}) {
    autopilot::RunRequest req = request("leer el archivo");
    req.url = url;
    auto run = app_->autopilot->StartAutopilot(req);
    ASSERT_FALSE(run.ok()) << url;
    EXPECT_THAT(run.error().text(),
                StartsWith("el Piloto Automático solo abre direcciones web que empiezan por http:// o https://, no "))
        << url;
  }
  EXPECT_THAT(base::ListDir(projects), ::testing::IsEmpty());
  // A refused address is not remembered, so the form will not offer it the next time.
  EXPECT_EQ(app_->GetStatus().last_autopilot_url, before);
  EXPECT_THAT(shell_.windowOps(), ::testing::IsEmpty());  // the window never left
  // The login of SetUp is among the cloud's requests, so the list cannot be expected to be empty;
  // what must be missing is a call to the agent.
  for (const auto& r : korvel::testing::CloudDevRequests(cloud_.url())) {
    EXPECT_NE(r["path"], "/api/studio/agent/step");
  }
}

}  // namespace
}  // namespace korvel::app
