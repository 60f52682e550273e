// Where a redirect may take what a request carries, against real loopback
// peers: a cloud on 127.0.0.1 and a second host on 127.0.0.2 that must never
// hear from the studio unless asked directly.
#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "api/client.h"
#include "api/endpoints.h"
#include "api/http_client.h"
#include "support/page_server.h"
#include "support/test_support.h"

namespace korvel::api {
namespace {

const base::Context kCtx = base::Context::Background();

// An HTTP server on 127.0.0.2 that counts what reaches it.
class OtherHost {
 public:
  OtherHost() {
    // A pre-routing handler runs before routes are matched, so a request to an unexpected path is
    // counted as well.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      ++hits;
      std::lock_guard lock(mu_);
      bodies_ += req.body;
      res.set_content("{}", "application/json");
      return httplib::Server::HandlerResponse::Handled;
    });
    port_ = server_.bind_to_any_port("127.0.0.2");
    // The port is bound first, so url() is known before the thread starts. The wait below lets
    // requests in only once the server is running; without its port_ > 0 condition a failed bind
    // would spin there forever.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (port_ > 0 && !server_.is_running()) std::this_thread::yield();
  }
  ~OtherHost() {
    // stop() makes the listening call return so that join can finish. The join has to come before
    // the members are destroyed, since the handler uses them and destroying a joinable std::thread
    // terminates the process.
    server_.stop();
    thread_.join();
  }
  bool ok() const { return port_ > 0; }
  std::string url(const std::string& path) const { return "http://127.0.0.2:" + std::to_string(port_) + path; }
  std::string bodies() {
    std::lock_guard lock(mu_);
    return bodies_;
  }
  // Atomic because the server's threads count while the test thread reads.
  std::atomic<int> hits{0};

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mu_;
  std::string bodies_;
};

void redirectTo(httplib::Response& res, int status, const std::string& where) {
  res.status = status;
  res.set_header("Location", where);
}

// 307 and 308 tell a client to repeat the same method and body, so following one would send the
// password or pairing code again. That makes them the statuses that matter here.
TEST(Redirects, ALogInFollowsNoneAndThePasswordNeverLeavesItsHost) {
  OtherHost other;
  ASSERT_TRUE(other.ok()) << "127.0.0.2 cannot be bound here";
  testing::PageServer cloud;
  for (const char* path : {kLoginPath, kPairingCodePath}) {
    // path is captured by value because it changes with each turn of the loop; other is declared
    // before cloud and so outlives the server that refers to it.
    cloud.Post(path, [&other, path](const httplib::Request&, httplib::Response& res) { redirectTo(res, 307, other.url(path)); });
  }
  Client client;
  auto login = client.Login(kCtx, cloud.url(""), "ana@example.com", "contraseña-secreta");
  ASSERT_FALSE(login.ok());
  EXPECT_THAT(login.error().text(), ::testing::HasSubstr("(127.0.0.2)"));
  EXPECT_THAT(login.error().text(), ::testing::Not(::testing::HasSubstr("contraseña-secreta")));
  auto code = client.LoginWithCode(kCtx, cloud.url(""), "ABCD-1234");
  ASSERT_FALSE(code.ok());
  EXPECT_THAT(code.error().text(), ::testing::HasSubstr("(127.0.0.2)"));
  EXPECT_EQ(other.hits.load(), 0);
  EXPECT_EQ(other.bodies(), "");

  // Even a redirect within the cloud itself is not followed with credentials.
  testing::PageServer same;
  same.Post(kLoginPath,
            [&](const httplib::Request&, httplib::Response& res) { redirectTo(res, 308, same.url("/elsewhere")); });
  int followed = 0;
  same.Post("/elsewhere", [&](const httplib::Request&, httplib::Response& res) {
    ++followed;
    res.set_content("{}", "application/json");
  });
  EXPECT_FALSE(client.Login(kCtx, same.url(""), "ana@example.com", "x").ok());
  EXPECT_EQ(followed, 0);
}

TEST(Redirects, OtherCallsFollowOnlyWithinTheirOrigin) {
  OtherHost other;
  ASSERT_TRUE(other.ok()) << "127.0.0.2 cannot be bound here";
  testing::PageServer peer;
  peer.Get("/moved", [&](const httplib::Request&, httplib::Response& res) { redirectTo(res, 302, "/here"); });
  peer.Get("/here", [](const httplib::Request&, httplib::Response& res) { res.set_content("aquí", "text/plain"); });
  peer.Post("/post-307", [&](const httplib::Request&, httplib::Response& res) { redirectTo(res, 307, "/echo"); });
  peer.Post("/post-303", [&](const httplib::Request&, httplib::Response& res) { redirectTo(res, 303, "/echo"); });
  peer.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("POST " + req.body, "text/plain");
  });
  peer.Get("/echo", [](const httplib::Request&, httplib::Response& res) { res.set_content("GET", "text/plain"); });
  peer.Get("/away",
           [&](const httplib::Request&, httplib::Response& res) { redirectTo(res, 307, other.url("/robado")); });
  // Redirects to itself, so only a cap on the number of hops can end the call.
  peer.Get("/loop", [&](const httplib::Request&, httplib::Response& res) { redirectTo(res, 302, "/loop"); });

  HttpClient http(std::chrono::seconds(20));
  auto get = [&](const std::string& path) {
    HttpRequest req;
    req.url = peer.url(path);
    // The token gives the /away case its point: following that redirect could carry it to the
    // second host.
    req.headers.emplace_back("Authorization", "Bearer token-secreto");
    return http.Do(kCtx, req);
  };
  auto post = [&](const std::string& path) {
    HttpRequest req;
    req.method = "POST";
    req.url = peer.url(path);
    req.body = "cuerpo";
    return http.Do(kCtx, req);
  };

  auto moved = get("/moved");
  ASSERT_TRUE(moved.ok()) << moved.error().text();
  EXPECT_EQ(moved->status, 200);
  EXPECT_EQ(moved->body, "aquí");
  // 307 repeats the request as it was; 303 goes on as a GET.
  EXPECT_EQ(post("/post-307")->body, "POST cuerpo");
  EXPECT_EQ(post("/post-303")->body, "GET");

  auto away = get("/away");
  ASSERT_FALSE(away.ok());
  EXPECT_THAT(away.error().text(), ::testing::HasSubstr("otro servidor (127.0.0.2)"));
  // The user's sentence names just the host, while detail() keeps the full target address.
  EXPECT_THAT(away.error().detail(), ::testing::HasSubstr(other.url("/robado")));
  EXPECT_EQ(other.hits.load(), 0);

  auto loop = get("/loop");
  ASSERT_FALSE(loop.ok());
  EXPECT_THAT(loop.error().text(), ::testing::HasSubstr("demasiadas veces"));

  // Equal although the host differs in case, the path differs and one side spells out 443, the
  // default port of https. A different scheme or port, as in the next two lines, breaks the match.
  EXPECT_TRUE(SameOrigin("https://a.example/x", "https://A.example:443/y"));
  EXPECT_FALSE(SameOrigin("https://a.example/", "http://a.example/"));
  EXPECT_FALSE(SameOrigin("http://127.0.0.1:8080/", "http://127.0.0.1:8081/"));
  // An address that cannot be parsed has no origin, so it does not match even itself.
  EXPECT_FALSE(SameOrigin("no es una dirección", "no es una dirección"));
}

TEST(Redirects, ATenantAddressFromTheCloudIsHeldToTheRuleOfATypedOne) {
  testing::PageServer cloud;
  std::string answered;
  // answered is captured by reference, so each case below changes the reply without registering a
  // new handler.
  cloud.Post(kLoginPath, [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"tenant_url":")" + answered + R"(","access_token":"tok","tenant_name":"Demo"})",
                    "application/json");
  });
  Client client;
  // Nothing has to listen at the accepted addresses: login judges the tenant address without
  // calling it. Clear http passes for loopback only.
  const struct {
    std::string tenant;
    bool accepted;
  } cases[] = {
      {"http://10.1.2.3", false},      {"http://tenant.example", false},
      {"ftp://tenant.example", false}, {"https://tenant.example", true},
      {"http://127.0.0.1:9", true},    {"", true},  // none answered: the address the user typed
  };
  for (const auto& c : cases) {
    answered = c.tenant;
    auto login = client.Login(kCtx, cloud.url(""), "ana@example.com", "x");
    EXPECT_EQ(login.ok(), c.accepted) << c.tenant << ": " << login.error().text();
    if (login.ok()) {
      EXPECT_EQ(login->tenant_url, c.tenant.empty() ? cloud.url("") : c.tenant);
    }
  }
}

}  // namespace
}  // namespace korvel::api
