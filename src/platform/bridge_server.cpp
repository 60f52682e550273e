#include "platform/bridge_server.h"

#include <sodium.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <vector>

#include "base/files.h"
#include "base/memory.h"
#include "base/text.h"
#include "platform/contained_file.h"
#include "platform/http_front.h"
#include "platform/request_head.h"
#include "platform/texts.h"

namespace korvel::platform {
namespace {

constexpr const char* kCookieName = "korvel_session";
constexpr const char* kDenied = "acceso denegado";
constexpr const char* kPlain = "text/plain; charset=utf-8";
constexpr size_t kMaxCallBody = 32u << 20;
constexpr int kRequestsPerConnection = 100;
// After an answer of this size or more, its memory goes back to the system (base/memory.h).
constexpr size_t kLargeReplyBytes = 1u << 20;

// sodium_bin2hex also writes a closing NUL, so the buffer has one extra character that is popped
// afterwards. 32 bytes become 64 hex digits. sodium_init must have succeeded before this runs.
std::string randomHex(size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  randombytes_buf(buf.data(), buf.size());
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), buf.data(), buf.size());
  hex.pop_back();
  return hex;
}

// sodium_memcmp takes the same time wherever the bytes differ, but needs equal lengths, hence the
// size test first. Two empty strings compare equal, so the secrets must be filled before requests
// are served.
bool sameSecret(const std::string& given, const std::string& secret) {
  return given.size() == secret.size() && sodium_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

void plainText(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text, kPlain);
}

// A request head as the front door holds it, for the gate's parser.
class HeadStream : public httplib::Stream {
 public:
  explicit HeadStream(std::string_view head) : head_(head) {}
  bool is_readable() const override { return pos_ < head_.size(); }
  bool is_writable() const override { return true; }
  // Hands out the head piece by piece and returns 0 at its end, which the parser takes as end of
  // input, so the gate cannot block waiting for a client.
  ssize_t read(char* ptr, size_t size) override {
    size_t n = std::min(size, head_.size() - pos_);
    std::memcpy(ptr, head_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { loopback(ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { loopback(ip, port); }
  // There is no descriptor behind this stream: its input is the given view and its output stays in
  // memory.
  socket_t socket() const override { return INVALID_SOCKET; }
  std::string& written() { return out_; }

 private:
  static void loopback(std::string& ip, int& port) {
    ip = "127.0.0.1";
    port = 0;
  }

  std::string_view head_;
  size_t pos_ = 0;
  std::string out_;
};

// cpp-httplib's request handling, driven by the front door's connections
// instead of its own accept loop (whose waits are per read, not per head).
class Router : public httplib::Server {
 public:
  // Reads one request from the stream and answers it; true when the
  // connection may carry another.
  bool Handle(httplib::Stream& stream, bool last) {
    bool closed = false;
    // httplib sets closed when the exchange must end the connection, so a request answered
    // successfully can still return false here.
    bool ok = process_request(stream, last, closed, {});
    return ok && !closed;
  }
  // httplib ends file transfers (content providers) once its listening
  // socket is gone; this server listens through the front door instead, so
  // it is marked serving here and unmarked to end transfers on stop.
  void SetServing(bool on) { svr_sock_ = on ? kServing : INVALID_SOCKET; }

 private:
  // Just has to differ from INVALID_SOCKET, the value httplib tests for; it is not used here as a
  // real descriptor.
  static constexpr socket_t kServing = INT_MAX;
};

}  // namespace

struct BridgeServer::Impl {
  BridgeConfig config;
  Router gate;  // reads heads on the front thread: refusals and the launch redirect
  Router router;  // serves admitted requests on the workers
  std::unique_ptr<HttpFront> front;
  std::string index_page;  // index.html with the method list filled in
  // Launch codes not yet used, each 256 bits, and when each stops working.
  struct LaunchCode {
    std::string code;
    std::chrono::steady_clock::time_point expires;
  };
  std::mutex codes_mu;
  std::vector<LaunchCode> codes;
  std::string first_launch;  // the address Start answered
  std::string session;  // 256 bits, made at start
  // Set once Start knows it; the front thread serves as soon as it is bound,
  // so a request may come before that and waits for it (a wrong Host would
  // be refused).
  std::atomic<int> port{0};
  bool started = false;
  bool stopped = false;
  std::mutex stop_mu;
  HeadVerdict::Kind admitted = HeadVerdict::Kind::kAnswer;  // the gate's last decision (front thread)

  // For requests, which can only come once the front is bound.
  int boundPort() const {
    port.wait(0);
    return port.load();
  }
  static std::string hostOf(int p) { return "127.0.0.1:" + std::to_string(p); }
  std::string origin() const { return "http://" + hostOf(port.load()); }

  std::string newLaunchAddress() {
    std::string code = randomHex(32);
    std::lock_guard<std::mutex> lock(codes_mu);
    codes.push_back({code, std::chrono::steady_clock::now() + config.launch_code_lifetime});
    return origin() + "/?launch=" + code;
  }

  // True when `given` is a live launch code; it is spent either way, and
  // stale ones go with it.
  bool spendLaunchCode(const std::string& given) {
    auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(codes_mu);
    bool found = false;
    std::erase_if(codes, [&](const LaunchCode& c) {
      bool match = sameSecret(given, c.code);
      found = found || (match && now < c.expires);
      return match || now >= c.expires;
    });
    return found;
  }

  // A request may carry several Cookie headers, so each is searched until one holds the session.
  bool hasSession(const httplib::Request& req) const {
    size_t n = req.get_header_value_count("Cookie");
    for (size_t i = 0; i < n; ++i) {
      if (sameSecret(CookieValue(req.get_header_value("Cookie", i), kCookieName), session)) return true;
    }
    return false;
  }

  httplib::Server::HandlerResponse guard(const httplib::Request& req, httplib::Response& res) {
    const std::string host = hostOf(boundPort());
    if (req.get_header_value("Host") != host) {
      plainText(res, 403, kDenied);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.method == "GET" && req.path == "/" && req.has_param("launch")) {
      // A page that already has its session (an old address in its history)
      // just goes home; anyone else needs a code that was never used.
      bool fresh = spendLaunchCode(req.get_param_value("launch"));
      if (!fresh && !hasSession(req)) {
        plainText(res, 403, kDenied);
        return httplib::Server::HandlerResponse::Handled;
      }
      if (fresh) {
        res.set_header("Set-Cookie", std::string(kCookieName) + "=" + session + "; Path=/; HttpOnly; SameSite=Strict");
      }
      res.set_header("Cache-Control", "no-store");
      res.set_redirect("/", 303);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!hasSession(req) ||
        (req.method != "GET" && req.method != "HEAD" && req.get_header_value("Origin") != "http://" + host)) {
      plainText(res, 403, kDenied);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  // On the front thread, for every complete head: the same parser and guard
  // as the workers, without reading any body. Whatever the gate answers
  // (refusal, redirect, malformed request) goes out as it wrote it.
  HeadVerdict classify(std::string_view head) {
    bool posting = !head.starts_with("GET ") && !head.starts_with("HEAD ");
    if (!HeadIsExact(head, hostOf(boundPort()), posting ? origin() : std::string())) {
      HeadVerdict refused;
      refused.answer = "HTTP/1.1 403 Forbidden\r\nContent-Type: " + std::string(kPlain) +
                       "\r\nContent-Length: " + std::to_string(std::strlen(kDenied)) + "\r\nConnection: close\r\n\r\n" +
                       kDenied;
      return refused;
    }
    HeadStream stream(head);
    admitted = HeadVerdict::Kind::kAnswer;
    gate.Handle(stream, /*last=*/true);
    HeadVerdict verdict;
    verdict.kind = admitted;
    if (admitted == HeadVerdict::Kind::kAnswer) verdict.answer = std::move(stream.written());
    return verdict;
  }

  // The first entry wins when a name is repeated. The pointer leads into config.methods, so the
  // table must not change while calls run.
  const MethodHandler* findMethod(const std::string& name) const {
    for (const auto& m : config.methods) {
      if (m.name == name) return &m.handler;
    }
    return nullptr;
  }

  // The envelope of one call: {"result": ...} or {"error": "..."}.
  static base::Json envelopeOf(const std::string& name, const MethodHandler& handler, const std::string& body) {
    base::Json envelope = base::Json::object();
    auto args = body.empty() ? base::Result<base::Json>(base::Json::array()) : base::ParseJson(body);
    if (!args.ok() || !args->is_array()) {
      envelope["error"] = kErrBadArgumentsPrefix + name + kErrBadArgumentsSuffix;
      return envelope;
    }
    base::Result<base::Json> out = base::Error(kErrInternal);
    try {
      out = handler(*args);
    } catch (const std::exception& e) {
      out = base::Error(std::string("error interno: ") + e.what());
    }
    if (out.ok())
      envelope["result"] = std::move(out.value());
    else
      envelope["error"] = out.error().text();
    return envelope;
  }

  void call(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    const MethodHandler* handler = findMethod(name);
    if (!handler) return plainText(res, 404, kErrUnknownMethod + name);
    std::string reply = base::DumpJsonCompact(envelopeOf(name, *handler, req.body));
    res.status = 200;
    if (reply.size() < kLargeReplyBytes) return res.set_content(reply, "application/json");
    // A large answer (an account with thousands of voices) leaves its parsed
    // form, and once sent its text, freed in blocks the allocator would keep:
    // both go back to the system, or the studio would stay that much bigger.
    base::ReturnFreedMemory();
    auto text = std::make_shared<std::string>(std::move(reply));
    res.set_content_provider(
        text->size(), "application/json",
        [text](size_t offset, size_t length, httplib::DataSink& sink) {
          return sink.write(text->data() + offset, std::min<size_t>(length, 1u << 20));
        },
        [text](bool) {
          std::string().swap(*text);
          base::ReturnFreedMemory();
        });
  }

  // Tries the prepared index page, then the embedded assets, then the local handler, so an
  // embedded file hides a local one at the same path.
  void serveAsset(const httplib::Request& req, httplib::Response& res) {
    // Asset names carry no leading slash: "/app/main.js" is looked up as "app/main.js".
    std::string rel = req.path == "/" ? "index.html" : req.path.substr(1);
    if (rel == "index.html" && !index_page.empty()) {
      res.status = 200;
      res.set_header("Cache-Control", "no-cache");
      res.set_content(index_page, ContentTypeFor(rel));
      return;
    }
    if (config.assets) {
      auto it = config.assets->find(rel);
      if (it != config.assets->end()) {
        res.status = 200;
        // no-cache lets the browser store the file but makes it ask the server again before using
        // it.
        res.set_header("Cache-Control", "no-cache");
        res.set_content(it->second.data(), it->second.size(), ContentTypeFor(rel));
        return;
      }
    }
    LocalReply reply;
    if (config.local_handler) {
      LocalRequest lr;
      lr.path = req.path;
      for (const auto& [k, v] : req.params) lr.params.emplace(k, v);
      reply = config.local_handler(lr);
    }
    // A reply without a file is a plain answer, also the case when no local handler is set and
    // reply keeps its defaults.
    if (reply.file.empty()) return plainText(res, reply.status, reply.text);
    serveFile(res, reply);
  }

  // The file server behind local media: byte ranges (httplib answers 206 with
  // Content-Range when the request names one), type and modification time.
  // The file is opened once and served from that descriptor.
  static void serveFile(httplib::Response& res, const LocalReply& reply) {
    auto file = std::make_shared<ContainedFile>(ContainedFile::Open(reply.file, reply.within));
    if (file->status() == ContainedFile::Status::kRefused) return plainText(res, 403, kDenied);
    if (file->status() != ContainedFile::Status::kOpen) return plainText(res, 404, "404 not found");
    res.set_header("Last-Modified", FormatHttpDate(file->info().st_mtime));
    res.set_header("Accept-Ranges", "bytes");
    res.set_content_provider(static_cast<size_t>(file->info().st_size), ContentTypeFor(file->path()),
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                               char buf[64 * 1024];
                               size_t want = std::min(length, sizeof(buf));
                               ssize_t n = ::pread(file->fd(), buf, want, static_cast<off_t>(offset));
                               if (n <= 0) return false;  // the file shrank under us
                               return sink.write(buf, static_cast<size_t>(n));
                             });
  }

  void routes() {
    gate.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (guard(req, res) == httplib::Server::HandlerResponse::Unhandled) {
        bool stream = req.method == "GET" && req.path == "/bridge/events";
        admitted = stream ? HeadVerdict::Kind::kStream : HeadVerdict::Kind::kServe;
      }
      return httplib::Server::HandlerResponse::Handled;  // never reads a body
    });

    router.set_payload_max_length(kMaxCallBody);
    router.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(config.request_deadline).count());
    router.set_keep_alive_max_count(static_cast<size_t>(kRequestsPerConnection));
    // Every request passed the gate; the guard stays as the router's own rule.
    router.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return guard(req, res); });
    router.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      plainText(res, 500, "error interno");
    });
    router.Get("/bridge/methods", [this](const httplib::Request&, httplib::Response& res) {
      base::Json names = base::Json::array();
      for (const auto& m : config.methods) names.push_back(m.name);
      res.set_content(base::DumpJsonCompact(names), "application/json");
    });
    router.Post("/bridge/call/([^/]+)",
                [this](const httplib::Request& req, httplib::Response& res) { call(req, res); });
    router.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { serveAsset(req, res); });
  }
};

BridgeServer::BridgeServer(BridgeConfig config) : impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(config);
  if (impl_->config.assets) {
    auto page = impl_->config.assets->find("index.html");
    if (page != impl_->config.assets->end()) impl_->index_page = PageWithMethods(page->second, impl_->config.methods);
  }
}

std::string PageWithMethods(std::string_view html, const MethodTable& methods) {
  std::string page(html);
  size_t at = page.find(kMethodListSlot);
  if (at == std::string::npos) return page;
  base::Json names = base::Json::array();
  for (const auto& m : methods) names.push_back(m.name);
  std::string list;
  for (char c : base::DumpJsonCompact(names)) {
    if (c == '<')
      list += "\\u003c";
    else
      list.push_back(c);
  }
  std::string filled(kMethodListSlot);
  filled.replace(filled.find("[]"), 2, list);
  page.replace(at, kMethodListSlot.size(), filled);
  return page;
}

BridgeServer::~BridgeServer() { Stop(); }

base::Result<std::string> BridgeServer::Start() {
  if (impl_->started) return launchAddress();
  // Without a sound random source the session could be guessed: refuse to start.
  if (sodium_init() < 0) return base::Error(kErrBridgeRandom);
  impl_->session = randomHex(32);
  impl_->routes();
  FrontLimits limits;
  limits.workers = impl_->config.workers;
  limits.max_workers = impl_->config.max_workers;
  limits.request_deadline = impl_->config.request_deadline;
  limits.max_waiting = impl_->config.max_waiting;
  limits.max_body_bytes = kMaxCallBody;
  limits.max_requests_per_connection = kRequestsPerConnection;
  Impl* impl = impl_.get();
  impl_->front = std::make_unique<HttpFront>(
      limits, [impl](std::string_view head) { return impl->classify(head); },
      [impl](httplib::Stream& stream, bool last) { return impl->router.Handle(stream, last); });
  auto port = impl_->front->Start();
  if (!port.ok()) return port.error();
  impl_->router.SetServing(true);
  impl_->port.store(port.value());
  impl_->port.notify_all();
  impl_->started = true;
  impl_->first_launch = impl_->newLaunchAddress();
  return impl_->first_launch;
}

// Can be called repeatedly and from several threads: the lock makes a second caller wait, then
// return. started stays true, so a stopped server is not started again and Start just repeats the
// old address.
void BridgeServer::Stop() {
  if (!impl_) return;
  std::lock_guard<std::mutex> lock(impl_->stop_mu);
  if (!impl_->started || impl_->stopped) return;
  impl_->stopped = true;
  impl_->router.SetServing(false);  // file transfers end at their next piece
  impl_->front->Stop();
}

// Builds one server-sent event, ended by the blank line. A line break in the name would start
// another field, so it is removed; compact JSON escapes its own and fits one data line. Events
// emitted before Start are dropped.
void BridgeServer::Emit(const std::string& name, const base::Json& payload) {
  if (!impl_->front) return;
  std::string clean;
  for (char c : name) {
    if (c != '\r' && c != '\n') clean.push_back(c);
  }
  impl_->front->Publish("event: " + clean + "\ndata: " + base::DumpJsonCompact(payload) + "\n\n");
}

int BridgeServer::port() const { return impl_->port.load(); }
std::string BridgeServer::origin() const { return impl_->origin(); }
std::string BridgeServer::launchAddress() const { return impl_->first_launch; }
std::string BridgeServer::NewLaunchAddress() { return impl_->newLaunchAddress(); }
size_t BridgeServer::eventStreamCount() const { return impl_->front ? impl_->front->streamCount() : 0; }
size_t BridgeServer::waitingConnectionCount() const { return impl_->front ? impl_->front->waitingCount() : 0; }

std::string ContentTypeFor(const std::string& path) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".mp4", "video/mp4"},
      {".webm", "video/webm"},
      {".mov", "video/quicktime"},
      {".mkv", "video/x-matroska"},
      {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},
      {".m4a", "audio/mp4"},
      {".ogg", "audio/ogg"},
      {".srt", "text/plain; charset=utf-8"},
      {".vtt", "text/vtt; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".pdf", "application/pdf"},
  };
  auto it = types.find(base::ToLowerAscii(base::Extension(path)));
  return it == types.end() ? "application/octet-stream" : it->second;
}

std::string FormatHttpDate(long long unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// Splits at ";" and returns the first exact name match. In "a=1; b=x=y", asking for "b" gives
// "x=y", since the cut is at the first "=". An absent cookie and an empty one both give "".
std::string CookieValue(std::string_view header, std::string_view name) {
  size_t pos = 0;
  while (pos <= header.size()) {
    size_t end = header.find(';', pos);
    if (end == std::string_view::npos) end = header.size();
    std::string part = base::TrimSpace(header.substr(pos, end - pos));
    size_t eq = part.find('=');
    if (eq != std::string::npos && std::string_view(part).substr(0, eq) == name) return part.substr(eq + 1);
    pos = end + 1;
  }
  return "";
}

}  // namespace korvel::platform
