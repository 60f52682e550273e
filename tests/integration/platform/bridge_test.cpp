// The bridge over real loopback HTTP: who gets in, how calls answer, how
// events reach pages and how files are served.
#include "platform/bridge_server.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/platform_bridge_client.h"
#include "support/test_support.h"

namespace korvel::platform {
namespace {

using base::Json;
using testing::BridgeClient;
using testing::EventListener;
using testing::Eventually;

// The map is a function-local static because the config takes a pointer to it, so it has to
// outlive the servers that read it. Keys carry no leading slash: a request for /js/bridge.js is
// answered from "js/bridge.js", and / from "index.html".
const std::map<std::string, std::string_view>& pageFiles() {
  static const std::map<std::string, std::string_view> files = {
      {"index.html", "<!doctype html><title>KORVEL Studio</title>"},
      {"js/bridge.js", "export {};"},
  };
  return files;
}

// Gives each test a started server and a client that holds a launch address but no session yet. A
// test that needs the session calls bridge->Launch() first; the tests about refusals and cookies
// depend on that step not being done here.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BridgeConfig config;
    config.assets = &pageFiles();
    // Echo hands its arguments back unchanged, so a test can compare what went in with what came
    // out, and Fail gives the error path. Two tests compare the method list as exact text, so
    // another method here changes what they must expect.
    config.methods = {
        {"Echo", [](const Json& args) -> base::Result<Json> { return args; }},
        {"Fail", [](const Json&) -> base::Result<Json> { return base::Error("no se pudo hacer"); }},
    };
    // The lambda reads dir when a request comes, so a test may write its file after the server has
    // started. It returns 404 for a path other than /media and 400 without a name; a name with no
    // file behind it is left to Serve, which ends in a 404.
    config.local_handler = [this](const LocalRequest& req) {
      if (req.path != "/media") return LocalReply::NotFound();
      if (req.param("name").empty()) return LocalReply::Text(400, "ruta requerida");
      return LocalReply::Serve(dir.file(req.param("name")));
    };
    server = std::make_unique<BridgeServer>(std::move(config));
    auto launch = server->Start();
    ASSERT_TRUE(launch.ok()) << launch.error().text();
    bridge = std::make_unique<BridgeClient>(launch.value());
  }

  // Declared before the server on purpose: members are destroyed in reverse order, so the server,
  // whose handler reads dir, is gone before the directory is.
  testing::TempDir dir;
  std::unique_ptr<BridgeServer> server;
  std::unique_ptr<BridgeClient> bridge;
};

TEST_F(BridgeTest, LaunchAddressSetsAStrictHttpOnlyCookieAndRedirectsHome) {
  EXPECT_TRUE(server->launchAddress().starts_with("http://127.0.0.1:" + std::to_string(server->port()) + "/?launch="));
  // 256 bits of launch code in hex.
  EXPECT_EQ(server->launchAddress().size() - server->launchAddress().find('=') - 1, 64u);

  // A plain request instead of Launch(), so that the redirect and its Set-Cookie header can be
  // looked at directly.
  auto res = bridge->client().Get(bridge->launch_path.c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 303);
  EXPECT_EQ(res->get_header_value("Location"), "/");
  std::string cookie = res->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
  // The session secret is not the launch code.
  EXPECT_EQ(cookie.find(bridge->launch_path.substr(bridge->launch_path.find('=') + 1)), std::string::npos);

  // Keeps only the name=value part before the first semicolon, which is what a browser sends back;
  // HttpOnly and SameSite are instructions to the browser and not part of the Cookie header.
  bridge->cookie = cookie.substr(0, cookie.find(';'));
  auto page = bridge->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<!doctype html><title>KORVEL Studio</title>");
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  auto script = bridge->Get("/js/bridge.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->body, "export {};");
}

// Whoever reads the address after the page opened it (a journal, a process
// list, a browser history) gets nothing; the page itself keeps its session.
TEST_F(BridgeTest, ALaunchCodeOpensOneSessionOnly) {
  ASSERT_TRUE(bridge->Launch());
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Sent without the session cookie, which is why the spent address gets 403 here, while the
    // same address asked through bridge->Get further down gets a redirect.
    auto again = bridge->client().Get(bridge->launch_path.c_str());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 403) << attempt;
    EXPECT_EQ(again->body, "acceso denegado");
    EXPECT_FALSE(again->has_header("Set-Cookie")) << attempt;
  }
  BridgeClient reader(server->launchAddress());
  EXPECT_FALSE(reader.Launch());
  EXPECT_EQ(reader.Get("/bridge/methods")->status, 403);

  // A reload keeps the page's session, and so does the spent address in its
  // history: home, with no new cookie.
  EXPECT_EQ(bridge->Get("/")->status, 200);
  auto old = bridge->Get(bridge->launch_path);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->status, 303);
  EXPECT_FALSE(old->has_header("Set-Cookie"));
  EXPECT_EQ(bridge->Get("/bridge/methods")->body, R"(["Echo","Fail"])");

  // A second page the studio opens gets a code of its own, good once too.
  BridgeClient second(server->NewLaunchAddress());
  EXPECT_NE(second.launch_path, bridge->launch_path);
  ASSERT_TRUE(second.Launch());
  // The launch code differs for each page but the session is shared: both pages end up with the
  // same cookie.
  EXPECT_EQ(second.cookie, bridge->cookie);
  // launch_path holds only the path and query, so the origin is put in front again to make a full
  // address. The code in it was spent by second.Launch() above.
  EXPECT_FALSE(BridgeClient(server->origin() + second.launch_path).Launch());
}

TEST(BridgeLaunchCode, AnUnusedCodeStopsWorkingWhenItsTimeIsUp) {
  BridgeConfig config;
  // With a lifetime of zero the code has run out by the time Launch() presents it, so the test
  // needs no sleep.
  config.launch_code_lifetime = std::chrono::milliseconds(0);
  BridgeServer server(std::move(config));
  auto launch = server.Start();
  ASSERT_TRUE(launch.ok()) << launch.error().text();
  BridgeClient late(launch.value());
  EXPECT_FALSE(late.Launch());
}

TEST_F(BridgeTest, RefusesWithoutCookieForeignHostForeignOriginAndWrongCode) {
  // Launching first gives the cases a valid cookie to use, so a case such as the foreign host is
  // refused for the one thing it names and not for a missing session.
  ASSERT_TRUE(bridge->Launch());
  struct Case {
    const char* what;
    std::string method, path;
    httplib::Headers headers;
  };
  const Case cases[] = {
      {"no cookie", "GET", "/bridge/methods", {}},
      {"no cookie, page", "GET", "/", {}},
      {"wrong cookie", "GET", "/bridge/methods", {{"Cookie", "korvel_session=" + std::string(64, 'a')}}},
      {"foreign host",
       "GET",
       "/bridge/methods",
       {{"Cookie", bridge->cookie}, {"Host", "evil.example:" + std::to_string(bridge->port)}}},
      {"localhost host",
       "GET",
       "/",
       {{"Cookie", bridge->cookie}, {"Host", "localhost:" + std::to_string(bridge->port)}}},
      {"foreign origin", "POST", "/bridge/call/Echo", {{"Cookie", bridge->cookie}, {"Origin", "http://evil.example"}}},
      {"no origin", "POST", "/bridge/call/Echo", {{"Cookie", bridge->cookie}}},
      {"post without cookie", "POST", "/bridge/call/Echo", {{"Origin", bridge->origin}}},
      {"wrong launch code", "GET", "/?launch=" + std::string(64, '0'), {}},
  };
  for (const auto& c : cases) {
    auto cli = bridge->client();
    // The body is a valid argument list, so a refused POST cannot be put down to its arguments.
    httplib::Result res = c.method == "GET" ? cli.Get(c.path.c_str(), c.headers)
                                            : cli.Post(c.path.c_str(), c.headers, "[1]", "application/json");
    ASSERT_TRUE(res) << c.what;
    // Status, body and content type are the same in each case, so the answer does not tell which
    // check refused the request.
    EXPECT_EQ(res->status, 403) << c.what;
    EXPECT_EQ(res->body, "acceso denegado") << c.what;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8") << c.what;
    EXPECT_FALSE(res->has_header("Set-Cookie")) << c.what;
  }
}

TEST_F(BridgeTest, CallsAnswerResultOrErrorEnvelopes) {
  ASSERT_TRUE(bridge->Launch());
  auto methods = bridge->Get("/bridge/methods");
  ASSERT_TRUE(methods);
  EXPECT_EQ(methods->body, R"(["Echo","Fail"])");

  EXPECT_EQ(bridge->Call("Echo", Json::parse(R"(["a",2,{"k":true}])")),
            Json::parse(R"({"result":["a",2,{"k":true}]})"));
  EXPECT_EQ(bridge->Call("Fail"), Json::parse(R"({"error":"no se pudo hacer"})"));

  // Valid JSON, but an object and not a list. Echo would have returned it as a result, so the
  // error shows that the server checks the arguments before it runs the method. The status stays
  // 200, with the failure in the envelope; an unknown method is a 404 instead.
  auto notArray = bridge->Post("/bridge/call/Echo", R"({"a":1})");
  ASSERT_TRUE(notArray);
  EXPECT_EQ(notArray->status, 200);
  EXPECT_EQ(Json::parse(notArray->body)["error"], "argumentos inválidos para Echo: se esperaba una lista JSON");

  auto unknown = bridge->Post("/bridge/call/Nope", "[]");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
}

// The page carries the method names from the start, so its first call needs
// no request for them; a name cannot close the script that holds them.
TEST(BridgePage, ServedWithTheMethodNamesInIt) {
  const std::string page = "<head>" + std::string(kMethodListSlot) + "<script src=\"app.js\"></script></head>";
  // The map holds a view into page and the config points at the map, so both are declared before
  // the server and outlive it.
  const std::map<std::string, std::string_view> files = {{"index.html", page}};
  BridgeConfig config;
  config.assets = &files;
  auto none = [](const Json&) -> base::Result<Json> { return Json(nullptr); };
  config.methods = {{"GetStatus", none}, {"</script><b>", none}};
  BridgeServer server(std::move(config));
  auto launch = server.Start();
  ASSERT_TRUE(launch.ok()) << launch.error().text();
  BridgeClient bridge(launch.value());
  ASSERT_TRUE(bridge.Launch());
  const std::string want =
      R"(<head><script id="bridge-methods" type="application/json">["GetStatus","\u003c/script>\u003cb>"]</script>)"
      R"(<script src="app.js"></script></head>)";
  for (const char* path : {"/", "/index.html"}) {
    auto res = bridge.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->body, want) << path;
  }
  // A page without the slot is served as it is.
  EXPECT_EQ(PageWithMethods("<p>[]</p>", {{"A", none}}), "<p>[]</p>");
}

TEST_F(BridgeTest, CallsRunSideBySide) {
  // A long call must not hold up a quick one.
  BridgeConfig config;
  // Shared pointers captured by value, so the handler keeps its own hold on the flag and the
  // counters.
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto started = std::make_shared<std::atomic<int>>(0);
  auto finished = std::make_shared<std::atomic<int>>(0);
  config.methods = {
      {"Slow",
       [=](const Json&) -> base::Result<Json> {
         ++*started;
         // The wait is bounded to 1000 turns of 10 ms, about ten seconds, so a run in which
         // release is never set still ends.
         for (int i = 0; i < 1000 && !release->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
         ++*finished;
         return Json("slow");
       }},
      {"Quick", [](const Json&) -> base::Result<Json> { return Json("quick"); }},
  };
  BridgeServer local(std::move(config));
  auto launch = local.Start();
  ASSERT_TRUE(launch.ok());
  BridgeClient c(launch.value());
  ASSERT_TRUE(c.Launch());
  std::vector<std::thread> slow;
  for (int i = 0; i < 8; ++i) slow.emplace_back([&] { c.Call("Slow"); });
  Eventually([&] { return started->load() >= 8; }, std::chrono::seconds(10));
  // started is raised before the wait and finished after it, so eight started and none finished
  // means that all eight calls are inside the handler at once.
  ASSERT_EQ(started->load(), 8);
  EXPECT_EQ(c.Call("Quick"), Json::parse(R"({"result":"quick"})"));
  EXPECT_EQ(finished->load(), 0);  // answered while all slow calls were still running
  // Must come before the joins, or each slow call would sit out its whole wait.
  release->store(true);
  for (auto& t : slow) t.join();
}

TEST_F(BridgeTest, EveryPageReceivesEveryEvent) {
  ASSERT_TRUE(bridge->Launch());
  EventListener first(*bridge), second(*bridge);
  // Both streams have to be open before the first Emit. A line starting with a colon is a comment
  // in an event stream, so pages do not see it as an event.
  ASSERT_TRUE(first.WaitFor(": connected"));
  ASSERT_TRUE(second.WaitFor(": connected"));

  server->Emit("studio:progress", Json::parse(R"({"title":"Importando video...","detail":"d","percent":20})"));
  server->Emit("studio:hotkey:stop", nullptr);
  const std::string progress =
      "event: studio:progress\ndata: {\"title\":\"Importando video...\",\"detail\":\"d\",\"percent\":20}\n\n";
  const std::string stop = "event: studio:hotkey:stop\ndata: null\n\n";
  for (EventListener* page : {&first, &second}) {
    // Waits for the event sent last; once it is there the earlier one must be in the text too, so
    // the order can be checked without another wait.
    EXPECT_TRUE(page->WaitFor(stop));
    std::string text = page->text();
    EXPECT_NE(text.find(progress), std::string::npos) << text;
    EXPECT_LT(text.find(progress), text.find(stop));
  }

  // Without the cookie there is no stream.
  BridgeClient stranger(server->launchAddress());
  auto res = stranger.Get("/bridge/events");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);

  // Stopping the server ends the open streams.
  server->Stop();
  EXPECT_TRUE(first.WaitEnded());
  EXPECT_TRUE(second.WaitEnded());
}

TEST_F(BridgeTest, ServesHandlerFilesWithByteRanges) {
  ASSERT_TRUE(bridge->Launch());
  std::string bytes;
  // The letters repeat every 26 bytes, so a range that starts one byte off gives different text:
  // byte 100 is 'w' (100 % 26 = 22) and byte 101 is 'x'.
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  testing::WriteFile(dir.file("clip.mp4"), bytes);

  auto whole = bridge->Get("/media?name=clip.mp4");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, bytes);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
  EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
  EXPECT_TRUE(whole->get_header_value("Last-Modified").ends_with(" GMT"));

  auto cli = bridge->client();
  auto h = bridge->headers();
  // Both ends of a byte range are included, so 100-199 is 100 bytes and matches substr(100, 100).
  h.emplace("Range", "bytes=100-199");
  auto part = cli.Get("/media?name=clip.mp4", h);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-199/200000");
  EXPECT_EQ(part->body, bytes.substr(100, 100));

  // A new header set, because emplace adds to what is there and reusing h would send two Range
  // headers. The open range runs from 199990 to the end, the last 10 of the 200000 bytes.
  auto h2 = bridge->headers();
  h2.emplace("Range", "bytes=199990-");
  auto tail = cli.Get("/media?name=clip.mp4", h2);
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->status, 206);
  EXPECT_EQ(tail->body, bytes.substr(199990));

  auto missingParam = bridge->Get("/media");
  ASSERT_TRUE(missingParam);
  EXPECT_EQ(missingParam->status, 400);
  EXPECT_EQ(missingParam->body, "ruta requerida");
  auto missingFile = bridge->Get("/media?name=none.mp4");
  ASSERT_TRUE(missingFile);
  EXPECT_EQ(missingFile->status, 404);
  auto other = bridge->Get("/nowhere");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 404);
}

}  // namespace
}  // namespace korvel::platform
