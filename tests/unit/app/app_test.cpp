// The application object against a fake shell: status, session restore, the
// window manoeuvres of the floating bar, what may be opened, events, job
// teardown at shutdown, and the method table's decoding.
#include "app/app.h"
#include "app/texts.h"

#include <gmock/gmock.h>

#include <map>

#include "api/client.h"
#include "app/import_video.h"
#include "base/files.h"
#include "config/folders.h"
#include "media/ffmpeg.h"
#include "platform/token_safe.h"
#include "recorder/service.h"
#include "render/assembler.h"
#include "support/app_builder.h"
#include "support/fake_shell.h"
#include "support/home_fixture.h"

namespace korvel::app {
namespace {

using base::Json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Gives each test an App wired to a FakeShell. Window, browser, event and desktop calls land in
// shell.ops as short texts in the order they happen, so a test can compare whole sequences and
// also prove that nothing happened.
class AppTest : public testing::HomeFixture {
 protected:
  void SetUp() override {
    testing::HomeFixture::SetUp();
    client = std::make_shared<api::Client>();
    // The Trash effects are left unset on purpose: tests that use this app see the behaviour of a
    // desktop without a Trash.
    AppEffects effects;
    // The error is read at the time of the call, so a test can set openError halfway and make the
    // next opening fail.
    effects.openWithDesktop = [this](const std::string& target) {
      shell.log("open " + target);
      return openError;
    };
    effects.setCaptureExclusion = [this](bool on) { shell.log(on ? "exclude capture" : "include capture"); };
    app = testing::AppBuilder().client(client).effects(effects).shell(&shell).build();
  }

  // Kept out of SetUp because some tests must write settings before startup reads them, and one
  // checks what happens when it has not run.
  void start() { app->startup(base::Context::Background()); }

  // The effects point into shell and openError. Members are destroyed in reverse order, so app
  // goes first and these two outlive it.
  testing::FakeShell shell;
  base::Error openError;
  std::shared_ptr<api::Client> client;
  std::unique_ptr<testing::TestApp> app;
};

TEST_F(AppTest, ProjectsAndDubsGoToTheTrashAndComeBack) {
  // A Trash of the test's own: the effects see the checked, resolved paths.
  std::vector<std::string> seen;
  // Items are stored under their base name alone, which is enough here because "fr" and the
  // project folder do not collide.
  const std::string bin = home.file("bin");
  AppEffects effects;
  effects.canTrash = [&](const std::string& path) {
    seen.push_back("can " + path);
    return true;
  };
  // Each effect notes the path it was given before acting, so the final list shows what the
  // application passed on, not what the test typed.
  effects.moveToTrash = [&](const std::string& path) -> base::Result<platform::Removal> {
    seen.push_back("trash " + path);
    RETURN_IF_ERROR(base::MkdirAll(bin));
    if (::rename(path.c_str(), base::JoinPath(bin, base::BaseName(path)).c_str()) != 0) return base::Error("rename");
    return platform::Removal::kTrashed;
  };
  effects.restoreFromTrash = [&](const std::string& path) -> base::Error {
    seen.push_back("restore " + path);
    if (::rename(base::JoinPath(bin, base::BaseName(path)).c_str(), path.c_str()) != 0) return base::Error("rename");
    return {};
  };
  // A second application that shares the fixture's client but has the three Trash effects; the
  // fixture's own app serves for the opposite case at the end.
  testing::TestApp withTrash(
      AppServices::Wire(platform::NewSettingsStore(), client, std::make_shared<recorder::Service>(), effects.desktop),
      effects);
  const std::string dir = makeProject("20250101-000000");
  testing::WriteFile(base::JoinPath(dir, "dubs", "fr", "dub_script.json"), "{}");

  // The path "audio/.." leads back to the project, and the effect must be asked about the project
  // folder itself.
  EXPECT_TRUE(withTrash.workspace->CanMoveToTrash(base::JoinPath(dir, "audio", "..")).value());
  // The language is trimmed and lowered, so " FR " finds the folder "fr".
  EXPECT_FALSE(withTrash.dubbing->DeleteProjectDub(dir, " FR "));
  EXPECT_FALSE(base::PathExists(base::JoinPath(dir, "dubs", "fr")));
  // A restore is asked for by the original path, where nothing exists at that moment; the path
  // check must accept that.
  EXPECT_FALSE(withTrash.workspace->RestoreFromTrash(base::JoinPath(dir, "dubs", "fr")));
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(dir, "dubs", "fr", "dub_script.json")));
  EXPECT_FALSE(withTrash.workspace->DeleteProject(dir + "/"));
  EXPECT_FALSE(base::PathExists(dir));
  EXPECT_FALSE(withTrash.workspace->RestoreFromTrash(dir));
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(dir, "raw_capture.mp4")));
  // The trailing slash of the deletion is gone, and there is a single "can" entry: deleting does
  // not ask canTrash a second time.
  EXPECT_THAT(seen, ElementsAre("can " + dir, "trash " + base::JoinPath(dir, "dubs", "fr"),
                                "restore " + base::JoinPath(dir, "dubs", "fr"), "trash " + dir, "restore " + dir));

  // Without a Trash (no effects) a deletion is final, and is said so beforehand.
  EXPECT_FALSE(app->workspace->CanMoveToTrash(dir).value());
  EXPECT_FALSE(app->workspace->DeleteProject(dir));
  EXPECT_FALSE(base::PathExists(dir));
  EXPECT_EQ(app->workspace->RestoreFromTrash(dir).text(), "la Papelera no está disponible: no hay nada que restaurar");
}

// The studio is wired once with all its services; one left out is a wiring
// mistake that stops the process at construction, not a call that fails later.
TEST_F(AppTest, AStudioWiredWithoutOneOfItsServicesStopsAtConstruction) {
  // The threadsafe style runs the test binary anew for the dying statement instead of going on in
  // a bare fork, which matters once threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* missing;
    // A plain function pointer is enough, as the lambdas capture nothing; each one takes away a
    // single service from an otherwise complete set.
    void (*drop)(AppServices&);
  } cases[] = {
      {"client", [](AppServices& s) { s.client = nullptr; }},
      {"renderer", [](AppServices& s) { s.renderer = nullptr; }},
      {"autopilot", [](AppServices& s) { s.autopilot = nullptr; }},
      {"eduGuide", [](AppServices& s) { s.eduGuide = nullptr; }},
      {"dubbing", [](AppServices& s) { s.dubbing = nullptr; }},
  };
  for (const auto& c : cases) {
    // The process must die and also print the given text, so a crash for another reason does not
    // count. The wiring runs inside the statement, and thus in the child process.
    EXPECT_DEATH(
        {
          AppServices services =
              AppServices::Wire(platform::NewSettingsStore(), client, std::make_shared<recorder::Service>(), nullptr);
          c.drop(services);
          App broken(std::move(services), AppEffects{});
        },
        "without one of its services")
        << c.missing;
  }
}

TEST_F(AppTest, StatusWithoutSettingsIsEmptyAndReportsFFmpeg) {
  start();
  Json status = app->GetStatus().toJson();
  // The expected value is asked of the same detection, so the test holds on machines with and
  // without ffmpeg.
  const std::string ffmpeg = media::DetectFFmpeg();
  Json want = {{"connected", false},    {"tenant_url", ""},         {"user_name", ""},
               {"tenant_name", ""},     {"last_autopilot_url", ""}, {"ffmpeg_ready", !ffmpeg.empty()},
               {"ffmpeg_path", ffmpeg}, {"is_recording", false}};
  // Comparing the whole object means that an added or lost key fails as well.
  EXPECT_EQ(status, want) << status.dump();
  EXPECT_FALSE(client->IsConfigured());
}

TEST_F(AppTest, StartupRestoresOnlyACompleteSession) {
  const std::string settings = config::SettingsPath();
  // The empty access_token makes the session incomplete: the address and the name are still shown
  // in the status, but the client stays unconfigured.
  testing::WriteFile(settings, R"({"tenant_url":"https://acme.example","user_name":"Ana","access_token":""})");
  start();
  EXPECT_FALSE(client->IsConfigured());
  AppStatus s = app->GetStatus();
  EXPECT_FALSE(s.connected);
  EXPECT_EQ(s.tenant_url, "https://acme.example");
  EXPECT_EQ(s.user_name, "Ana");

  // With a token the client is configured at start and the status connected.
  testing::WriteFile(settings, R"({"tenant_url":"https://acme.example","access_token":"tok-1"})");
  testing::TestApp second(
      AppServices::Wire(platform::NewSettingsStore(), client, std::make_shared<recorder::Service>(), nullptr),
      AppEffects{});
  // This start configures the client shared with the first application, which had left it
  // unconfigured.
  second.startup(base::Context::Background());
  EXPECT_TRUE(client->IsConfigured());
  EXPECT_TRUE(second.GetStatus().connected);

  // Disconnecting clears the client and deletes the file.
  EXPECT_TRUE(second.account->DisconnectTenant().ok());
  EXPECT_FALSE(client->IsConfigured());
  EXPECT_FALSE(base::PathExists(settings));
}

TEST_F(AppTest, DamagedSettingsLeaveTheClientUnconfigured) {
  // Cut off in the middle of a pair, as after an interrupted write.
  testing::WriteFile(config::SettingsPath(), "{\"tenant_url\": ");
  start();
  EXPECT_FALSE(client->IsConfigured());
  EXPECT_FALSE(app->GetStatus().connected);
}

// Files a crash, a bad disk or someone else's hands left damaged: nesting far
// too deep for any record, numbers beyond the reals. Each is a clear error; the
// other projects stay listed and the studio starts and keeps answering.
std::string deepSegments() {
  // The brackets balance, so this is well-formed JSON and its depth is the one thing to refuse:
  // 100000 levels against the 200 named in the expected error.
  return "{\"title\":\"Hondo\",\"segments\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
}
// 1e999 is valid JSON grammar, but a double ends near 1.8e308.
const char* const kOverflowing = R"({"title":"Desbordado","segments":[{"id":1,"start_sec":1e999}]})";

TEST_F(AppTest, DamagedScriptsAndClickLogsHideNoProjectAndLoadAsAClearError) {
  const std::string good = makeProject("20250101-100000");
  testing::WriteFile(base::JoinPath(good, "script.json"), R"({"title":"Bueno","segments":[]})");
  testing::WriteFile(base::JoinPath(good, "events.json"), R"({"events":[{"t":1},{"t":2}]})");
  const std::string deep = makeProject("20250102-100000");
  testing::WriteFile(base::JoinPath(deep, "script.json"), deepSegments());
  // This one is too deep and unclosed as well, since a single bracket closes 100000.
  testing::WriteFile(base::JoinPath(deep, "events.json"), "{\"events\":" + std::string(100000, '[') + "]}");
  const std::string wide = makeProject("20250103-100000");
  testing::WriteFile(base::JoinPath(wide, "script.json"), kOverflowing);
  testing::WriteFile(base::JoinPath(wide, "events.json"), R"({"events":[{"t":1e999}]})");

  start();
  auto list = app->workspace->ListProjects();
  ASSERT_TRUE(list.ok()) << list.error().text();
  ASSERT_EQ(list->size(), 3u);
  // The newest folder name comes first, so the two damaged projects take places 0 and 1 and the
  // good one place 2.
  EXPECT_EQ((*list)[0].name, "20250103-100000");
  EXPECT_EQ((*list)[1].name, "20250102-100000");
  EXPECT_EQ((*list)[2].title, "Bueno");
  EXPECT_EQ((*list)[2].clicks_count, 2);
  for (size_t i = 0; i < 2; ++i) {
    // The script file exists, so has_script is true; only what would be read from it falls back to
    // an empty title, and the clicks to 0.
    EXPECT_TRUE((*list)[i].has_script);
    EXPECT_EQ((*list)[i].title, "");
    EXPECT_EQ((*list)[i].clicks_count, 0);
  }

  // Listing passes over the damage, but loading one script must name it, or the user would take it
  // for an empty script.
  auto deepScript = app->workspace->LoadProjectScript(deep);
  ASSERT_FALSE(deepScript.ok());
  EXPECT_THAT(deepScript.error().text(), HasSubstr("json dañado: anida listas u objetos a más de 200 niveles"));
  auto wideScript = app->workspace->LoadProjectScript(wide);
  ASSERT_FALSE(wideScript.ok());
  EXPECT_THAT(wideScript.error().text(), HasSubstr("json dañado: número fuera de rango"));
  // The damaged files are left as they were, for the user to recover.
  EXPECT_EQ(testing::ReadFileOrEmpty(base::JoinPath(wide, "script.json")), kOverflowing);
  EXPECT_TRUE(app->workspace->LoadProjectScript(good).ok());
  EXPECT_EQ(app->workspace->ListProjects()->size(), 3u);  // and again: still alive
}

TEST_F(AppTest, DamagedSettingsNeverStopTheStart) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"nested 100000 deep", "{\"brand_kit\":" + std::string(100000, '{')},
      {"nested lists",
       "{\"tenant_url\":\"http://127.0.0.1:1\",\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}"},
      {"number out of range",
       R"({"tenant_url":"http://127.0.0.1:1","access_token":"t","brand_kit":{"watermark_opacity":1e999}})"},
      {"negative overflow", R"({"tenant_url":"http://127.0.0.1:1","access_token":"t","x":-1e999})"},
  };
  for (const auto& c : cases) {
    // Puts the row's name into the failures below, because the same application goes through
    // startup once per row.
    SCOPED_TRACE(c.name);
    testing::WriteFile(config::SettingsPath(), c.text);
    start();
    // The last two rows hold a usable address and token, yet one bad number discards the whole
    // file. In the last row it even sits under a key named "x", so the refusal does not depend on
    // a known setting.
    EXPECT_FALSE(client->IsConfigured());
    EXPECT_FALSE(app->GetStatus().connected);
    EXPECT_EQ(app->brandKit->GetBrandKit().brand_name, config::DefaultBrandKit().brand_name);
    // Saving must fail here: writing the defaults would destroy whatever the user could still
    // recover from the damaged file.
    auto saved = app->brandKit->SaveBrandKit(config::DefaultBrandKit());
    EXPECT_THAT(saved.error().text(), HasSubstr("config.json está dañada: json dañado"));
    EXPECT_EQ(testing::ReadFileOrEmpty(config::SettingsPath()), c.text);  // not overwritten
  }
}

TEST_F(AppTest, OpensOnlyWebAddressesInTheBrowser) {
  start();
  for (const char* ignored : {"HTTPS://acme.example", "Http://acme.example", "ftp://files.example/a", "   ", "",
                              "file:///etc/passwd", "javascript:alert(1)", " mailto:a@b.c"}) {
    app->workspace->OpenExternalURL(ignored);
  }
  EXPECT_THAT(shell.ops, IsEmpty());
  // Blanks around the address are trimmed before the check, and the browser gets the trimmed text.
  app->workspace->OpenExternalURL("  https://acme.example/ayuda  ");
  app->workspace->OpenExternalURL("http://acme.example");
  EXPECT_THAT(shell.ops, ElementsAre("browser https://acme.example/ayuda", "browser http://acme.example"));
}

TEST_F(AppTest, NothingReachesTheWindowBeforeStartup) {
  // There is no start() in this test: the calls must be harmless while the application has no
  // running window to act on.
  app->workspace->OpenExternalURL("https://acme.example");
  app->recording->MinimizeApp();
  app->recording->RestoreApp();
  app->recording->EnterFloatingBar();
  app->recording->ExitFloatingBar();
  app->host->emitProgress("t", "d", 5);
  EXPECT_THAT(shell.ops, IsEmpty());
  // Importing answers success with an empty name, meaning that no project was made, rather than an
  // error.
  auto imported = app->workspace->ImportVideoFile();
  EXPECT_TRUE(imported.ok());
  EXPECT_EQ(imported->name, "");
}

TEST_F(AppTest, FloatingBarAndBackLeavesTheStudioWindow) {
  start();
  app->recording->EnterFloatingBar();
  // The minimum is lowered before the size: with the studio's 960x640 still in force, a window
  // could not shrink to 520x112.
  EXPECT_THAT(shell.ops, ElementsAre("unminimise", "min 420x96", "size 520x112", "position 40,24", "on top", "show",
                                     "exclude capture"));
  shell.ops.clear();
  app->recording->ExitFloatingBar();
  // Capture exclusion is lifted and the bar taken off the top before the window grows back to its
  // studio limits and size.
  EXPECT_THAT(shell.ops, ElementsAre("include capture", "not on top", "min 960x640", "size 1180x760", "centre"));
  EXPECT_EQ(shell.width, 1180);
  EXPECT_EQ(shell.height, 760);
  EXPECT_EQ(shell.min_width, 960);
  EXPECT_EQ(shell.min_height, 640);
  EXPECT_TRUE(shell.centred);
  EXPECT_FALSE(shell.on_top);

  // Cleared so that the next comparison holds just the two calls that follow.
  shell.ops.clear();
  app->recording->MinimizeApp();
  app->recording->RestoreApp();
  EXPECT_THAT(shell.ops, ElementsAre("minimise", "unminimise"));
}

TEST_F(AppTest, OpensFoldersAndFilesOfTheProjects) {
  start();
  // A blank path is no error and opens nothing, for all three methods.
  EXPECT_TRUE(app->workspace->OpenFolder("").ok());
  EXPECT_TRUE(app->workspace->PlayVideo("").ok());
  EXPECT_TRUE(app->workspace->OpenLocalFile("   ").ok());
  EXPECT_THAT(shell.ops, IsEmpty());
  // The blank in the name checks that a path reaches the desktop whole, with no quoting or
  // splitting.
  const std::string dir = makeProject("p 1");
  testing::WriteFile(base::JoinPath(dir, "tutorial_final.mp4"), "v");
  testing::WriteFile(base::JoinPath(dir, "guide", "guia.html"), "<html>");
  EXPECT_TRUE(app->workspace->OpenFolder(dir).ok());
  EXPECT_TRUE(app->workspace->PlayVideo(base::JoinPath(dir, "tutorial_final.mp4")).ok());
  EXPECT_TRUE(
      app->workspace->OpenLocalFile(base::JoinPath(dir, "guide/./guia.html")).ok());  // opened as its clean path
  EXPECT_THAT(shell.ops,
              ElementsAre("open " + dir, "open " + dir + "/tutorial_final.mp4", "open " + dir + "/guide/guia.html"));
  // From here on the desktop refuses, and its text must come back unchanged.
  openError = base::Error("exec: \"xdg-open\": executable file not found in $PATH");
  EXPECT_EQ(app->workspace->OpenFolder(dir).text(), openError.text());
}

// Before a project is chosen the page still calls these; each answers in its
// own words (or with nothing to list) instead of a generic folder error.
TEST_F(AppTest, ABlankProjectFolderGetsEachMethodsOwnAnswer) {
  start();
  auto dubs = app->dubbing->ListProjectDubs("  ");
  EXPECT_TRUE(dubs.ok());
  EXPECT_THAT(dubs.value(), IsEmpty());
  dubbing::TranslateRequest translate;
  translate.project_dir = " ";
  // With the language filled in, the blank folder is what the method has to complain about.
  translate.target_language = "en";
  eduguide::GenerateRequest guide;
  guide.project_dir = "\t";
  struct Case {
    const char* method;
    std::string answer;
  } cases[] = {
      {"TranslateProjectDub", app->dubbing->TranslateProjectDub(translate).error().text()},
      {"GenerateEduGuide", app->guides->GenerateEduGuide(guide).error().text()},
      {"LoadProjectDub", app->dubbing->LoadProjectDub("", "en").error().text()},
  };
  EXPECT_EQ(cases[0].answer, "selecciona una grabación o proyecto primero") << cases[0].method;
  EXPECT_EQ(cases[1].answer, "selecciona una grabación o proyecto primero") << cases[1].method;
  EXPECT_EQ(cases[2].answer, "carpeta de proyecto requerida") << cases[2].method;
}

TEST_F(AppTest, ProgressBecomesOneEvent) {
  start();
  // One call gives one event; the comparison is on its text, so the key order and percent as a
  // bare number count too.
  app->host->emitProgress("Importando video...", "Preparando", 20);
  EXPECT_THAT(
      shell.ops,
      ElementsAre(R"(event studio:progress {"title":"Importando video...","detail":"Preparando","percent":20})"));
}

TEST_F(AppTest, ShutdownStopsTheJobsAndReleasesTheHotkeys) {
  start();
  auto queue = std::make_shared<ContinueQueue>();
  // A running Autopilot may be waiting on this queue for the user's answer, so cancelling alone is
  // not what this test expects of the shutdown.
  app->autopilot->setContinueQueue(queue);
  app->autopilot->holdCancel([this] { shell.log("cancel autopilot"); });
  app->dubbing->holdCancel([this] { shell.log("cancel first dub"); });
  // The first dub is cancelled right here, before the shutdown, which is why it leads the list
  // below.
  app->dubbing->holdCancel([this] { shell.log("cancel dub"); });  // a new job cancels the previous
  app->host->setStopHotkeys([this] { shell.log("release hotkeys"); });
  app->shutdown(base::Context::Background());
  EXPECT_THAT(shell.ops, ElementsAre("cancel first dub", "cancel autopilot", "cancel dub", "release hotkeys"));
  // False is the answer to stop. Had the shutdown put nothing in the queue, this Take would find
  // no answer to return.
  EXPECT_EQ(queue->Take(base::Context::Background()), std::optional<bool>(false));  // the Autopilot was told to stop

  // Everything was forgotten: a second shutdown does nothing more.
  shell.ops.clear();
  app->shutdown(base::Context::Background());
  // The hotkeys were released by the first shutdown, so releasing them again must not call the
  // function twice.
  app->host->clearHotkeys();
  EXPECT_THAT(shell.ops, IsEmpty());
}

TEST(ContinueQueueTest, HoldsOneAnswerAndGivesUpWithItsContext) {
  ContinueQueue q;
  EXPECT_TRUE(q.TryPut(true));
  // A second answer does not wait for room, and it does not replace the first: the next Take still
  // gives true.
  EXPECT_FALSE(q.TryPut(false));  // the place is taken: dropped
  EXPECT_EQ(q.Take(base::Context::Background()), std::optional<bool>(true));
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  // Cancelled before Take is called. The empty optional keeps "no answer came" apart from an
  // answer of false.
  cancel();
  EXPECT_EQ(q.Take(ctx), std::nullopt);
}

// Each service binds its own methods: a name bound twice would leave one of
// the two unreachable from the page, whichever the bridge keeps.
TEST_F(AppTest, EveryPageMethodIsBoundOnce) {
  std::map<std::string, int> bound;
  // A name not seen before starts at 0 in the map, so after the loop each value is the number of
  // times it was bound.
  for (const auto& m : app->Methods()) ++bound[m.name];
  for (const auto& [name, times] : bound) EXPECT_EQ(times, 1) << name;
  // What each service answers is in the application's table.
  for (const auto& feature : app->features) {
    // A fresh table per service shows what it adds by itself: an empty one fails, and so does a
    // method that the application's table lacks.
    platform::MethodTable own;
    feature->AddMethods(own);
    EXPECT_FALSE(own.empty());
    for (const auto& m : own) EXPECT_EQ(bound.count(m.name), 1u) << m.name;
  }
}

TEST_F(AppTest, MethodTableDecodesArgumentsAndEncodesResults) {
  start();
  platform::MethodTable table = app->Methods();
  // Calls a method by name the way the page does, with its arguments as a JSON list. An unknown
  // name gives an error of its own, so it is not mistaken for a refusal by the method.
  auto call = [&](const std::string& name, const Json& args) -> base::Result<Json> {
    for (const auto& m : table) {
      if (m.name == name) return m.handler(args);
    }
    return base::Error("missing " + name);
  };
  std::vector<std::string> names;
  for (const auto& m : table) names.push_back(m.name);
  // A superset check: new methods may be added without touching this list, but losing one of these
  // fails.
  EXPECT_THAT(names,
              ::testing::IsSupersetOf({"GetStatus",      "ConnectTenant",     "ConnectWithCode",  "DisconnectTenant",
                                       "GetAccountInfo", "ListOpenWindows",   "ListMediaDevices", "MinimizeApp",
                                       "RestoreApp",     "EnterFloatingBar",  "ExitFloatingBar",  "OpenExternalURL",
                                       "OpenFolder",     "PlayVideo",         "OpenLocalFile",    "ListProjects",
                                       "DeleteProject",  "LoadProjectScript", "SaveScript",       "ImportVideoFile"}));

  auto status = call("GetStatus", Json::array());
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status->at("connected"), false);

  auto opened = call("OpenExternalURL", Json::array({"https://acme.example"}));
  ASSERT_TRUE(opened.ok());
  // A method with nothing to answer gives JSON null.
  EXPECT_TRUE(opened->is_null());
  EXPECT_THAT(shell.ops, ElementsAre("browser https://acme.example"));

  // The count of arguments is checked before the method runs; the next line has the right count
  // but a number where a text belongs.
  EXPECT_EQ(call("OpenFolder", Json::array()).error().text(), "OpenFolder: se esperaban 1 argumentos y llegaron 0");
  EXPECT_FALSE(call("OpenFolder", Json::array({12})).ok());

  // A record argument and an error result.
  std::string dir = makeProject("20250101-000000");
  // Braced pairs make an object, so Json::array is needed around it to get a list with one step.
  Json script = {{"title", "Guion"}, {"segments", Json::array({{{"id", 1}, {"narration", "Hola"}}})}};
  ASSERT_TRUE(call("SaveScript", Json::array({dir, script})).ok());
  auto loaded = call("LoadProjectScript", Json::array({dir}));
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->at("title"), "Guion");
  EXPECT_EQ(loaded->at("segments")[0]["narration"], "Hola");
  // An error of the method itself passes through the table with its text unchanged.
  EXPECT_EQ(call("DeleteProject", Json::array({"/tmp"})).error().text(),
            "ruta fuera de la carpeta de proyectos de KORVEL Studio");
  auto listed = call("ListProjects", Json::array());
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1u);
  // The title comes from the script saved above, which shows that the record reached the disk.
  EXPECT_EQ((*listed)[0]["title"], "Guion");
}

TEST_F(AppTest, AnMp4ThatCannotBeCopiedIsAnErrorAndNoProject) {
  start();
  shell.chosen = home.file("gone/Clip.MP4");  // chosen, then moved away before the copy
  auto imported = app->workspace->ImportVideoFile();
  ASSERT_FALSE(imported.ok());
  // Just the beginning is compared, since the rest depends on the cause of the failed copy.
  EXPECT_THAT(imported.error().text(), ::testing::StartsWith("no se pudo copiar el video: "));
  // Refused before anything is kept: no folder.
  EXPECT_THAT(base::ListDir(projects), IsEmpty());
  auto listed = app->workspace->ListProjects();
  ASSERT_TRUE(listed.ok());
  EXPECT_THAT(listed.value(), IsEmpty());
}

TEST(ImportVideo, DialogFilterExtensionAndConversionArguments) {
  EXPECT_EQ(ImportFilter().display_name, "Videos (*.mp4, *.mov, *.mkv, *.webm)");
  EXPECT_EQ(ImportFilter().pattern, "*.mp4;*.mov;*.mkv;*.webm");
  // The extension is lowered and taken from the last dot of the file name: a dot in a folder name
  // does not count, and ".mp4" alone is all extension.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"/v/CLIP.MP4", ".mp4"},       {"/v/a.b/clip", ""}, {"C:\\v.x\\clip.Mov", ".mov"},
               {"/v/clip.tar.webm", ".webm"}, {"clip", ""},        {"/v/.mp4", ".mp4"}};
  for (const auto& c : cases) EXPECT_EQ(ImportExtension(c.in), c.out) << c.in;
  // Without a size, rate or length there is neither -vf nor -t.
  EXPECT_THAT(ImportConvertArgs("/in/a.mov", "/p/raw_capture.mp4"),
              ElementsAre("-y", "-i", "/in/a.mov", "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt",
                          "yuv420p", "-c:a", "aac", "-movflags", "+faststart", "/p/raw_capture.mp4"));
  // A width and height keep the top left 320x180 of the picture.
  EXPECT_THAT(
      ImportConvertArgs("/in/a.mov", "/p/raw_capture.mp4", 320, 180),
      ElementsAre("-y", "-i", "/in/a.mov", "-vf", "crop=320:180:0:0", "-c:v", "libx264", "-preset", "veryfast", "-crf",
                  "18", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags", "+faststart", "/p/raw_capture.mp4"));
  // A variable rate made constant, and picture and sound ended where the picture ends.
  EXPECT_THAT(ImportConvertArgs("/in/a.mp4", "/p/raw_capture.mp4", 320, 180, 30, 4.1),
              ElementsAre("-y", "-i", "/in/a.mp4", "-vf", "crop=320:180:0:0,fps=30", "-c:v", "libx264", "-preset",
                          "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a", "aac", "-t", "4.100", "-movflags",
                          "+faststart", "/p/raw_capture.mp4"));
  // Zeros switch parts off: no crop for 0 by 0 and no -t for a length of 0, leaving the rate
  // alone.
  EXPECT_THAT(ImportConvertArgs("/in/a.mp4", "/p/r.mp4", 0, 0, 25, 0),
              ElementsAre("-y", "-i", "/in/a.mp4", "-vf", "fps=25", "-c:v", "libx264", "-preset", "veryfast", "-crf",
                          "18", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags", "+faststart", "/p/r.mp4"));
}

}  // namespace
}  // namespace korvel::app

namespace korvel::app {
namespace {

// The page's editing methods: each answers the steps and what can be undone,
// a refused edit answers its Spanish text, and the script on disk follows.
TEST_F(AppTest, ScriptEditsFromThePageWithUndoAndRedo) {
  start();
  platform::MethodTable table = app->Methods();
  auto call = [&](const std::string& name, const Json& args) -> base::Result<Json> {
    for (const auto& m : table) {
      if (m.name == name) return m.handler(args);
    }
    return base::Error("missing " + name);
  };
  const std::string dir = makeProject("20250102-000000");
  // The undo steps below compare the file with this text byte for byte, so its layout and the null
  // tags matter.
  const std::string stored = R"({
  "title": "Guion",
  "description": "",
  "tags": null,
  "segments": [
    {
      "id": 1,
      "start_sec": 0,
      "end_sec": 4,
      "narration": "Abre",
      "caption": "Abrir"
    },
    {
      "id": 2,
      "start_sec": 4,
      "end_sec": 8,
      "narration": "Guarda",
      "caption": "Guardar"
    }
  ],
  "tokens_used": 0
})";
  testing::WriteFile(base::JoinPath(dir, "script.json"), stored);
  // The content is never decoded here; the test looks at whether the file still exists after each
  // kind of edit.
  testing::WriteFile(base::JoinPath(dir, "proxy_ai.mp4"), "made before the box");
  // Reads the file anew on each call, so it shows what is on disk at that moment.
  auto scriptText = [&] { return base::ReadFile(base::JoinPath(dir, "script.json")).value(); };

  auto state = call("GetScriptEditState", Json::array({dir}));
  ASSERT_TRUE(state.ok()) << state.error().text();
  EXPECT_EQ(state->at("segments").size(), 2u);
  EXPECT_EQ(state->at("can_undo"), false);
  EXPECT_EQ(state->at("can_redo"), false);

  // Steps count from 0, so step 1 is the segment with id 2, and the cut from 5 to 6 lies inside
  // its 4 to 8.
  auto cut = call("EditScript", Json::array({dir, {{"kind", "cut"}, {"step", 1}, {"start_sec", 5}, {"end_sec", 6}}}));
  ASSERT_TRUE(cut.ok()) << cut.error().text();
  EXPECT_EQ(cut->at("segments")[1]["cuts"], Json::parse(R"([{"start_sec":5,"end_sec":6}])"));
  EXPECT_EQ(cut->at("can_undo"), true);
  // A cut leaves the proxy in place, unlike the box that follows.
  EXPECT_TRUE(base::PathExists(base::JoinPath(dir, "proxy_ai.mp4")));

  auto box = call(
      "EditScript",
      Json::array({dir, {{"kind", "redact"}, {"step", 0}, {"x", 0.1}, {"y", 0.1}, {"width", 0.2}, {"height", 0.2}}}));
  ASSERT_TRUE(box.ok()) << box.error().text();
  // The box was sent without times and lasts to the end of its step, at 4.
  EXPECT_EQ(box->at("segments")[0]["redactions"][0]["end_sec"], 4);
  EXPECT_FALSE(base::PathExists(base::JoinPath(dir, "proxy_ai.mp4"))) << "the proxy did not have the box";

  EXPECT_EQ(call("EditScript", Json::array({dir, {{"kind", "delete"}, {"step", 5}}})).error().text(),
            "ese paso no existe en el guion");
  // The step runs from 0 to 4, and 0.1 is too near its start to leave a usable first half.
  EXPECT_EQ(call("EditScript", Json::array({dir, {{"kind", "split"}, {"step", 0}, {"at_sec", 0.1}}})).error().text(),
            "elige un punto de división dentro del paso, lejos de sus extremos");
  EXPECT_EQ(call("EditScript", Json::array({"/tmp", {{"kind", "delete"}, {"step", 0}}})).error().text(),
            "ruta fuera de la carpeta de proyectos de KORVEL Studio");

  // Two undos for two edits, the box and then the cut. The three refused edits in between left
  // nothing to undo, or can_undo would not be false afterwards.
  ASSERT_TRUE(call("UndoScriptEdit", Json::array({dir})).ok());
  auto undone = call("UndoScriptEdit", Json::array({dir}));
  ASSERT_TRUE(undone.ok());
  EXPECT_EQ(undone->at("can_undo"), false);
  EXPECT_EQ(undone->at("can_redo"), true);
  EXPECT_EQ(scriptText(), stored);
  auto nothing = call("UndoScriptEdit", Json::array({dir}));
  ASSERT_TRUE(nothing.ok()) << "nothing to undo is no error";
  EXPECT_EQ(scriptText(), stored);
  auto redone = call("RedoScriptEdit", Json::array({dir}));
  ASSERT_TRUE(redone.ok());
  // Redo goes forward from the oldest edit, so the cut returns first.
  EXPECT_EQ(redone->at("segments")[1]["cuts"].size(), 1u);
}

}  // namespace
}  // namespace korvel::app
