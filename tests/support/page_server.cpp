#include "support/page_server.h"

namespace korvel::testing {

PageServer::PageServer() {
  // The server's own routes are fixed before it serves; every request goes
  // through the table below.
  auto serve = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
  server_.Get(".*", serve);
  server_.Post(".*", serve);
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // A stop before the server runs is lost (it would then accept forever):
  // the server is running before anyone can stop it.
  while (port_ > 0 && !server_.is_running()) std::this_thread::yield();
}

PageServer::~PageServer() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string PageServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void PageServer::add(const char* method, const std::string& pattern, httplib::Server::Handler handler) {
  std::lock_guard<std::mutex> lock(mu_);
  routes_.push_back(Route{method, std::regex(pattern), std::move(handler)});
}

void PageServer::Get(const std::string& pattern, httplib::Server::Handler handler) {
  add("GET", pattern, std::move(handler));
}

void PageServer::Post(const std::string& pattern, httplib::Server::Handler handler) {
  add("POST", pattern, std::move(handler));
}

void PageServer::dispatch(const httplib::Request& req, httplib::Response& res) {
  httplib::Server::Handler handler;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // HEAD is answered as GET, as the server itself does.
    const std::string method = req.method == "HEAD" ? "GET" : req.method;
    for (const auto& route : routes_) {
      if (route.method == method && std::regex_match(req.path, route.pattern)) {
        handler = route.handler;
        break;
      }
    }
  }
  if (!handler) {
    res.status = 404;
    return;
  }
  handler(req, res);  // outside the lock: a handler may wait on its test
}

void PageServer::Html(const std::string& path, const std::string& html) {
  Get(path,
      [html](const httplib::Request&, httplib::Response& res) { res.set_content(html, "text/html; charset=utf-8"); });
}

}  // namespace korvel::testing
