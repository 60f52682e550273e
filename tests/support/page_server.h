// A loopback HTTP server for test pages, on a port the system chooses. Routes
// may be added while it serves: they live in a table of its own, read under a
// lock by the one handler the server has.
#pragma once

#include <httplib.h>

#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace korvel::testing {

class PageServer {
 public:
  PageServer();
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  std::string url(const std::string& path) const;
  int port() const { return port_; }
  // Answers requests whose whole path matches `pattern` (a regular
  // expression); the route added first wins.
  void Get(const std::string& pattern, httplib::Server::Handler handler);
  void Post(const std::string& pattern, httplib::Server::Handler handler);
  // Serves `html` at `path`.
  void Html(const std::string& path, const std::string& html);

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    httplib::Server::Handler handler;
  };
  void add(const char* method, const std::string& pattern, httplib::Server::Handler handler);
  void dispatch(const httplib::Request& req, httplib::Response& res);

  std::mutex mu_;
  std::vector<Route> routes_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace korvel::testing
