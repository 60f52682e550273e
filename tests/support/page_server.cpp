/*
 * Runs an HTTP server on its own thread for as long as the object lives. The port is bound before
 * the thread starts, so url() works immediately, and the destructor stops the listener before
 * joining.
 */
#include "support/page_server.h"

namespace korvel::testing {

PageServer::PageServer() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

PageServer::~PageServer() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string PageServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void PageServer::Html(const std::string& path, const std::string& html) {
  server_.Get(path, [html](const httplib::Request&, httplib::Response& res) {
    res.set_content(html, "text/html; charset=utf-8");
  });
}

}  // namespace korvel::testing
