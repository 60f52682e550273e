// platform/bridge_server.h: the loopback HTTP server between the page and the
// studio. It serves the embedded page, runs bound method calls, streams events
// (Server-Sent Events) and hands other paths to the application's local media
// handler. Only the holder of a launch address gets the session cookie: each
// launch code works once and only for a minute, so an address seen later (in
// a log, a history, a process list) opens nothing. Every request must carry
// the cookie with the exact loopback Host (and Origin on POST), byte for byte:
// other local users and web pages in the user's browser (DNS rebinding,
// cross-site requests) cannot reach the user's files or methods. A front door
// of its own (platform/http_front.h) reads each request head against a
// deadline and checks it before any worker is involved.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "platform/shell.h"

namespace korvel::platform {

struct BridgeConfig {
  const std::map<std::string, std::string_view>* assets = nullptr;
  LocalHandler local_handler;
  MethodTable methods;
  // Calls and file transfers each hold a worker while they last; long jobs
  // must never starve status calls, so more are added while all are busy, up
  // to max_workers. Event streams and connections still sending their
  // request hold none.
  int workers = 48;
  int max_workers = 256;
  // The whole request, head and body, must arrive within this time; no
  // worker waits for it (a cookie does not buy a slow body a worker).
  std::chrono::milliseconds request_deadline{5000};
  // Connections still sending their request (or being refused); past this
  // the oldest is closed.
  size_t max_waiting = 256;
  // A launch code opens one session, within this time of being made.
  std::chrono::milliseconds launch_code_lifetime{60000};
};

class BridgeServer {
 public:
  explicit BridgeServer(BridgeConfig config);
  ~BridgeServer();  // stops the server
  BridgeServer(const BridgeServer&) = delete;
  BridgeServer& operator=(const BridgeServer&) = delete;

  // Binds 127.0.0.1 on a port the system picks and starts serving. Answers
  // the first launch address "http://127.0.0.1:PORT/?launch=CODE".
  base::Result<std::string> Start();
  // Another launch address with a code of its own (single-use, short-lived),
  // for a second page the studio opens itself. REQUIRES: started.
  std::string NewLaunchAddress();
  // Ends the event streams and stops serving; waits for running requests.
  void Stop();

  // Sends the event to every connected page; `payload` null sends "null".
  void Emit(const std::string& name, const base::Json& payload);

  int port() const;
  // Pages connected to the event stream now.
  size_t eventStreamCount() const;
  // Connections that have not yet sent a whole request head.
  size_t waitingConnectionCount() const;
  // The address Start answered (its code is spent once used).
  std::string launchAddress() const;
  // "http://127.0.0.1:PORT"
  std::string origin() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The page's placeholder for the list of bound methods, filled when the page is
// served so that its first call needs no round trip for the list.
inline constexpr std::string_view kMethodListSlot =
    R"(<script id="bridge-methods" type="application/json">[]</script>)";
// `html` with kMethodListSlot holding the names of `methods` as a JSON array
// ("<" written as \u003c, so no name can end the script); unchanged without the slot.
std::string PageWithMethods(std::string_view html, const MethodTable& methods);

// Content type by file extension, for page files and local media.
std::string ContentTypeFor(const std::string& path);
// An HTTP date ("Tue, 15 Nov 1994 08:12:31 GMT") of a time in seconds since 1970.
std::string FormatHttpDate(long long unix_seconds);
// The value of cookie `name` in a Cookie header ("" when absent).
std::string CookieValue(std::string_view header, std::string_view name);

}  // namespace korvel::platform
