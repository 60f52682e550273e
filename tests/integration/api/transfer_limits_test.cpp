// The limits of one request against a real loopback peer: a request's own
// total limit in place of the client's (a log-in), and an upload's limit by
// progress, which a long but moving transfer never reaches while a stalled
// one ends.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "api/http_client.h"
#include "support/page_server.h"

namespace korvel::api {
namespace {

using namespace std::chrono_literals;

const base::Context kCtx = base::Context::Background();

// A peer whose "/stall" answers nothing until the test ends, and whose
// "/trickle" sends its answer a piece every 200 ms for 1.6 s.
class SlowPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    peer.Post("/stall", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mu);
      cv.wait(lock, [this] { return over; });
      res.set_content("late", "text/plain");
    });
    peer.Post("/trickle", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 8) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(200ms);
        return sink.write("x", 1);
      });
    });
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(mu);
      over = true;
    }
    cv.notify_all();
  }
  HttpRequest post(const std::string& path) const {
    HttpRequest req;
    req.method = "POST";
    req.url = peer.url(path);
    req.body = std::string(1000, 'v');  // a small form: the peer takes no long ones
    return req;
  }

  testing::PageServer peer;
  std::mutex mu;
  std::condition_variable cv;
  bool over = false;
};

TEST_F(SlowPeer, ARequestsOwnLimitReplacesTheClients) {
  HttpClient http(60s);
  HttpRequest req = post("/stall");
  req.time_limit = 1s;
  auto answer = http.Do(kCtx, req);
  ASSERT_FALSE(answer.ok()) << answer->status;
  EXPECT_EQ(answer.error().text(),
            "el servidor no respondió dentro del límite de 1 s: vuelve a intentarlo en unos minutos");
  EXPECT_EQ(answer.error().detail().rfind("POST " + req.url + ": ", 0), 0u) << answer.error().detail();
}

TEST_F(SlowPeer, AnUploadEndsWhenNothingMovesAndNotWhileItMoves) {
  HttpClient http(1s);  // shorter than the trickle: only progress counts
  HttpRequest moving = post("/trickle");
  moving.stall_limit = 2s;
  auto whole = http.Do(kCtx, moving);
  ASSERT_TRUE(whole.ok()) << whole.error().text();
  EXPECT_EQ(whole->body, std::string(8, 'x'));

  // Nothing sent at all: libcurl judges progress over its last few seconds,
  // so bytes sent just before would count as movement for a while.
  HttpRequest stalled = post("/stall");
  stalled.body.clear();
  stalled.stall_limit = 1s;
  auto ended = http.Do(kCtx, stalled);
  ASSERT_FALSE(ended.ok());
  EXPECT_EQ(ended.error().text(),
            "la transferencia con el servidor no avanzó en 1 s: comprueba tu conexión y vuelve a intentarlo");
  EXPECT_EQ(ended.error().detail().rfind("POST " + stalled.url + ": ", 0), 0u) << ended.error().detail();
}

}  // namespace
}  // namespace korvel::api
