// The bridge under hostile local traffic, over real loopback sockets: heads
// or bodies that never end, crowds of idle connections and event streams must
// not stop calls; Host and Origin are taken only exactly; pages that leave are noticed at once; and a link swapped while media
// is being served never leads outside the allowed folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "base/files.h"
#include "platform/bridge_server.h"
#include "support/platform_bridge_client.h"
#include "support/test_support.h"

namespace korvel::platform {
namespace {

using base::Json;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::BridgeClient;
using testing::Eventually;

// A plain loopback socket, to send exactly the bytes a test wants.
class RawSocket {
 public:
  explicit RawSocket(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  }
  ~RawSocket() { Close(); }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  bool connected() const { return connected_; }
  bool Send(std::string_view bytes) {
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Reads what arrives until `done` holds, the server closes (true when
  // `done` is empty) or the limit passes.
  bool ReadUntil(const std::function<bool(const std::string&)>& done, milliseconds limit) {
    auto end = Clock::now() + limit;
    while (!(done && done(received))) {
      int left = static_cast<int>(std::chrono::duration_cast<milliseconds>(end - Clock::now()).count());
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) continue;
      char buf[4096];
      ssize_t n = ::recv(fd_, buf, sizeof(buf), 0);
      if (n > 0) {
        received.append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        closed_ = true;
        return !done || done(received);
      }
    }
    return true;
  }
  bool WaitFor(const std::string& needle, milliseconds limit = seconds(20)) {
    return ReadUntil([&](const std::string& r) { return r.find(needle) != std::string::npos; }, limit);
  }
  // True once the server has closed the connection.
  bool WaitClosed(milliseconds limit) {
    ReadUntil(nullptr, limit);
    return closed_;
  }

  std::string received;

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

std::string Head(const BridgeClient& bridge, const std::string& method, const std::string& target,
                 const std::string& extra = "") {
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(bridge.port) +
         "\r\nCookie: " + bridge.cookie + "\r\nOrigin: " + bridge.origin + "\r\n" + extra + "\r\n";
}

class BridgeFrontTest : public ::testing::Test {
 protected:
  void StartServer(BridgeConfig config) {
    config.methods.push_back({"Echo", [](const Json& args) -> base::Result<Json> { return args; }});
    server = std::make_unique<BridgeServer>(std::move(config));
    auto launch = server->Start();
    ASSERT_TRUE(launch.ok()) << launch.error().text();
    bridge = std::make_unique<BridgeClient>(launch.value());
    ASSERT_TRUE(bridge->Launch());
  }

  // A call made with a client that gives up after `limit`.
  Json CallWithin(milliseconds limit) {
    httplib::Client cli("127.0.0.1", bridge->port);
    auto s = std::chrono::duration_cast<seconds>(limit).count();
    cli.set_connection_timeout(s, 0);
    cli.set_read_timeout(s, 0);
    cli.set_write_timeout(s, 0);
    auto h = bridge->headers();
    h.emplace("Origin", bridge->origin);
    auto res = cli.Post("/bridge/call/Echo", h, "[\"still here\"]", "application/json");
    if (!res || res->status != 200) return nullptr;
    return Json::parse(res->body);
  }

  std::vector<std::unique_ptr<RawSocket>> OpenStreams(int count) {
    std::vector<std::unique_ptr<RawSocket>> streams;
    for (int i = 0; i < count; ++i) {
      streams.push_back(std::make_unique<RawSocket>(bridge->port));
      EXPECT_TRUE(streams.back()->Send(Head(*bridge, "GET", "/bridge/events")));
    }
    for (auto& s : streams) EXPECT_TRUE(s->WaitFor(": connected")) << s->received;
    return streams;
  }

  std::unique_ptr<BridgeServer> server;
  std::unique_ptr<BridgeClient> bridge;
};

TEST_F(BridgeFrontTest, CallsAnswerUnderSlowHeadsAndManyEventStreams) {
  BridgeConfig config;
  // Long enough that the slow sockets are surely still held during the call.
  config.request_deadline = seconds(60);
  StartServer(std::move(config));

  auto streams = OpenStreams(100);
  ASSERT_TRUE(Eventually([&] { return server->eventStreamCount() == 100; }));

  // Half a head each, then one byte a second, without a cookie: what used to
  // hold every worker.
  const std::string head = "GET /bridge/methods HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(bridge->port) + "\r\n";
  std::vector<std::unique_ptr<RawSocket>> slow;
  for (int i = 0; i < 200; ++i) {
    slow.push_back(std::make_unique<RawSocket>(bridge->port));
    ASSERT_TRUE(slow.back()->connected());
    slow.back()->Send(head.substr(0, head.size() / 2));
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    for (size_t at = head.size() / 2; !stop && at < head.size(); ++at) {
      for (auto& s : slow) s->Send(head.substr(at, 1));
      for (int i = 0; i < 100 && !stop; ++i) std::this_thread::sleep_for(milliseconds(10));
    }
  });
  ASSERT_TRUE(Eventually([&] { return server->waitingConnectionCount() >= 200; }));

  auto start = Clock::now();
  EXPECT_EQ(CallWithin(seconds(2)), Json::parse(R"({"result":["still here"]})"));
  auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
  auto page = bridge->Get("/bridge/methods");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body, R"(["Echo"])");
  // Still all there: the call was answered while they held on.
  EXPECT_GE(server->waitingConnectionCount(), 200u);
  EXPECT_EQ(server->eventStreamCount(), 100u);
  std::printf("call under 200 slow heads and 100 event streams: %lld ms\n", static_cast<long long>(took));

  // And the streams still carry events.
  server->Emit("studio:ping", nullptr);
  for (auto& s : streams) EXPECT_TRUE(s->WaitFor("event: studio:ping\ndata: null\n\n"));
  stop = true;
  trickle.join();
}

TEST_F(BridgeFrontTest, AHeadMustArriveWholeWithinItsDeadline) {
  BridgeConfig config;
  config.request_deadline = milliseconds(1000);
  StartServer(std::move(config));
  const std::string head = Head(*bridge, "GET", "/bridge/methods");

  struct Case {
    const char* what;
    milliseconds every;  // a byte of the head this often (0: nothing at all)
  };
  for (const Case& c : {Case{"idle", milliseconds(0)}, Case{"one byte every 100 ms", milliseconds(100)}}) {
    RawSocket sock(bridge->port);
    ASSERT_TRUE(sock.connected()) << c.what;
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
      for (size_t at = 0; c.every.count() > 0 && !stop && at + 1 < head.size(); ++at) {
        if (!sock.Send(head.substr(at, 1))) return;
        std::this_thread::sleep_for(c.every);
      }
    });
    // Each byte arrives well within a read timeout, yet the head as a whole
    // takes too long: the server closes it (far sooner than the whole head
    // would take, ~20 s for the trickle).
    EXPECT_TRUE(sock.WaitClosed(seconds(15))) << c.what;
    EXPECT_EQ(sock.received, "") << c.what;
    stop = true;
    trickle.join();
  }
  // A head sent at once is served as ever.
  RawSocket quick(bridge->port);
  ASSERT_TRUE(quick.Send(head));
  EXPECT_TRUE(quick.WaitFor("[\"Echo\"]")) << quick.received;
}

TEST_F(BridgeFrontTest, IdleConnectionsAreCappedOldestFirst) {
  BridgeConfig config;
  config.max_waiting = 40;
  config.request_deadline = seconds(60);
  StartServer(std::move(config));

  std::vector<std::unique_ptr<RawSocket>> idle;
  for (int i = 0; i < 60; ++i) {
    idle.push_back(std::make_unique<RawSocket>(bridge->port));
    ASSERT_TRUE(idle.back()->connected());
    // One at a time, so the server sees them in this order.
    ASSERT_TRUE(Eventually([&] { return server->waitingConnectionCount() >= std::min<size_t>(i + 1, 40); }));
  }
  EXPECT_EQ(server->waitingConnectionCount(), 40u);
  EXPECT_TRUE(idle.front()->WaitClosed(seconds(10)));  // the oldest went
  EXPECT_FALSE(idle.back()->WaitClosed(milliseconds(200)));  // the newest stays
  EXPECT_EQ(CallWithin(seconds(10)), Json::parse(R"({"result":["still here"]})"));
}

TEST_F(BridgeFrontTest, EventStreamsTakeNoCallWorkers) {
  BridgeConfig config;
  config.workers = 2;
  config.max_workers = 2;
  StartServer(std::move(config));
  auto streams = OpenStreams(20);
  ASSERT_TRUE(Eventually([&] { return server->eventStreamCount() == 20; }));
  EXPECT_EQ(CallWithin(seconds(10)), Json::parse(R"({"result":["still here"]})"));
}

TEST_F(BridgeFrontTest, ManyLongCallsDoNotHoldUpAQuickOne) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto running = std::make_shared<std::atomic<int>>(0);
  BridgeConfig config;
  config.workers = 4;
  config.methods = {{"Slow", [=](const Json&) -> base::Result<Json> {
                       ++*running;
                       for (int i = 0; i < 3000 && !release->load(); ++i) std::this_thread::sleep_for(milliseconds(10));
                       return Json("slow");
                     }}};
  StartServer(std::move(config));
  // Five times as many long calls as the workers kept at rest, as a slow cloud holds them.
  std::vector<std::thread> slow;
  for (int i = 0; i < 20; ++i) slow.emplace_back([&] { bridge->Call("Slow"); });
  ASSERT_TRUE(Eventually([&] { return running->load() == 20; }));
  EXPECT_EQ(CallWithin(seconds(10)), Json::parse(R"({"result":["still here"]})"));
  EXPECT_EQ(running->load(), 20);
  release->store(true);
  for (auto& t : slow) t.join();
}

TEST_F(BridgeFrontTest, APageThatLeavesIsNoticedAtOnce) {
  StartServer(BridgeConfig{});
  auto streams = OpenStreams(10);
  ASSERT_TRUE(Eventually([&] { return server->eventStreamCount() == 10; }));

  auto start = Clock::now();
  for (auto& s : streams) s->Close();
  // The keep-alive comment comes every 15 s; the close itself is what tells.
  ASSERT_TRUE(Eventually([&] { return server->eventStreamCount() == 0; }, seconds(10)));
  auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
  std::printf("10 closed event streams noticed after %lld ms\n", static_cast<long long>(took));

  // Nothing is left behind to send to.
  server->Emit("studio:ping", nullptr);
  auto fresh = OpenStreams(1);
  server->Emit("studio:after", nullptr);
  EXPECT_TRUE(fresh[0]->WaitFor("event: studio:after"));
  EXPECT_EQ(fresh[0]->received.find("studio:ping"), std::string::npos);
}

TEST_F(BridgeFrontTest, AKeptConnectionServesEveryRequestOnIt) {
  StartServer(BridgeConfig{});
  // Two requests in one write: the second is read from what came with the first.
  RawSocket sock(bridge->port);
  std::string body = "[\"a\"]";
  std::string call = Head(*bridge, "POST", "/bridge/call/Echo",
                          "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n") +
                     body;
  ASSERT_TRUE(sock.Send(call + Head(*bridge, "GET", "/bridge/methods")));
  EXPECT_TRUE(sock.WaitFor("[\"Echo\"]")) << sock.received;
  EXPECT_NE(sock.received.find("{\"result\":[\"a\"]}"), std::string::npos) << sock.received;
  EXPECT_LT(sock.received.find("{\"result\":[\"a\"]}"), sock.received.find("[\"Echo\"]"));

  // A third one later on the same connection, and a refusal on it ends it.
  sock.received.clear();
  ASSERT_TRUE(sock.Send(call));
  EXPECT_TRUE(sock.WaitFor("{\"result\":[\"a\"]}")) << sock.received;
  sock.received.clear();
  ASSERT_TRUE(
      sock.Send("GET /bridge/methods HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(bridge->port) + "\r\n\r\n"));
  EXPECT_TRUE(sock.WaitClosed(seconds(10)));
  EXPECT_NE(sock.received.find("403 Forbidden"), std::string::npos) << sock.received;
}

// Host and Origin are compared as sent: what a lenient parser would tidy
// away (spaces around the value, a NUL cutting it short, a second header) is
// refused, with the cookie and all.
TEST_F(BridgeFrontTest, HostAndOriginMustBeExactlyTheBridgesOwn) {
  StartServer(BridgeConfig{});
  const std::string host = "127.0.0.1:" + std::to_string(bridge->port);
  const std::string cookie = "Cookie: " + bridge->cookie + "\r\n";
  const std::string body = "[\"x\"]";
  auto post = [&](const std::string& headers) {
    return "POST /bridge/call/Echo HTTP/1.1\r\n" + headers + cookie +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  auto get = [&](const std::string& headers) { return "GET /bridge/methods HTTP/1.1\r\n" + headers + cookie + "\r\n"; };
  const std::string origin = "Origin: " + bridge->origin + "\r\n";
  struct Case {
    const char* what;
    std::string request;
  };
  using namespace std::string_literals;
  const Case refused[] = {
      {"spaces around the host", get("Host:   " + host + "  \r\n")},
      {"a tab before the host", get("Host:\t" + host + "\r\n")},
      {"a NUL after the host", get("Host: " + host + "\0.evil.example"s + "\r\n")},
      {"a second host", get("Host: " + host + "\r\nHost: evil.example\r\n")},
      {"a space before the colon", get("Host : " + host + "\r\n")},
      {"a folded host line", get("Host: " + host + "\r\n .evil.example\r\n")},
      {"a bare line feed", get("Host: " + host + "\nX-Other: 1\r\n")},
      {"spaces around the origin", post("Host: " + host + "\r\nOrigin:  " + bridge->origin + " \r\n")},
      {"a NUL after the origin", post("Host: " + host + "\r\nOrigin: " + bridge->origin + "\0x"s + "\r\n")},
      {"a second origin", post("Host: " + host + "\r\n" + origin + "Origin: http://evil.example\r\n")},
  };
  for (const auto& c : refused) {
    RawSocket sock(bridge->port);
    ASSERT_TRUE(sock.Send(c.request)) << c.what;
    EXPECT_TRUE(sock.WaitClosed(seconds(10))) << c.what;
    EXPECT_TRUE(sock.received.starts_with("HTTP/1.1 403")) << c.what << ": " << sock.received;
    EXPECT_TRUE(sock.received.ends_with("acceso denegado")) << c.what << ": " << sock.received;
  }
  // Written the way every client writes them, both are served.
  const Case served[] = {
      {"GET", get("Host: " + host + "\r\n")},
      {"GET without the space", get("Host:" + host + "\r\n")},
      {"POST", post("Host: " + host + "\r\n" + origin)},
  };
  for (const auto& c : served) {
    RawSocket sock(bridge->port);
    ASSERT_TRUE(sock.Send(c.request)) << c.what;
    EXPECT_TRUE(sock.WaitFor("\r\n\r\n")) << c.what;
    EXPECT_TRUE(sock.received.starts_with("HTTP/1.1 200")) << c.what << ": " << sock.received;
  }
}

// A page with the session cookie that sends its request bodies one byte at a
// time, on hundreds of connections, must not hold the workers from anyone.
TEST_F(BridgeFrontTest, BodiesSentAByteAtATimeDoNotHoldUpACall) {
  BridgeConfig config;
  // Long enough that the drips are surely still open during the call.
  config.request_deadline = seconds(60);
  config.max_waiting = 512;
  StartServer(std::move(config));
  const int kDrips = 300;
  const std::string head =
      Head(*bridge, "POST", "/bridge/call/Echo", "Content-Type: application/json\r\nContent-Length: 100000\r\n");
  std::vector<std::unique_ptr<RawSocket>> drips;
  for (int i = 0; i < kDrips; ++i) {
    drips.push_back(std::make_unique<RawSocket>(bridge->port));
    ASSERT_TRUE(drips.back()->connected());
    ASSERT_TRUE(drips.back()->Send(head + "["));
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    while (!stop) {
      for (auto& d : drips) d->Send("1");
      for (int i = 0; i < 50 && !stop; ++i) std::this_thread::sleep_for(milliseconds(10));
    }
  });
  // The call comes after them all, as the drips' heads were read first.
  auto start = Clock::now();
  EXPECT_EQ(CallWithin(seconds(20)), Json::parse(R"({"result":["still here"]})"));
  auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
  std::printf("call beside %d bodies sent a byte at a time: %lld ms\n", kDrips, static_cast<long long>(took));
  // Answered while they all still held on, none given to a worker.
  EXPECT_EQ(server->waitingConnectionCount(), static_cast<size_t>(kDrips));
  stop = true;
  trickle.join();
}

// The whole request, body included, has the same deadline as its head.
TEST_F(BridgeFrontTest, ABodyMustArriveWithinTheRequestDeadline) {
  BridgeConfig config;
  config.request_deadline = milliseconds(1000);
  StartServer(std::move(config));
  RawSocket sock(bridge->port);
  ASSERT_TRUE(sock.Send(Head(*bridge, "POST", "/bridge/call/Echo", "Content-Length: 10\r\n") + "[1"));
  EXPECT_TRUE(sock.WaitClosed(seconds(15)));
  EXPECT_EQ(sock.received, "");
  // A length the head cannot tell, or one past the limit, is refused at once.
  struct Case {
    const char* what;
    std::string extra, status;
  };
  const Case cases[] = {
      {"chunked", "Transfer-Encoding: chunked\r\n", "HTTP/1.1 411"},
      {"two lengths", "Content-Length: 2\r\nContent-Length: 3\r\n", "HTTP/1.1 411"},
      {"not a number", "Content-Length: 2x\r\n", "HTTP/1.1 411"},
      {"too long", "Content-Length: 40000000\r\n", "HTTP/1.1 413"},
  };
  for (const auto& c : cases) {
    RawSocket refused(bridge->port);
    ASSERT_TRUE(refused.Send(Head(*bridge, "POST", "/bridge/call/Echo", c.extra)));
    EXPECT_TRUE(refused.WaitClosed(seconds(10))) << c.what;
    EXPECT_TRUE(refused.received.starts_with(c.status)) << c.what << ": " << refused.received;
  }
}

// On loopback every program has the same address; the kernel names the user
// behind each connection. Another user's program gets a few connections
// only, so it cannot crowd out the studio's own page.
TEST_F(BridgeFrontTest, AnotherUsersProgramGetsAFewConnectionsOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "running a program as another user needs root";
  BridgeConfig config;
  config.request_deadline = seconds(60);
  StartServer(std::move(config));
  std::vector<std::unique_ptr<RawSocket>> own;
  for (int i = 0; i < 20; ++i) {
    own.push_back(std::make_unique<RawSocket>(bridge->port));
    ASSERT_TRUE(own.back()->connected());
  }
  ASSERT_TRUE(Eventually([&] { return server->waitingConnectionCount() == 20; }));

  int ready[2], hold[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(hold), 0);
  const int port = bridge->port;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls here: the test process has threads.
    ::close(ready[0]);
    ::close(hold[1]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 40; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) ::_exit(1);
    }
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    ssize_t n = ::read(hold[0], &c, 1);  // until the test is done
    ::_exit(n < 0 ? 1 : 0);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // The other user holds at most its few; the page's connections all stay.
  EXPECT_TRUE(Eventually([&] { return server->waitingConnectionCount() == 20 + 16; }))
      << server->waitingConnectionCount();
  EXPECT_EQ(CallWithin(seconds(10)), Json::parse(R"({"result":["still here"]})"));
  ::close(hold[1]);
  ::close(ready[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The media handler as the studio's: links resolved, only files inside the
// projects folder, and that folder named to the bridge.
class LocalMediaRaceTest : public BridgeFrontTest {
 protected:
  void SetUp() override {
    projects = dir.file("projects");
    testing::WriteFile(base::JoinPath(projects, "p1", "clip.mp4"), "the project's own clip");
    testing::WriteFile(dir.file("outside/secret.txt"), "a secret outside the projects");
    BridgeConfig config;
    config.local_handler = [this](const LocalRequest& req) {
      std::string path = req.param("path");
      if (!base::IsInsideFolder(path, projects)) return LocalReply::Text(403, "acceso denegado");
      if (after_check) after_check();
      return LocalReply::Serve(base::AbsPath(path), {projects});
    };
    StartServer(std::move(config));
  }

  httplib::Result media(const std::string& path) {
    return bridge->Get("/local-media?path=" + httplib::detail::encode_query_param(path));
  }

  // Points `link` at `target`, replacing it in one step.
  static void pointLink(const std::string& link, const std::string& target) {
    std::string tmp = link + ".new";
    std::filesystem::remove(tmp);
    std::filesystem::create_symlink(target, tmp);
    std::filesystem::rename(tmp, link);
  }

  testing::TempDir dir;
  std::string projects;
  std::function<void()> after_check;  // runs between the handler's check and the bridge's open
};

TEST_F(LocalMediaRaceTest, ALinkSwappedAfterTheCheckIsRefused) {
  const std::string secret = dir.file("outside/secret.txt");
  const std::string clip = base::JoinPath(projects, "p1", "clip.mp4");
  struct Case {
    const char* what;
    std::string request;  // checked while it leads inside
    std::string link, inside, outside;  // then `link` is pointed outside
  };
  std::filesystem::create_directories(base::JoinPath(projects, "p2"));
  testing::WriteFile(dir.file("outside/clip.mp4"), "a secret outside the projects");
  const Case cases[] = {
      {"the file itself a link", base::JoinPath(projects, "p1", "link.mp4"), base::JoinPath(projects, "p1", "link.mp4"),
       clip, secret},
      {"a folder on the way a link", base::JoinPath(projects, "p2", "via", "clip.mp4"),
       base::JoinPath(projects, "p2", "via"), base::JoinPath(projects, "p1"), dir.file("outside")},
  };
  for (const auto& c : cases) {
    pointLink(c.link, c.inside);
    auto before = media(c.request);
    ASSERT_TRUE(before) << c.what;
    EXPECT_EQ(before->status, 200) << c.what;
    EXPECT_EQ(before->body, "the project's own clip") << c.what;

    after_check = [&] { pointLink(c.link, c.outside); };
    auto raced = media(c.request);
    after_check = nullptr;
    ASSERT_TRUE(raced) << c.what;
    EXPECT_EQ(raced->status, 403) << c.what;
    EXPECT_EQ(raced->body, "acceso denegado") << c.what;
  }
}

TEST_F(LocalMediaRaceTest, ALinkSwappedWhileRequestsRunNeverServesItsTarget) {
  const std::string passwd = testing::ReadFileOrEmpty("/etc/passwd");
  ASSERT_FALSE(passwd.empty());
  const std::string link = base::JoinPath(projects, "p1", "link.mp4");
  const std::string clip = base::JoinPath(projects, "p1", "clip.mp4");
  pointLink(link, clip);
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    for (bool out = true; !stop; out = !out) pointLink(link, out ? "/etc/passwd" : clip);
  });
  std::atomic<int> served{0}, refused{0}, leaked{0}, other{0};
  std::vector<std::thread> pages;
  for (int t = 0; t < 4; ++t) {
    pages.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        auto res = media(link);
        if (res && res->body == passwd)
          ++leaked;
        else if (res && res->status == 200 && res->body == "the project's own clip")
          ++served;
        else if (res && (res->status == 403 || res->status == 404))
          ++refused;
        else
          ++other;
      }
    });
  }
  for (auto& p : pages) p.join();
  stop = true;
  swapper.join();
  std::printf("400 requests during link swaps: %d served the clip, %d refused, %d leaked\n", served.load(),
              refused.load(), leaked.load());
  EXPECT_EQ(leaked.load(), 0);
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(served.load() + refused.load(), 400);
}

}  // namespace
}  // namespace korvel::platform
