#include "platform/bridge_server.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/text.h"

namespace korvel::platform {
namespace {

constexpr const char* kCookieName = "korvel_session";
constexpr const char* kDenied = "acceso denegado";
constexpr const char* kPlain = "text/plain; charset=utf-8";
constexpr size_t kMaxCallBody = 32u << 20;
// A comment line keeps idle event streams alive and notices pages that left.
constexpr auto kKeepAlive = std::chrono::seconds(15);

std::string randomHex(size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  randombytes_buf(buf.data(), buf.size());
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), buf.data(), buf.size());
  hex.pop_back();
  return hex;
}

bool sameSecret(const std::string& given, const std::string& secret) {
  return given.size() == secret.size() && sodium_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

void plainText(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text, kPlain);
}

// One connected page's queue of formatted events.
struct Subscriber {
  std::deque<std::string> pending;
};

class EventHub {
 public:
  std::shared_ptr<Subscriber> Subscribe() {
    auto sub = std::make_shared<Subscriber>();
    std::lock_guard<std::mutex> lock(mu_);
    subs_.push_back(sub);
    return sub;
  }
  void Unsubscribe(const std::shared_ptr<Subscriber>& sub) {
    std::lock_guard<std::mutex> lock(mu_);
    subs_.remove(sub);
  }
  void Publish(const std::string& message) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      for (auto& s : subs_) s->pending.push_back(message);
    }
    cv_.notify_all();
  }
  void StopAll() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
  }
  // Waits for events of `sub`; false once the hub is stopping.
  bool Next(const std::shared_ptr<Subscriber>& sub, std::vector<std::string>& out) {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait_for(lock, kKeepAlive, [&] { return stopping_ || !sub->pending.empty(); });
    if (stopping_) return false;
    out.assign(sub->pending.begin(), sub->pending.end());
    sub->pending.clear();
    return true;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::list<std::shared_ptr<Subscriber>> subs_;
  bool stopping_ = false;
};

struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

struct BridgeServer::Impl {
  BridgeConfig config;
  std::string index_page;  // index.html with the method list filled in
  httplib::Server server;
  std::thread thread;
  EventHub hub;
  std::string launch_code;  // 256 bits each, made at start
  std::string session;
  int port = 0;
  bool started = false;
  bool stopped = false;
  std::mutex stop_mu;

  std::string host() const { return "127.0.0.1:" + std::to_string(port); }
  std::string origin() const { return "http://" + host(); }

  bool hasSession(const httplib::Request& req) const {
    size_t n = req.get_header_value_count("Cookie");
    for (size_t i = 0; i < n; ++i) {
      if (sameSecret(CookieValue(req.get_header_value("Cookie", i), kCookieName), session)) return true;
    }
    return false;
  }

  httplib::Server::HandlerResponse guard(const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Host") != host()) {
      plainText(res, 403, kDenied);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.method == "GET" && req.path == "/" && req.has_param("launch")) {
      if (!sameSecret(req.get_param_value("launch"), launch_code)) {
        plainText(res, 403, kDenied);
        return httplib::Server::HandlerResponse::Handled;
      }
      res.set_header("Set-Cookie", std::string(kCookieName) + "=" + session + "; Path=/; HttpOnly; SameSite=Strict");
      res.set_header("Cache-Control", "no-store");
      res.set_redirect("/", 303);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!hasSession(req) || (req.method != "GET" && req.method != "HEAD" && req.get_header_value("Origin") != origin())) {
      plainText(res, 403, kDenied);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  const MethodHandler* findMethod(const std::string& name) const {
    for (const auto& m : config.methods) {
      if (m.name == name) return &m.handler;
    }
    return nullptr;
  }

  void call(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    const MethodHandler* handler = findMethod(name);
    if (!handler) return plainText(res, 404, "método desconocido: " + name);
    base::Json envelope = base::Json::object();
    auto args = req.body.empty() ? base::Result<base::Json>(base::Json::array()) : base::ParseJson(req.body);
    if (!args.ok() || !args->is_array()) {
      envelope["error"] = "argumentos inválidos para " + name + ": se esperaba una lista JSON";
    } else {
      base::Result<base::Json> out = base::Error("error interno");
      try {
        out = (*handler)(*args);
      } catch (const std::exception& e) {
        out = base::Error(std::string("error interno: ") + e.what());
      }
      if (out.ok()) envelope["result"] = std::move(out.value());
      else envelope["error"] = out.error().text();
    }
    res.status = 200;
    res.set_content(base::DumpJsonCompact(envelope), "application/json");
  }

  void events(httplib::Response& res) {
    auto sub = hub.Subscribe();
    res.set_header("Cache-Control", "no-cache");
    res.set_header("X-Accel-Buffering", "no");
    auto first = std::make_shared<bool>(true);
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, sub, first](size_t, httplib::DataSink& sink) {
          std::vector<std::string> batch;
          if (*first) {
            // Tells the page (and tests) that it is subscribed from here on.
            *first = false;
            batch.push_back(": connected\n\n");
          } else if (!hub.Next(sub, batch)) {
            sink.done();
            return true;
          }
          if (batch.empty()) batch.push_back(": keep-alive\n\n");
          for (const auto& m : batch) {
            if (!sink.write(m.data(), m.size())) return false;
          }
          return true;
        },
        [this, sub](bool) { hub.Unsubscribe(sub); });
  }

  void serveAsset(const httplib::Request& req, httplib::Response& res) {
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
    if (reply.file.empty()) return plainText(res, reply.status, reply.text);
    serveFile(res, reply.file);
  }

  // The file server behind local media: byte ranges (httplib answers 206 with
  // Content-Range when the request names one), type and modification time.
  static void serveFile(httplib::Response& res, const std::string& path) {
    auto file = std::make_shared<OpenFile>();
    file->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (file->fd < 0 || ::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      return plainText(res, 404, "404 not found");
    }
    res.set_header("Last-Modified", FormatHttpDate(st.st_mtime));
    res.set_header("Accept-Ranges", "bytes");
    res.set_content_provider(
        static_cast<size_t>(st.st_size), ContentTypeFor(path),
        [file](size_t offset, size_t length, httplib::DataSink& sink) {
          char buf[64 * 1024];
          size_t want = std::min(length, sizeof(buf));
          ssize_t n = ::pread(file->fd, buf, want, static_cast<off_t>(offset));
          if (n <= 0) return false;  // the file shrank or vanished under us
          return sink.write(buf, static_cast<size_t>(n));
        });
  }

  void routes() {
    server.new_task_queue = [n = config.workers] { return new httplib::ThreadPool(static_cast<size_t>(n)); };
    server.set_payload_max_length(kMaxCallBody);
    // An idle keep-alive connection holds its worker until this passes, and
    // stopping waits for every worker: keep closing the window quick.
    server.set_keep_alive_timeout(1);
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) { return guard(req, res); });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      plainText(res, 500, "error interno");
    });
    server.Get("/bridge/methods", [this](const httplib::Request&, httplib::Response& res) {
      base::Json names = base::Json::array();
      for (const auto& m : config.methods) names.push_back(m.name);
      res.set_content(base::DumpJsonCompact(names), "application/json");
    });
    server.Post("/bridge/call/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) { call(req, res); });
    server.Get("/bridge/events", [this](const httplib::Request&, httplib::Response& res) { events(res); });
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { serveAsset(req, res); });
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
    if (c == '<') list += "\\u003c";
    else list.push_back(c);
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
  if (sodium_init() < 0) return base::Error("no se pudo iniciar el generador aleatorio del puente");
  impl_->launch_code = randomHex(32);
  impl_->session = randomHex(32);
  impl_->routes();
  int port = impl_->server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return base::Error("no se pudo abrir el puerto local del puente");
  impl_->port = port;
  impl_->started = true;
  impl_->thread = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
  return launchAddress();
}

void BridgeServer::Stop() {
  if (!impl_) return;
  std::lock_guard<std::mutex> lock(impl_->stop_mu);
  if (!impl_->started || impl_->stopped) return;
  impl_->stopped = true;
  impl_->hub.StopAll();
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void BridgeServer::Emit(const std::string& name, const base::Json& payload) {
  std::string clean;
  for (char c : name) {
    if (c != '\r' && c != '\n') clean.push_back(c);
  }
  impl_->hub.Publish("event: " + clean + "\ndata: " + base::DumpJsonCompact(payload) + "\n\n");
}

int BridgeServer::port() const { return impl_->port; }
std::string BridgeServer::origin() const { return impl_->origin(); }
std::string BridgeServer::launchAddress() const { return impl_->origin() + "/?launch=" + impl_->launch_code; }

std::string ContentTypeFor(const std::string& path) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"}, {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"}, {".json", "application/json"},
      {".svg", "image/svg+xml"}, {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
      {".gif", "image/gif"}, {".webp", "image/webp"}, {".ico", "image/x-icon"},
      {".woff", "font/woff"}, {".woff2", "font/woff2"}, {".ttf", "font/ttf"},
      {".mp4", "video/mp4"}, {".webm", "video/webm"}, {".mov", "video/quicktime"}, {".mkv", "video/x-matroska"},
      {".wav", "audio/wav"}, {".mp3", "audio/mpeg"}, {".m4a", "audio/mp4"}, {".ogg", "audio/ogg"},
      {".srt", "text/plain; charset=utf-8"}, {".vtt", "text/vtt; charset=utf-8"}, {".txt", "text/plain; charset=utf-8"},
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
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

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
