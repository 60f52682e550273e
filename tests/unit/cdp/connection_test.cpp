// The connection against a scripted peer on a pair of pipes: what the browser
// would do, without starting one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "cdp/connection.h"
#include "cdp/framing.h"
#include "support/test_support.h"

namespace korvel::cdp {
namespace {

using namespace std::chrono_literals;
using base::Json;

// Reads the client's commands and answers them through `handler`.
class FakeBrowser {
 public:
  using Handler = std::function<void(const Json& msg, FakeBrowser& peer)>;
  // Each side holds one end of each pipe: the peer reads in_ and writes out_, and the connection
  // gets the two opposite ends. The thread starts last because loop() reads in_ at once and
  // handlers use out_.
  explicit FakeBrowser(Handler handler) : handler_(std::move(handler)) {
    int to_peer[2], from_peer[2];
    EXPECT_EQ(::pipe2(to_peer, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(from_peer, O_CLOEXEC), 0);
    in_ = to_peer[0];
    out_ = from_peer[1];
    conn = Connection::Open(to_peer[1], from_peer[0]);
    thread_ = std::thread([this] { loop(); });
  }
  // join() returns only after loop() gets end of file or an error from its read, so the connection
  // is shut down first. in_ is closed after the join, when no thread reads it any more.
  ~FakeBrowser() {
    conn->Shutdown();
    thread_.join();
    ::close(in_);
    hangUp();
  }
  void send(const Json& msg) { sendText(msg.dump()); }
  void sendText(const std::string& text) {
    // The test's thread and the peer's thread both send. Holding the lock until the whole frame is
    // out keeps two frames from mixing their bytes in the pipe.
    std::lock_guard lock(mu_);
    if (out_ < 0) return;
    std::string frame = EncodeFrame(text);
    size_t off = 0;
    while (off < frame.size()) {
      // write() may take just part of a frame, such as a 200000-byte message that is larger than
      // the pipe's buffer, so the loop goes on from where it stopped.
      ssize_t n = ::write(out_, frame.data() + off, frame.size() - off);
      ASSERT_GT(n, 0);
      off += static_cast<size_t>(n);
    }
  }
  void answer(const Json& msg, Json result) { send({{"id", msg["id"]}, {"result", std::move(result)}}); }
  // The browser going away: its end of the pipe closes.
  void hangUp() {
    std::lock_guard lock(mu_);
    // A handler may hang up and the destructor then does it again. Setting out_ to -1 prevents a
    // second close and makes later sends return quietly.
    if (out_ >= 0) ::close(out_);
    out_ = -1;
  }

  std::shared_ptr<Connection> conn;

 private:
  void loop() {
    FrameSplitter splitter;
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(in_, buf, sizeof buf);
      if (n <= 0) return;
      // One read can hold part of a command or several of them. The splitter keeps the unfinished
      // tail for the next read, and the handler runs on this thread once for each complete
      // command.
      for (auto& m : splitter.Feed(std::string_view(buf, static_cast<size_t>(n)))) handler_(Json::parse(m), *this);
    }
  }
  Handler handler_;
  int in_ = -1, out_ = -1;
  std::mutex mu_;
  std::thread thread_;
};

const base::Context& bg() {
  static const base::Context ctx = base::Context::Background();
  return ctx;
}

TEST(Connection, AnswersFindTheirCommandsInAnyOrder) {
  Json held;  // only the peer's thread touches it
  std::atomic<bool> holding{false};
  FakeBrowser peer([&](const Json& msg, FakeBrowser& p) {
    if (msg["method"] == "Slow") {
      // held is stored before holding turns true, and the test sends "Fast" only after seeing that
      // flag. So there is a stored command to answer when "Fast" arrives.
      held = msg;  // answered after the fast one
      holding = true;
    }
    if (msg["method"] == "Fast") {
      p.answer(msg, {{"who", "fast"}});
      p.answer(held, {{"who", "slow"}});
    }
  });
  // The thread overwrites this starting error with the real result, which may be read only after
  // t.join().
  base::Result<Json> slow = base::Error("not run");
  std::thread t([&] { slow = peer.conn->Call(bg(), "Slow"); });
  while (!holding) std::this_thread::sleep_for(5ms);
  auto fast = peer.conn->Call(bg(), "Fast", {{"x", 1}});
  t.join();
  ASSERT_TRUE(fast.ok());
  ASSERT_TRUE(slow.ok());
  EXPECT_EQ((*fast)["who"], "fast");
  EXPECT_EQ((*slow)["who"], "slow");
}

TEST(Connection, SendsSessionAndParamsAndReportsRefusals) {
  Json seen;
  FakeBrowser peer([&](const Json& msg, FakeBrowser& p) {
    seen = msg;
    p.send({{"id", msg["id"]}, {"error", {{"code", -32000}, {"message", "Cannot navigate to invalid URL"}}}});
  });
  auto res = peer.conn->Call(bg(), "Page.navigate", {{"url", "nope"}}, "S1");
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().text(), "Page.navigate: Cannot navigate to invalid URL");
  EXPECT_EQ(seen["sessionId"], "S1");
  EXPECT_EQ(seen["params"]["url"], "nope");
}

TEST(Connection, HostileMessagesAreDroppedAndTheReaderGoesOn) {
  FakeBrowser peer([](const Json& msg, FakeBrowser& p) {
    const std::string id = std::to_string(msg["id"].get<int64_t>());
    // Five bad messages come before the good answer: nesting 100000 deep, a number too large for a
    // double, an event with such a number, a cut-off object and bytes that are not UTF-8. Three of
    // them carry the id of the waiting call, and none may complete it.
    p.sendText("{\"id\":" + id + ",\"result\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
    p.sendText("{\"id\":" + id + ",\"result\":{\"x\":1e999}}");
    p.sendText("{\"method\":\"Page.loadEventFired\",\"params\":{\"t\":-1e999}}");
    p.sendText("{\"id\":" + id + ",\"res");
    p.sendText("\xff\xfe");
    p.answer(msg, {{"ok", true}});
  });
  // Several rounds show that the reader still works after a full set of bad messages, not just
  // after the first.
  for (int i = 0; i < 3; ++i) {
    auto res = peer.conn->Call(bg(), "Browser.getVersion");
    ASSERT_TRUE(res.ok()) << res.error().text();
    EXPECT_EQ((*res)["ok"], true);
  }
  EXPECT_FALSE(peer.conn->closed());
}

TEST(Connection, CancelEndsTheWaitAndTheConnectionGoesOn) {
  FakeBrowser peer([](const Json& msg, FakeBrowser& p) {
    if (msg["method"] != "Hang") p.answer(msg, {{"ok", true}});
  });
  auto [ctx, cancel] = base::Context::WithCancel(bg());
  std::thread canceller([cancel = cancel] {
    std::this_thread::sleep_for(100ms);
    cancel();
  });
  auto t0 = std::chrono::steady_clock::now();
  auto hung = peer.conn->Call(ctx, "Hang");
  canceller.join();
  ASSERT_FALSE(hung.ok());
  EXPECT_TRUE(hung.error().isCanceled());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);  // without the cancel it waits forever
  // An ended context fails at once, before anything is sent.
  EXPECT_TRUE(peer.conn->Call(ctx, "Other").error().isCanceled());
  // "Hang" was never answered, yet a call with a live context on the same connection gets its own
  // answer.
  auto next = peer.conn->Call(bg(), "Other");
  ASSERT_TRUE(next.ok());
  EXPECT_EQ((*next)["ok"], true);
}

TEST(Connection, BrowserGoingAwayFailsWaitsAndLaterCalls) {
  // The peer hangs up after reading the first command, so that call fails while waiting for its
  // answer. The later one starts on a connection that is already closed.
  FakeBrowser peer([](const Json&, FakeBrowser& p) { p.hangUp(); });
  auto res = peer.conn->Call(bg(), "Browser.getVersion");
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().text(), kBrowserClosed);
  EXPECT_TRUE(peer.conn->closed());
  EXPECT_EQ(peer.conn->Call(bg(), "Again").error().text(), kBrowserClosed);
}

TEST(Connection, SessionsTrackLoadEventsAndDetaching) {
  FakeBrowser peer([](const Json& msg, FakeBrowser& p) {
    if (msg["method"] == "Target.attachToTarget") {
      EXPECT_EQ(msg["params"]["flatten"], true);
      p.answer(msg, {{"sessionId", "S-" + msg["params"]["targetId"].get<std::string>()}});
    } else {
      p.answer(msg, Json::object());
    }
  });
  auto sid = peer.conn->SessionFor(bg(), "T1");
  ASSERT_TRUE(sid.ok()) << sid.error().text();
  EXPECT_EQ(*sid, "S-T1");
  EXPECT_EQ(*peer.conn->SessionFor(bg(), "T1"), "S-T1");  // attached once

  auto state = peer.conn->Load("S-T1");
  EXPECT_TRUE(state.known);
  EXPECT_EQ(state.loads, 0u);
  // Frames of other sessions, and child frames, change nothing.
  peer.send({{"method", "Page.frameStartedLoading"}, {"sessionId", "S-T1"}, {"params", {{"frameId", "child"}}}});
  peer.send({{"method", "Page.loadEventFired"}, {"sessionId", "S-other"}, {"params", Json::object()}});
  peer.send({{"method", "Page.frameStartedLoading"}, {"sessionId", "S-T1"}, {"params", {{"frameId", "T1"}}}});
  korvel::testing::Eventually([&] { return peer.conn->Load("S-T1").loading; }, 20s);
  EXPECT_TRUE(peer.conn->Load("S-T1").loading);
  EXPECT_EQ(peer.conn->Load("S-T1").loads, 0u);

  std::thread fire([&] {
    std::this_thread::sleep_for(50ms);
    peer.send({{"method", "Page.loadEventFired"}, {"sessionId", "S-T1"}, {"params", {{"timestamp", 1.5}}}});
  });
  EXPECT_FALSE(peer.conn->WaitForLoadAfter(bg(), "S-T1", 0));
  fire.join();
  EXPECT_FALSE(peer.conn->Load("S-T1").loading);

  peer.send({{"method", "Target.detachedFromTarget"}, {"params", {{"sessionId", "S-T1"}, {"targetId", "T1"}}}});
  EXPECT_FALSE(peer.conn->WaitDetached(bg(), "T1"));
  auto gone = peer.conn->WaitForLoadAfter(bg(), "S-T1", 1);
  EXPECT_EQ(gone.text(), "la página se cerró antes de terminar de cargar");
}

}  // namespace
}  // namespace korvel::cdp
