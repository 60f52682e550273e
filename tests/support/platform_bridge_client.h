// A test client of the studio's bridge: takes the launch address, collects the
// session cookie the way a page does and then calls methods, fetches paths and
// listens to the event stream, all with the exact loopback Host and Origin.
// Header-only, so only tests that link cpp-httplib pay for it.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "base/json.h"

namespace korvel::testing {

class BridgeClient {
 public:
  explicit BridgeClient(const std::string& launch_address) {
    // "http://127.0.0.1:PORT/?launch=CODE"
    const std::string prefix = "http://127.0.0.1:";
    size_t slash = launch_address.find('/', prefix.size());
    port = std::stoi(launch_address.substr(prefix.size(), slash - prefix.size()));
    launch_path = launch_address.substr(slash);
    origin = "http://127.0.0.1:" + std::to_string(port);
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(10, 0);
    return c;
  }

  // Follows the launch address once; true when it answered the cookie.
  bool Launch() {
    auto res = client().Get(launch_path.c_str());
    if (!res || res->status != 303) return false;
    std::string set = res->get_header_value("Set-Cookie");
    cookie = set.substr(0, set.find(';'));
    return !cookie.empty();
  }

  httplib::Headers headers() const {
    httplib::Headers h;
    if (!cookie.empty()) h.emplace("Cookie", cookie);
    return h;
  }

  httplib::Result Get(const std::string& path) const { return client().Get(path.c_str(), headers()); }
  httplib::Result Post(const std::string& path, const std::string& body) const {
    auto h = headers();
    h.emplace("Origin", origin);
    return client().Post(path.c_str(), h, body, "application/json");
  }

  // The envelope of a call ({"result": ...} or {"error": ...}); null when the
  // call failed at the HTTP level.
  base::Json Call(const std::string& method, const base::Json& args = base::Json::array()) const {
    auto res = Post("/bridge/call/" + method, base::DumpJsonCompact(args));
    if (!res || res->status != 200) return nullptr;
    auto parsed = base::ParseJson(res->body);
    return parsed.ok() ? parsed.value() : base::Json(nullptr);
  }

  int port = 0;
  std::string launch_path;
  std::string origin;
  std::string cookie;
};

// One page listening to /bridge/events on its own thread.
class EventListener {
 public:
  explicit EventListener(const BridgeClient& bridge) : bridge_(bridge), client_("127.0.0.1", bridge.port) {
    client_.set_read_timeout(60, 0);
    thread_ = std::thread([this] {
      client_.Get("/bridge/events", bridge_.headers(), [this](const char* data, size_t len) {
        std::lock_guard<std::mutex> lock(mu_);
        text_.append(data, len);
        cv_.notify_all();
        return !stop_.load();
      });
      std::lock_guard<std::mutex> lock(mu_);
      ended_ = true;
      cv_.notify_all();
    });
  }
  ~EventListener() {
    stop_ = true;
    client_.stop();
    if (thread_.joinable()) thread_.join();
  }

  // Waits (generously) until the stream holds `needle`.
  bool WaitFor(const std::string& needle, std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return text_.find(needle) != std::string::npos; });
  }
  bool WaitEnded(std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return ended_; });
  }
  std::string text() {
    std::lock_guard<std::mutex> lock(mu_);
    return text_;
  }

 private:
  const BridgeClient& bridge_;
  httplib::Client client_;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::string text_;
  bool ended_ = false;
  std::atomic<bool> stop_{false};
};

}  // namespace korvel::testing
