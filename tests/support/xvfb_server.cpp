#include "support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include <fmt/format.h>

#include "base/context.h"

namespace korvel::testing {
namespace {

// Reads the display number Xvfb writes once it is ready ("93\n"); empty when
// it ended first.
std::string readDisplayNumber(int fd, std::chrono::milliseconds limit) {
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (text.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[32];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return {};  // Xvfb ended without a display
    text.append(buf, static_cast<size_t>(n));
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

base::Result<std::unique_ptr<XvfbServer>> XvfbServer::Start(int width, int height,
                                                           const std::vector<std::string>& options) {
  // Low numbers belong to real sessions and to tools that pick the first free
  // one; a random high start keeps parallel tests apart. Xvfb's own lock file
  // decides: a number in use makes it exit at once, and the next is tried.
  std::random_device seed;
  int number = 200 + static_cast<int>(seed() % 700);
  base::Error last("xvfb: no free display");
  for (int attempt = 0; attempt < 20; ++attempt, ++number) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return base::Error("xvfb: no pipe");
    base::ProcessOptions opts;
    opts.capture_output = false;
    opts.inherit_fds = {{3, fds[1]}};
    std::vector<std::string> args = {fmt::format(":{}", number), "-displayfd", "3", "-screen", "0",
                                     fmt::format("{}x{}x24", width, height), "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), options.begin(), options.end());
    auto started = base::Process::Start(base::Context::Background(), "Xvfb", args, opts);
    ::close(fds[1]);
    if (!started.ok()) {
      ::close(fds[0]);
      return base::Errorf("xvfb: %w", started.error());
    }
    std::string ready = readDisplayNumber(fds[0], std::chrono::seconds(20));
    ::close(fds[0]);
    if (ready.empty()) {
      started.value()->Kill();
      (void)started.value()->Wait();  // killed: only reaped
      continue;
    }
    std::unique_ptr<XvfbServer> server(new XvfbServer());
    server->proc_ = std::move(started.value());
    server->display_ = ":" + ready;
    return server;
  }
  return last;
}

XvfbServer::~XvfbServer() { Stop(); }

base::Result<std::string> XvfbServer::Run(const std::string& program, const std::vector<std::string>& args) const {
  base::ProcessOptions opts;
  opts.extra_env = {envEntry()};
  auto started = base::Process::Start(base::Context::Background(), program, args, opts);
  if (!started.ok()) return {std::string(), started.error()};
  base::Error err = started.value()->Wait();
  return {started.value()->Output(), err};
}

void XvfbServer::Stop() {
  if (!proc_) return;
  // A polite end lets Xvfb remove its lock file and socket.
  ::kill(proc_->pid(), SIGTERM);
  (void)proc_->Wait();  // ended by the signal: only reaped
  proc_.reset();
}

}  // namespace korvel::testing
