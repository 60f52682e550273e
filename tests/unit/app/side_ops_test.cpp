// The Autopilot, dubbing and guide operations of the application against a
// fake shell and desktop: the user's answers through the one-place queue, a
// run's clean-up and its hotkeys, one Autopilot and one dubbing job at a time,
// and the store calls of dubs and guides.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <algorithm>
#include <future>

#include "api/client.h"
#include "app/app.h"
#include "app/texts.h"
#include "autopilot/runner.h"
#include "base/files.h"
#include "config/folders.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "eduguide/generator.h"
#include "recorder/hotkeys.h"
#include "recorder/service.h"
#include "render/assembler.h"
#include "support/app_builder.h"
#include "support/fake_desktop.h"
#include "support/fake_shell.h"
#include "support/home_fixture.h"

namespace korvel::app {
namespace {

using base::Json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// Compared as one whole string with the fake shell's log entry, so the event name, the key order
// and the spacing of the payload all matter.
constexpr const char* kNeedsUserLogin =
    R"(event studio:autopilot:needs_user {"reason":"Autenticación o intervención requerida",)"
    R"("prompt":"Inicia sesión en el ERP","step_number":3})";

// Runs the application against fakes and gathers window operations, events and test markers in
// shell.ops, so a test can check their order across sources. Each test gets its own home folder
// from HomeFixture, and SetUp starts a new application in it.
class SideOpsTest : public testing::HomeFixture {
 protected:
  void SetUp() override {
    testing::HomeFixture::SetUp();
    client = std::make_shared<api::Client>();
    recorder = std::make_shared<recorder::Service>();
    AppEffects effects;
    effects.desktop = &desktop;
    effects.openWithDesktop = [](const std::string&) { return base::Error(); };
    // Logged into the same list as the window operations, so a test can see whether capture was
    // excluded before the window was hidden.
    effects.setCaptureExclusion = [this](bool on) { shell.log(on ? "exclude capture" : "include capture"); };
    // A real Autopilot runner whose browser does not exist: a run ends at its launch.
    autopilot::RunnerConfig cfg;
    // The runner gets the same fake desktop as the application, so key presses and registrations
    // meet in one object.
    cfg.desktop = &desktop;
    // Nothing creates this file, so each launch fails and StartAutopilot returns with an error
    // after going through its preparation and clean-up.
    cfg.browserPath = home.file("no-such-browser");
    cfg.profileDir = home.file("profile");
    cfg.cookiesPath = home.file("cookies.json");
    app = testing::AppBuilder()
              .client(client)
              .recorder(recorder)
              .effects(effects)
              .offlineSideServices()
              .autopilot(std::make_shared<autopilot::Runner>(*client, *recorder, cfg))
              .shell(&shell)
              .start();
  }

  // The application keeps plain pointers to shell and desktop. They are declared before app and so
  // destroyed after it; moving app above them would leave it with dangling pointers during its own
  // destruction.
  testing::FakeShell shell;
  testing::FakeDesktop desktop;
  std::shared_ptr<api::Client> client;
  std::shared_ptr<recorder::Service> recorder;
  std::unique_ptr<testing::TestApp> app;
};

// What a running Autopilot holds, without a browser: its cancel and its queue.
struct HeldRun {
  // Takes the place of StartAutopilot: it hands the application a cancel and a queue, then keeps
  // the wait function a run would call to ask the user. Questions can then be asked directly from
  // the test.
  explicit HeldRun(testing::TestApp& app) {
    auto [c, cancelRun] = base::Context::WithCancel(base::Context::Background());
    ctx = c;
    // With this cancel held, StopAutopilot ends ctx, which the test can observe through
    // ctx.Done().
    app.autopilot->holdCancel(cancelRun);
    queue = std::make_shared<ContinueQueue>();
    // The same queue goes to the application, which puts answers in, and to waitForUser, which
    // takes them out. Two different queues would leave each question unanswered.
    app.autopilot->setContinueQueue(queue);
    wait = app.autopilot->waitForUser(ctx, queue);
  }
  base::Context ctx = base::Context::Background();
  std::shared_ptr<ContinueQueue> queue;
  std::function<bool(const std::string&, const std::string&, int)> wait;
};

TEST_F(SideOpsTest, AnEarlyContinueAnswersTheNextQuestionOnceAndStopAnswersFalse) {
  HeldRun run(*app);
  // Given before any question is asked, so the answer has to wait in the queue.
  app->autopilot->ContinueAutopilot(true);
  app->autopilot->ContinueAutopilot(true);  // the place is taken: dropped

  // Returns without blocking because the answer is already there; the window is still shown, the
  // event sent and the window hidden again.
  EXPECT_TRUE(run.wait("Autenticación o intervención requerida", "Inicia sesión en el ERP", 3));
  EXPECT_THAT(shell.ops, ElementsAre("unminimise", "show", kNeedsUserLogin, "hide"));

  // The second answer was dropped: the next question waits for the user.
  shell.ops.clear();
  // Asked on another thread because the call blocks until an answer or a stop arrives, and this
  // thread has to give the stop.
  auto pending = std::async(std::launch::async, [&] { return run.wait("Confirmación de acción sensible", "", 4); });
  // Still waiting after 300 ms means the queue was empty: had the second answer been kept, this
  // question would have returned true at once.
  EXPECT_EQ(pending.wait_for(300ms), std::future_status::timeout);
  app->autopilot->StopAutopilot();
  // The time limit turns a stop that fails to wake the question into a failed assertion here. The
  // check must come before get(), which would block.
  ASSERT_EQ(pending.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(pending.get());
  EXPECT_TRUE(run.ctx.Done());
  EXPECT_EQ(shell.windowOps(), (std::vector<std::string>{"unminimise", "show"}));  // stays shown
}

TEST_F(SideOpsTest, AFalseAnswerOrAStoppedRunLeavesTheWindowShown) {
  HeldRun run(*app);
  app->autopilot->ContinueAutopilot(false);
  // The queued false is returned as the answer, and unlike a true one it is not followed by
  // "hide".
  EXPECT_FALSE(run.wait("Autenticación o intervención requerida", "p", 1));
  // A "continue" already waiting does not outweigh a stop.
  app->autopilot->ContinueAutopilot(true);
  // The order matters: the queue already holds true when the stop comes, so the next question
  // finds both and must answer false.
  app->autopilot->StopAutopilot();
  EXPECT_FALSE(run.wait("Autenticación o intervención requerida", "p", 2));
  // One "unminimise", "show" pair for each of the two questions and no "hide" after either.
  EXPECT_EQ(shell.windowOps(), (std::vector<std::string>{"unminimise", "show", "unminimise", "show"}));
}

// No HeldRun is made here, so there is neither a cancel nor a queue to act on, and both calls must
// cope with that.
TEST_F(SideOpsTest, ContinueAndStopWithoutARunDoNothing) {
  app->autopilot->ContinueAutopilot(true);
  app->autopilot->StopAutopilot();
  EXPECT_THAT(shell.ops, IsEmpty());
  EXPECT_EQ(app->autopilot->continueQueue(), nullptr);
}

// Drives a whole run from inside one of its own events. StartAutopilot emits progress, the handler
// tries a second start and presses the hotkeys while the first call is still on the stack, and the
// failing launch then lets the clean-up be checked.
TEST_F(SideOpsTest, ARunThatCannotOpenItsBrowserCleansUpAndRefusesASecondStart) {
  // Starts out as a success, so the refusal expected below can only come from the nested start.
  base::Result<autopilot::RunResult> second = autopilot::RunResult{};
  // Stays empty if no queue was held when the event came, which keeps that case apart from an
  // answer of false.
  std::optional<bool> afterStopKey;
  bool keysDuringRun = false;
  shell.setOnEvent([&](const std::string& name, const Json& payload) {
    // Picks the moment at which the run already holds its hotkeys and queue but has not yet failed
    // to launch. Other events pass through without any action.
    if (name != kEventProgress || payload["title"] != "Abriendo navegador controlado...") return;
    keysDuringRun = desktop.registered();
    autopilot::RunRequest other;
    other.url = "https://otro.example";
    other.goal = "otra cosa";
    second = app->autopilot->StartAutopilot(other);
    // F9 does nothing during a run; F10 stops it (on the hotkey's own thread).
    desktop.press(recorder::kHotkeyPauseID);
    desktop.press(recorder::kHotkeyStopID);
    auto queue = app->autopilot->continueQueue();
    // The stop key works on another thread, so its answer may not be in the queue yet. Take waits
    // for it, up to ten seconds.
    auto [limit, cancel] = base::Context::WithTimeout(base::Context::Background(), 10s);
    if (queue) afterStopKey = queue->Take(limit);
    cancel();
  });

  autopilot::RunRequest req;
  // The blanks at both ends are there to be trimmed; the stored address further down is compared
  // without them.
  req.url = "  https://erp.example/login  ";
  req.goal = "crear una factura";
  auto result = app->autopilot->StartAutopilot(req);
  ASSERT_FALSE(result.ok());
  EXPECT_THAT(result.error().text(), StartsWith("no se pudo iniciar el navegador: "));

  // The refusal differs from the launch error, which shows that the second request was turned away
  // before it tried a browser.
  EXPECT_EQ(second.error().text(),
            "ya hay un Piloto Automático en curso: detenlo o espera a que termine antes de iniciar otro");
  EXPECT_TRUE(keysDuringRun);
  // The stop key leaves false in the queue, the same answer a question would get from a stopped
  // run.
  EXPECT_EQ(afterStopKey, std::optional<bool>(false));
  // During a run the keys act on the run itself, so no hotkey event may reach the page.
  for (const auto& op : shell.ops) EXPECT_THAT(op, ::testing::Not(::testing::HasSubstr("studio:hotkey")));

  // Capture exclusion and minimising before the run, all undone after it.
  EXPECT_EQ(shell.windowOps(),
            (std::vector<std::string>{"exclude capture", "hide", "include capture", "unminimise", "show"}));
  // Two keys were registered for the run and released with a single call, whichever way the run
  // ended.
  ASSERT_EQ(desktop.keys().size(), 2u);
  EXPECT_FALSE(desktop.registered());
  EXPECT_EQ(desktop.released(), 1);
  EXPECT_EQ(app->autopilot->continueQueue(), nullptr);

  // The trimmed address is kept for next time; the run that recorded nothing
  // left no folder, and the refused start made none.
  EXPECT_EQ(app->GetStatus().last_autopilot_url, "https://erp.example/login");
  // An empty projects folder covers both starts: the one that failed at launch and the one that
  // was refused.
  EXPECT_THAT(base::ListDir(projects), IsEmpty());

  // Once the run is over another one may start.
  shell.setOnEvent(nullptr);
  // Reaching the launch error again proves that the first run gave up its place; otherwise the "ya
  // hay un Piloto Automático" refusal would come back.
  auto again = app->autopilot->StartAutopilot(req);
  EXPECT_THAT(again.error().text(), StartsWith("no se pudo iniciar el navegador: "));
}

TEST_F(SideOpsTest, DamagedSettingsAreNotOverwrittenByTheLastAutopilotAddress) {
  // Cut off after the first entry, so it does not parse. Writing the new address over it would
  // lose the tenant address the user may still want to rescue.
  const std::string damaged = "{\"tenant_url\": \"https://acme.example\", ";
  testing::WriteFile(config::SettingsPath(), damaged);

  autopilot::RunRequest req;
  req.url = "https://erp.example/login";
  req.goal = "crear una factura";
  auto result = app->autopilot->StartAutopilot(req);
  EXPECT_THAT(result.error().text(), StartsWith("no se pudo iniciar el navegador: "))
      << "the address that could not be kept does not stop the run";
  // Compared byte for byte, so even a rewrite that kept the readable part would fail.
  EXPECT_EQ(testing::ReadFileOrEmpty(config::SettingsPath()), damaged);
}

TEST_F(SideOpsTest, ADubbingJobCancelsThePreviousAndForgetsOnlyItsOwnCancel) {
  // Stands in for a job already under way; starting the translation must call this cancel.
  app->dubbing->holdCancel([this] { shell.log("cancel previous job"); });
  // While the translation runs, another job takes over the dubbing cancel.
  shell.setOnEvent([&](const std::string& name, const Json&) {
    // Runs during the translation, so the cancel replaced here is the translation's own. That is
    // why the translation ends with the cancelled text.
    if (name == kEventProgress) app->dubbing->holdCancel([this] { shell.log("cancel newer job"); });
  });
  dubbing::TranslateRequest req;
  // The folder is created but holds no script, since the job is replaced before it could finish.
  req.project_dir = base::JoinPath(projects, "sin-guion");
  req.target_language = "fr";
  ASSERT_FALSE(base::MkdirAll(req.project_dir));
  auto dub = app->dubbing->TranslateProjectDub(req);
  EXPECT_EQ(dub.error().text(), dubbing::kTranslationCanceled);  // replaced by the newer job
  shell.setOnEvent(nullptr);

  std::vector<std::string> cancels;
  for (const auto& op : shell.ops) {
    if (op.rfind("cancel", 0) == 0) cancels.push_back(op);
  }
  // Only the old job has been cancelled by now. The newer one must not be touched by the end of
  // the translation it replaced.
  EXPECT_THAT(cancels, ElementsAre("cancel previous job"));
  // The translation's end left the newer job's cancel in place.
  app->dubbing->CancelDubbing();
  // The second call finds nothing left, because a cancel is forgotten once used; the count of one
  // below checks this.
  app->dubbing->CancelDubbing();
  EXPECT_EQ(shell.ops.back(), "cancel newer job");
  EXPECT_EQ(std::count(shell.ops.begin(), shell.ops.end(), "cancel newer job"), 1);

  // A job that ends on its own leaves nothing to cancel.
  shell.ops.clear();
  dubbing::GenerateVoicesRequest voices;
  voices.project_dir = req.project_dir;
  voices.target_language = "fr";
  // Fails at once, and must still drop the cancel it held. Neither the CancelDubbing nor the
  // shutdown after it may log anything.
  EXPECT_FALSE(app->dubbing->GenerateDubVoices(voices).ok());  // no dub in French yet
  app->dubbing->CancelDubbing();
  app->shutdown(base::Context::Background());
  EXPECT_THAT(shell.ops, IsEmpty());
}

// Takes a dub and then a guide through save, load and, for the dub, delete. It checks both what
// the application returns and where the files land on disk.
TEST_F(SideOpsTest, DubsAndGuidesAreStoredThroughTheirModules) {
  const std::string dir = makeProject("20250301-101500");
  EXPECT_EQ(app->dubbing->GetDubLanguages().size(), 9u);

  dubbing::DubProject dub;
  dub.project_dir = dir;
  // Given in capitals on purpose: the folder on disk and the listed language are both "fr".
  dub.target_language = "FR";
  dub.title = "Crear una factura";
  // Filled in by position, so reordering the fields of the segment type would silently move these
  // texts. "Ouvrez Ventes" has to be the one that comes back as narration.
  dub.segments.push_back({1, 0, 4, "Abre Ventas", "Ventas", "Ouvrez Ventes", "Ventes", "", 0});
  ASSERT_FALSE(app->dubbing->SaveProjectDub(dub));
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(dir, "dubs", "fr", "dub_script.json")));
  auto listed = app->dubbing->ListProjectDubs(dir);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].language, "fr");
  EXPECT_EQ((*listed)[0].segments_count, 1);
  auto loaded = app->dubbing->LoadProjectDub(dir, "fr");
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  EXPECT_EQ(loaded->segments[0].narration, "Ouvrez Ventes");
  ASSERT_FALSE(app->dubbing->DeleteProjectDub(dir, "fr"));
  EXPECT_TRUE(app->dubbing->ListProjectDubs(dir)->empty());
  // After the delete the dub can neither be listed nor loaded.
  EXPECT_FALSE(app->dubbing->LoadProjectDub(dir, "fr").ok());

  // Loading a guide before one is saved is an error, not an empty guide.
  EXPECT_FALSE(app->guides->LoadEduGuide(dir).ok());
  eduguide::EduGuide guide;
  guide.title = "Guía de facturas";
  guide.language = "es";
  guide.source = "local";
  ASSERT_FALSE(app->guides->SaveEduGuide(dir, guide));
  auto back = app->guides->LoadEduGuide(dir);
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(back->title, "Guía de facturas");
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(dir, "guide", "edu_guide.json")));
}

TEST_F(SideOpsTest, PageChoicesComeBackAtTheNextStartAndOnlyPlainOnesAreKept) {
  EXPECT_EQ(app->workspace->GetPageChoices(), Json::object()) << "first start: the page keeps its defaults";
  // One boolean, one string and one number: the plain kinds of value that are accepted.
  const Json choices = {{"opt-clicks", true}, {"record-fps", "60"}, {"zoom-factor", 1.65}};
  ASSERT_TRUE(app->workspace->SavePageChoices(choices).ok());
  EXPECT_EQ(app->workspace->GetPageChoices(), choices);
  struct stat st {};
  ASSERT_EQ(::stat(base::JoinPath(config::AppConfigDir(), "page_choices.json").c_str(), &st), 0);
  // Masking with 0777 leaves the permission bits: read and write for the owner, nothing for anyone
  // else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Refused in turn: a list instead of an object, a nested object as value, a text of 201
  // characters, and an empty key.
  for (const Json& bad :
       {Json::array({1}), Json{{"nested", {{"a", 1}}}}, Json{{"long", std::string(201, 'x')}}, Json{{"", true}}}) {
    auto refused = app->workspace->SavePageChoices(bad);
    EXPECT_FALSE(refused.ok()) << bad.dump();
  }
  EXPECT_EQ(app->workspace->GetPageChoices(), choices) << "a refused save keeps the last one";
  // A damaged file reads as no choices.
  ASSERT_FALSE(base::WriteFileAtomic(base::JoinPath(config::AppConfigDir(), "page_choices.json"), "{roto", 0600));
  // The damaged text must not surface as an error, so the page falls back to its defaults as on a
  // first start.
  EXPECT_EQ(app->workspace->GetPageChoices(), Json::object());
}

TEST_F(SideOpsTest, TheMethodTableHoldsTheSideOperations) {
  platform::MethodTable table = app->Methods();
  // Looks a method up by name and runs its handler with positional arguments, as a JSON array. An
  // absent name gives an error too, so the superset check on the names comes first: the refusals
  // tested later then come from the handlers.
  auto call = [&](const std::string& name, const Json& args) -> base::Result<Json> {
    for (const auto& m : table) {
      if (m.name == name) return m.handler(args);
    }
    return base::Error("missing " + name);
  };
  std::vector<std::string> names;
  for (const auto& m : table) names.push_back(m.name);
  EXPECT_THAT(names, ::testing::IsSupersetOf({"StartAutopilot", "ContinueAutopilot", "StopAutopilot", "GetDubLanguages",
                                              "ListProjectDubs", "LoadProjectDub", "SaveProjectDub", "DeleteProjectDub",
                                              "TranslateProjectDub", "GenerateDubVoices", "RenderDubVideo",
                                              "CancelDubbing", "GenerateEduGuide", "LoadEduGuide", "SaveEduGuide",
                                              "RecaptureGuideFrame", "ExportEduGuide"}));

  auto languages = call("GetDubLanguages", Json::array());
  ASSERT_TRUE(languages.ok());
  ASSERT_EQ(languages->size(), 9u);
  EXPECT_TRUE((*languages)[0].contains("default_voice"));
  // An operation without a result answers JSON null.
  EXPECT_TRUE(call("ContinueAutopilot", Json::array({true}))->is_null());
  EXPECT_FALSE(call("RecaptureGuideFrame", Json::array({"/p", "dos", 1.5})).ok());
  // The empty object is accepted as an argument and fails only later, for its missing project
  // folder.
  EXPECT_EQ(call("SaveProjectDub", Json::array({Json::object()})).error().text(), dubbing::kProjectDirRequired);
}

}  // namespace
}  // namespace korvel::app
