// A loopback HTTP server for test pages, on a port the system chooses.
#pragma once

#include <httplib.h>

#include <string>
#include <thread>

namespace korvel::testing {

class PageServer {
 public:
  PageServer();
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  httplib::Server& server() { return server_; }
  std::string url(const std::string& path) const;
  int port() const { return port_; }
  // Serves `html` at `path`.
  void Html(const std::string& path, const std::string& html);

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace korvel::testing
