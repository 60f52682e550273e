// The application behind the real bridge: project media served to the page
// only from inside the projects folder, the tenant session saved by a login
// against a loopback cloud, and a video import with the real FFmpeg.
#include <gmock/gmock.h>
#include <httplib.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "api/client.h"
#include "app/app.h"
#include "app/local_media.h"
#include "app/texts.h"
#include "base/files.h"
#include "config/folders.h"
#include "config/store.h"
#include "media/probe.h"
#include "media/texts.h"
#include "media/video_check.h"
#include "platform/bridge_server.h"
#include "platform/token_safe.h"
#include "project/click_log.h"
#include "recorder/service.h"
#include "render/assembler.h"
#include "support/app_builder.h"
#include "support/descendants.h"
#include "support/fake_shell.h"
#include "support/home_fixture.h"
#include "support/platform_bridge_client.h"

namespace korvel::app {
namespace {

using base::Json;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Starts the application with a fake desktop shell and a settable clock, puts it behind a loopback
// bridge server, and checks both what a page receives and what is left on disk. SetUp passes the
// application's methods and ServeLocalMedia to the server, starts it, and builds the bridge client
// from what Start returns. Media, script and login tests go through HTTP; the import tests and the
// failed-save test call the application's own services directly. They steer it through
// shell.chosen, the answer of the file dialog, and through now, which has to move on a second
// before another import can get a folder of its own.
class AppBridgeTest : public testing::HomeFixture {
 protected:
  // The base fixture goes first, since the home and projects folders used below come from it. A
  // failed ASSERT in here makes GoogleTest skip the test body, so the tests can use bridge and app
  // without checking them.
  void SetUp() override {
    testing::HomeFixture::SetUp();
    client = std::make_shared<api::Client>();
    AppEffects effects;
    // The lambda reads the field at each call, so a test that adds a second to now changes the
    // name of the next project folder without restarting the application.
    effects.clock = [this] { return now; };
    app = testing::AppBuilder().client(client).effects(effects).shell(&shell).start();
    platform::BridgeConfig config;
    config.methods = app->Methods();
    config.local_handler = [this](const platform::LocalRequest& req) { return ServeLocalMedia(req); };
    server = std::make_unique<platform::BridgeServer>(std::move(config));
    auto launch = server->Start();
    ASSERT_TRUE(launch.ok());
    // The client is built from the launch value, so the server has to be started before it.
    bridge = std::make_unique<testing::BridgeClient>(launch.value());
    ASSERT_TRUE(bridge->Launch());
  }

  // Asks for one file as the page would, with the bridge's own headers. The path is
  // percent-encoded because it may hold spaces, slashes and dots that have to reach the handler
  // unchanged. An empty range sends no Range header and so asks for the whole file.
  httplib::Result media(const std::string& path, const std::string& range = "") {
    auto headers = bridge->headers();
    if (!range.empty()) headers.emplace("Range", range);
    return bridge->client().Get(("/local-media?path=" + httplib::detail::encode_query_param(path) + "&t=1").c_str(),
                                headers);
  }

  // Stands in for the desktop: chosen is what the file dialog gives back, and ops keeps the calls
  // in order as text. The application holds a pointer to it, so it is declared before app and
  // outlives it.
  testing::FakeShell shell;
  // The time new project folders are named by.
  base::WallClock::time_point now = base::WallClock::now();
  // Shared with the application, so a test can see whether a login changed the session in use.
  std::shared_ptr<api::Client> client;
  std::unique_ptr<testing::TestApp> app;
  // Declared after app so that it is destroyed before it: the server's methods come from the
  // application and must not outlive it.
  std::unique_ptr<platform::BridgeServer> server;
  std::unique_ptr<testing::BridgeClient> bridge;
};

// The second argument of makeProject is the size of raw_capture.mp4 in bytes, which the whole
// answer and the total in Content-Range must both repeat.
TEST_F(AppBridgeTest, LocalMediaServesProjectFilesWithRanges) {
  std::string dir = makeProject("20250114-093000", 50000);
  std::string video = base::JoinPath(dir, "raw_capture.mp4");
  auto whole = media(video);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body.size(), 50000u);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
  EXPECT_FALSE(whole->get_header_value("Last-Modified").empty());

  // Both ends of a byte range are included, so 0-1023 is 1024 bytes, answered with 206 and not
  // 200.
  auto part = media(video, "bytes=0-1023");
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 0-1023/50000");
  EXPECT_EQ(part->body.size(), 1024u);

  // A path written with ".." segments that stay inside is still inside.
  auto dotted = media(base::JoinPath(dir, "..", "20250114-093000", "raw_capture.mp4"));
  ASSERT_TRUE(dotted);
  EXPECT_EQ(dotted->status, 200);
}

// The brand assets folder is a second place that media may come from, although it lies outside the
// projects folder.
TEST_F(AppBridgeTest, LocalMediaServesTheDownloadedBrandLogo) {
  const std::string assets = config::BrandAssetsDir();
  testing::WriteFile(base::JoinPath(assets, "tenant_logo.png"), "png-bytes");
  auto logo = media(base::JoinPath(assets, "tenant_logo.png"));
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->status, 200);
  EXPECT_EQ(logo->body, "png-bytes");
  // The settings beside it stay private.
  testing::WriteFile(base::JoinPath(base::DirName(assets), "config.json"), "{}");
  // Neither the assets folder itself nor a file one level above it may be served: permission
  // covers the files within and does not spread to the parent.
  for (const std::string& path : {assets, base::JoinPath(base::DirName(assets), "config.json")}) {
    auto res = media(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 403) << path;
  }
}

// Every path refused here leads to something that exists, so a 403 comes from the place of the
// file and not from its absence.
TEST_F(AppBridgeTest, LocalMediaRefusesEverythingOutsideTheProjectsFolder) {
  std::string dir = makeProject("20250114-093000");
  std::string sibling = base::JoinPath(home.path(), "Videos", "KORVEL Studio Old");
  testing::WriteFile(base::JoinPath(sibling, "a.mp4"), "secret");
  testing::WriteFile(home.file("secret.txt"), "secret");
  // Both links lie inside the projects folder by name but lead out of it, one to a file and one to
  // a whole folder. Comparing the text of the paths would let them pass; the links have to be
  // resolved first.
  ASSERT_EQ(::symlink(home.file("secret.txt").c_str(), base::JoinPath(dir, "link.mp4").c_str()), 0);
  ASSERT_EQ(::symlink(home.path().c_str(), base::JoinPath(projects, "home-link").c_str()), 0);

  // The projects folder itself is refused, with or without a final slash, as it is no file. The
  // path with three ".." climbs from the project to the projects folder, then to Videos, then to
  // the home folder, where secret.txt lies.
  const std::string refused[] = {
      projects,
      projects + "/",
      base::JoinPath(sibling, "a.mp4"),
      projects + "/../KORVEL Studio Old/a.mp4",
      base::JoinPath(dir, "..", "..", "..", "secret.txt"),
      base::JoinPath(dir, "link.mp4"),
      base::JoinPath(projects, "home-link", "secret.txt"),
      "/etc/passwd",
  };
  for (const auto& path : refused) {
    auto res = media(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 403) << path;
    EXPECT_EQ(res->body, "acceso denegado") << path;
  }

  // A request without a path is malformed rather than forbidden, hence 400 and its own message.
  auto noPath = bridge->Get("/local-media");
  ASSERT_TRUE(noPath);
  EXPECT_EQ(noPath->status, 400);
  EXPECT_EQ(noPath->body, "ruta requerida");
  // The file named here is a valid one, so the 404 is due to the extra "/x": the route matches
  // exactly and not by prefix.
  auto longer = bridge->Get("/local-media/x?path=" + httplib::detail::encode_query_param(dir + "/raw_capture.mp4"));
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->status, 404);
  // Inside but missing: the file server's not found.
  auto missing = media(base::JoinPath(dir, "none.mp4"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

// A loopback stand-in for the cloud's login.
class LoginServer {
 public:
  // Registers the route, binds a free port and only then starts the thread. The port is therefore
  // known when the constructor returns, and url() can be used at once, also by the handler.
  LoginServer() {
    server_.Post("/api/studio/auth/login", [this](const httplib::Request& req, httplib::Response& res) {
      // Looked up at each request, so a test can let one login succeed and make the next one fail
      // on the same server.
      if (fail) {
        res.status = 401;
        res.set_content(R"({"error":"credenciales inválidas"})", "application/json");
        return;
      }
      // Kept only for an accepted login, so a body that is not empty proves that the login got
      // through.
      last_body = req.body;
      res.set_content(
          R"({"tenant_url":")" + url() +
              R"(","tenant_name":"Acme","user_name":"Ana","access_token":"tok-new","permissions":["studio"],"tokens_balance":5})",
          "application/json");
    });
    // Stopping has to wait for idle kept-alive connections to run out; one second keeps the
    // destructor short.
    server_.set_keep_alive_timeout(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // The order matters: listen_after_bind returns only after stop, so joining first would wait
  // forever.
  ~LoginServer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool fail = false;
  std::string last_body;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Both bodies must be refused as a whole: no script.json appears, and the application still
// answers the next call.
TEST_F(AppBridgeTest, AHostileScriptFromThePageIsRefusedAndTheStudioGoesOn) {
  const std::string dir = makeProject("20250114-093000");
  // The brackets match, so the form is valid JSON; it is the depth of 100000 levels that would
  // exhaust the stack of a parser that calls itself for each level.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The second body is shallow but holds 1e999, far above the largest double of about 1.8e308.
  const std::string bodies[] = {
      "[\"" + dir + "\", {\"title\":\"x\",\"segments\":" + deep + "}]",
      "[\"" + dir + "\", {\"title\":\"x\",\"segments\":[{\"id\":1,\"start_sec\":1e999}]}]",
  };
  for (const auto& body : bodies) {
    auto res = bridge->Post("/bridge/call/SaveScript", body);
    ASSERT_TRUE(res);
    // A refused call still has HTTP status 200; the error travels inside the JSON envelope.
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->body, R"({"error":"argumentos inválidos para SaveScript: se esperaba una lista JSON"})");
    EXPECT_FALSE(base::PathExists(base::JoinPath(dir, "script.json")));
  }
  Json listed = bridge->Call("ListProjects");
  ASSERT_TRUE(listed["result"].is_array()) << listed.dump();
  EXPECT_EQ(listed["result"].size(), 1u);
}

// Fills the store with an old session, an Autopilot address and a brand kit, then logs in to
// another tenant. Nothing of the old tenant may show in the answer or remain in the settings.
TEST_F(AppBridgeTest, ConnectingSavesOnlyTheNewSession) {
  LoginServer cloud;
  config::State old;
  old.tenant_url = "https://old.example";
  old.access_token = "tok-old";
  old.last_autopilot_url = "https://app.example/start";
  old.brand_kit = config::DefaultBrandKit();
  old.brand_kit->brand_name = "Vieja marca";
  ASSERT_TRUE(platform::NewSettingsStore().Save(old).ok());

  // Arguments go by position: address, mail, password.
  Json envelope = bridge->Call("ConnectTenant", Json::array({cloud.url(), "ana@acme.example", "secreto"}));
  ASSERT_TRUE(envelope.contains("result")) << envelope.dump();
  EXPECT_EQ(envelope["result"]["connected"], true);
  EXPECT_EQ(envelope["result"]["tenant_name"], "Acme");
  EXPECT_EQ(envelope["result"]["last_autopilot_url"], "");
  EXPECT_TRUE(client->IsConfigured());

  auto saved = platform::NewSettingsStore().Load();
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved->access_token, "tok-new");
  EXPECT_EQ(saved->last_autopilot_url, "");
  EXPECT_FALSE(saved->brand_kit.has_value());
  // The raw text is read as well, because Load cannot tell a missing key from an empty one. Load
  // has just returned "tok-new" from these settings, so its absence from the text shows that the
  // token is stored in another form.
  std::string text = testing::ReadFileOrEmpty(config::SettingsPath());
  EXPECT_EQ(text.find("brand_kit"), std::string::npos) << text;
  EXPECT_EQ(text.find("last_autopilot_url"), std::string::npos) << text;
  EXPECT_EQ(text.find("tok-new"), std::string::npos) << "token stored in clear";

  // A failed login keeps the session that was there.
  cloud.fail = true;
  Json failed = bridge->Call("ConnectTenant", Json::array({cloud.url(), "ana@acme.example", "mala"}));
  ASSERT_TRUE(failed.contains("error")) << failed.dump();
  EXPECT_EQ(platform::NewSettingsStore().Load()->access_token, "tok-new");
  EXPECT_TRUE(client->IsConfigured());
}

// The cloud accepts the login and only the saving fails. The client must then stay as it was, or
// it would use a session that is gone at the next start.
TEST_F(AppBridgeTest, ASessionThatCannotBeSavedLeavesTheClientAsItWas) {
  LoginServer cloud;
  // A folder where the settings file would go: even root cannot replace it.
  testing::WriteFile(base::JoinPath(config::SettingsPath(), "keep"), "x");
  // One round starts without a session and one with the old one, since restoring has to work in
  // both directions.
  for (bool connectedBefore : {false, true}) {
    if (connectedBefore)
      client->Configure("https://old.example", "tok-old");
    else
      client->Configure("", "");
    auto status = app->account->ConnectTenant(cloud.url(), "ana@acme.example", "secreto");
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.error().text(), ::testing::StartsWith("no se pudo guardar la sesión local: "));
    // The result carries a value beside its error, and that value must say "not connected" even in
    // the round where the client keeps its old session.
    EXPECT_FALSE(status.value().connected);
    EXPECT_EQ(client->IsConfigured(), connectedBefore);
  }
  EXPECT_FALSE(cloud.last_body.empty()) << "the login itself went through";
}

// The folders in the projects folder (beside them lies the list's index file).
std::vector<std::string> foldersIn(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& name : base::ListDir(dir)) {
    if (base::IsDir(base::JoinPath(dir, name))) found.push_back(name);
  }
  return found;
}

// An MP4 is copied unchanged, even with its extension in capitals, while a MOV is converted to
// H.264 with yuv420p and AAC. Both get a project folder.
TEST_F(AppBridgeTest, ImportCopiesMp4AndConvertsOtherContainers) {
  std::string source = home.file("Mi Clip.MP4");
  testing::MakeTestVideo(source, 1.0, 160, 90);
  shell.chosen = source;
  auto first = app->workspace->ImportVideoFile();
  ASSERT_TRUE(first.ok()) << first.error().text();
  EXPECT_EQ(testing::ReadFileOrEmpty(first->raw_video_path), testing::ReadFileOrEmpty(source));  // byte for byte
  EXPECT_TRUE(base::IsRegularFile(first->proxy_video_path));
  EXPECT_GT(first->proxy_size_mb, 0);
  EXPECT_EQ(base::DirName(first->project_dir), projects);
  // An imported video has no recorded clicks or screen, so the log is written with zero sizes and
  // an empty list.
  EXPECT_EQ(testing::ReadFileOrEmpty(base::JoinPath(first->project_dir, "events.json")),
            "{\n  \"screen_width\": 0,\n  \"screen_height\": 0,\n  \"fps\": 30,\n  \"events\": []\n}");
  EXPECT_FALSE(first->has_script || first->has_final);

  std::vector<std::string> progress;
  // An entry is the event's name followed by its JSON. "event studio:progress " with its final
  // space is 22 characters long, so substr(22) is the payload.
  for (const auto& op : shell.ops) {
    if (op.rfind("event studio:progress", 0) == 0)
      progress.push_back(base::ParseJson(op.substr(22)).value()["percent"].dump());
  }
  EXPECT_THAT(progress, ElementsAre("20", "65", "100"));
  // The dialog comes before any other call to the shell, progress events included.
  EXPECT_EQ(shell.ops.front(),
            "dialog Seleccionar video para narrar con IA | Videos (*.mp4, *.mov, *.mkv, *.webm) | "
            "*.mp4;*.mov;*.mkv;*.webm");

  // Later imports get their own folder once the clock moves to the next second.
  now += std::chrono::seconds(1);
  std::string mov = home.file("clip.mov");
  testing::MakeTestVideo(mov, 1.0, 160, 90, true);
  shell.chosen = mov;
  auto second = app->workspace->ImportVideoFile();
  ASSERT_TRUE(second.ok()) << second.error().text();
  EXPECT_NE(second->project_dir, first->project_dir);
  // Without an output file FFmpeg prints the streams and ends with an error code, so the text is
  // taken without looking at whether the run succeeded.
  std::string probe =
      base::RunCombined(base::Context::Background(), "ffmpeg", {"-hide_banner", "-i", second->raw_video_path}).value();
  EXPECT_NE(probe.find("h264"), std::string::npos) << probe;
  EXPECT_NE(probe.find("yuv420p"), std::string::npos) << probe;
  EXPECT_NE(probe.find("aac"), std::string::npos) << probe;
  EXPECT_NE(testing::ReadFileOrEmpty(second->raw_video_path), testing::ReadFileOrEmpty(mov));

  // A cancelled dialog makes nothing.
  shell.chosen = std::string("  ");
  // A choice of blanks only counts as cancelled. That is a success with an empty project and not
  // an error.
  auto cancelled = app->workspace->ImportVideoFile();
  ASSERT_TRUE(cancelled.ok());
  EXPECT_EQ(cancelled->name, "");
  EXPECT_EQ(app->workspace->ListProjects()->size(), 2u);

  // A file FFmpeg cannot read is refused in one sentence, before any folder is made.
  now += std::chrono::seconds(1);
  std::string bad = home.file("broken.mkv");
  testing::WriteFile(bad, "not a video");
  shell.chosen = bad;
  auto failed = app->workspace->ImportVideoFile();
  EXPECT_EQ(failed.error().text(), media::kErrNotAVideo);
  EXPECT_EQ(foldersIn(projects).size(), 2u);
}

// Damaged and variable-rate videos, made here with FFmpeg: a damaged one is
// refused with one Spanish sentence and leaves no folder; the others are
// imported with picture and sound ending together (within a frame).
// An import that converts a long video stops with CancelJob while FFmpeg
// runs, and keeps no folder, no partial video and no child.
TEST_F(AppBridgeTest, CancelJobStopsAnImportAndKeepsNothing) {
  const std::string source = home.file("larga.mkv");
  // Twenty seconds in an MKV: the container forces a conversion, and the length leaves time to
  // stop it midway.
  testing::MakeTestVideo(source, 20.0, 640, 360, true);
  shell.chosen = source;
  // Children that were already running are set aside, so that only those started by the import
  // count.
  const std::set<int> before = testing::LivingDescendants();
  // ImportVideoFile blocks until it is done, so the cancelling has to come from another thread.
  std::thread canceller([&] {
    // Once the project folder is made, the conversion is what runs.
    EXPECT_TRUE(testing::Eventually(
        [&] { return !foldersIn(projects).empty() && !testing::WaitNoDescendantsBut(before, 0ms).empty(); }, 60s))
        << "the conversion never ran";
    // Reached even if the wait above failed, because EXPECT does not return; the import is then
    // still cancelled.
    app->CancelJob();
  });
  auto imported = app->workspace->ImportVideoFile();
  // Joined before the first ASSERT: leaving the test with a joinable thread would terminate the
  // whole program.
  canceller.join();
  ASSERT_FALSE(imported.ok());
  EXPECT_EQ(imported.error().text(), kImportCanceled);
  EXPECT_TRUE(imported.error().isCanceled());
  EXPECT_THAT(foldersIn(projects), ::testing::IsEmpty()) << "the cancelled import left its folder";
  EXPECT_THAT(testing::WaitNoDescendantsBut(before, 10s), ::testing::IsEmpty()) << "FFmpeg outlived the import";
}

// The damaged files differ in where the MP4 index ends up after the cut, which decides between the
// two refusals. The undamaged ones have an uneven frame rate or a picture shorter than the sound,
// which the import has to even out.
TEST_F(AppBridgeTest, ImportRefusesDamagedVideosAndEndsPictureAndSoundTogether) {
  const std::string whole = home.file("whole.mp4"), front = home.file("front.mp4"), vfr = home.file("vfr.mp4");
  auto make = [](std::vector<std::string> args) { testing::RunFFmpeg(std::move(args)); };
  // FFmpeg writes the index of an MP4 at the end by default, so cutting the tail loses it and the
  // file can no longer be read as a video.
  make({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=6", "-f", "lavfi", "-i",
        "sine=frequency=440:duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a",
        "aac", whole});
  // With faststart the index comes first and survives the cut. It then describes more data than
  // the file holds, which is the "cut short" case.
  make({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=6", "-f", "lavfi", "-i",
        "sine=frequency=440:duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a",
        "aac", "-movflags", "+faststart", front});
  // 30 frames a second, then 10, as phones write.
  make({"-f",
        "lavfi",
        "-i",
        "testsrc2=size=160x90:rate=30:duration=3",
        "-f",
        "lavfi",
        "-i",
        "testsrc2=size=160x90:rate=10:duration=3",
        "-f",
        "lavfi",
        "-i",
        "sine=frequency=440:duration=6",
        "-filter_complex",
        "[0:v][1:v]concat=n=2:v=1:a=0[v]",
        "-map",
        "[v]",
        "-map",
        "2:a",
        "-vsync",
        "vfr",
        "-c:v",
        "libx264",
        "-preset",
        "ultrafast",
        "-pix_fmt",
        "yuv420p",
        "-c:a",
        "aac",
        vfr});
  // The picture stops at 4 s, the sound and the container go on to 6 s.
  const std::string shortPicture = home.file("short_picture.mp4");
  make({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=4", "-f", "lavfi", "-i",
        "sine=frequency=440:duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a",
        "aac", shortPicture});
  // Keeps the first seven tenths of the bytes, rounded down: 100000 bytes become 70000.
  auto cut = [&](const std::string& from, const std::string& name) {
    const std::string bytes = testing::ReadFileOrEmpty(from);
    testing::WriteFile(home.file(name), bytes.substr(0, bytes.size() * 7 / 10));
    return home.file(name);
  };
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(36);
  std::string noise(64 * 1024, '\0');
  for (char& ch : noise) ch = static_cast<char>(random() & 0xFF);
  testing::WriteFile(home.file("noise.mp4"), noise);

  const struct {
    std::string file;
    const char* refused;  // the sentence, or nullptr when it is imported
  } cases[] = {
      {home.file("noise.mp4"), media::kErrNotAVideo},
      {cut(whole, "cut_index_at_end.mp4"), media::kErrNotAVideo},
      {cut(front, "cut_index_at_front.mp4"), media::kErrVideoCutShort},
      {vfr, nullptr},
      {shortPicture, nullptr},
  };
  const auto ctx = base::Context::Background();
  for (const auto& c : cases) {
    // Project folders are named by the second, so each case needs a new one.
    now += std::chrono::seconds(1);
    // Counts every entry, the list's index file included, so a refused import may not add even a
    // loose file.
    const size_t before = base::ListDir(projects).size();
    shell.chosen = c.file;
    auto imported = app->workspace->ImportVideoFile();
    if (c.refused) {
      ASSERT_FALSE(imported.ok()) << c.file;
      EXPECT_EQ(imported.error().text(), c.refused) << c.file;
      EXPECT_EQ(base::ListDir(projects).size(), before) << c.file << ": a folder was left";
      continue;
    }
    ASSERT_TRUE(imported.ok()) << c.file << ": " << imported.error().text();
    // The facts come from the imported copy and not from the source: the copy must have a constant
    // rate even when the source had not.
    auto facts = media::CheckVideoFile(ctx, imported->raw_video_path);
    ASSERT_TRUE(facts.ok()) << c.file;
    EXPECT_FALSE(facts->variableRate()) << c.file << " " << facts->nominal_fps << " / " << facts->average_fps;
    // The tolerance is one frame at 30 a second plus a millisecond, about 0.034 s. The short
    // picture starts out 2 s behind its sound, so it passes only if the import closed that gap.
    EXPECT_NEAR(facts->video_sec, facts->audio_sec, 1.0 / 30 + 0.001) << c.file;
    EXPECT_NEAR(facts->video_sec, facts->container_sec, 1.0 / 30 + 0.001) << c.file;
  }
}

TEST_F(AppBridgeTest, AnOddSizedVideoFromAnotherContainerIsImportedAtItsEvenFrame) {
  std::string source = home.file("movil.mkv");
  // yuv444p allows odd sizes, but yuv420p halves the colour planes in both directions and needs
  // even ones. 161x91 therefore has to become 160x90.
  testing::RunFFmpeg({"-f", "lavfi", "-i", "testsrc=size=161x91:rate=30:duration=1", "-c:v", "libx264", "-preset",
                      "ultrafast", "-pix_fmt", "yuv444p", source});
  shell.chosen = source;
  auto imported = app->workspace->ImportVideoFile();
  ASSERT_TRUE(imported.ok()) << imported.error().text();
  const media::Size size = media::ProbeVideoDimensions(base::Context::Background(), imported->raw_video_path);
  EXPECT_EQ(size.width, 160);
  EXPECT_EQ(size.height, 90);
}

}  // namespace
}  // namespace korvel::app
