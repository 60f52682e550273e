// Runs the studio program as the user would, in a fresh home, and waits for
// the one line it prints when the bridge is ready. Like a launcher, it also
// hands the studio a pipe (KORVEL_LAUNCH_FD) for a launch address of its own.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/files.h"
#include "base/process.h"
#include "support/test_support.h"

namespace korvel::platform {

class StudioProcess {
 public:
  // `display` "" starts it with no display at all; `extra` are its options,
  // `env` more of its environment ("DBUS_SESSION_BUS_ADDRESS=…").
  StudioProcess(const std::string& home, const std::string& display, const std::vector<std::string>& extra = {},
                const std::vector<std::string>& env = {}) {
    base::ProcessOptions opts;
    opts.extra_env = {"HOME=" + home, "XDG_CONFIG_HOME=" + base::JoinPath(home, ".config")};
    opts.extra_env.insert(opts.extra_env.end(), env.begin(), env.end());
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      launcher_read_ = fds[0];
      opts.inherit_fds = {{3, fds[1]}};
      opts.extra_env.push_back("KORVEL_LAUNCH_FD=3");
    }
    std::vector<std::string> args;
    if (display.empty()) {
      args = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", binary()};
    } else {
      opts.extra_env.push_back("DISPLAY=" + display);
      // Under the sanitizers GTK's and fontconfig's process-long caches read as
      // leaks at exit; the headless run still checks the studio's own.
      opts.extra_env.push_back("ASAN_OPTIONS=detect_leaks=0");
      args = {"-u", "WAYLAND_DISPLAY", binary()};
    }
    args.insert(args.end(), extra.begin(), extra.end());
    auto started = base::Process::Start(base::Context::Background(), "env", args, opts);
    if (!opts.inherit_fds.empty()) ::close(opts.inherit_fds[0].second);
    if (started.ok()) proc = std::move(started.value());
  }
  ~StudioProcess() {
    if (proc && !proc->Exited()) proc->Kill();
    if (launcher_read_ >= 0) ::close(launcher_read_);
  }
  StudioProcess(const StudioProcess&) = delete;
  StudioProcess& operator=(const StudioProcess&) = delete;

  // The launch address the studio wrote to its launcher's pipe, or "" when
  // the pipe closed without one (or after `limit`).
  std::string LauncherAddress(std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + limit;
    while (launcher_read_ >= 0 && got.find('\n') == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{launcher_read_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[256];
      ssize_t n = ::read(launcher_read_, buf, sizeof(buf));
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got.substr(0, got.find('\n') == std::string::npos ? 0 : got.find('\n'));
  }

  static std::string binary() { return base::JoinPath(testing::BuildDir(), "korvel-studio"); }

  // The launch address from "KORVEL Studio: <address>", or "" after `limit`.
  std::string WaitLaunchAddress(std::chrono::seconds limit = std::chrono::seconds(30)) {
    const std::string prefix = "KORVEL Studio: ";
    std::string address;
    auto said = [&] {
      std::string out = proc->Output();
      size_t at = out.find(prefix);
      size_t nl = at == std::string::npos ? std::string::npos : out.find('\n', at);
      if (nl != std::string::npos) address = out.substr(at + prefix.size(), nl - at - prefix.size());
      return !address.empty() || proc->Exited();
    };
    if (proc) testing::Eventually(said, limit);
    return address;
  }

  // Sends SIGTERM and waits for the exit; the error of the exit.
  base::Error Terminate() {
    ::kill(proc->pid(), SIGTERM);
    return proc->Wait();
  }

  std::unique_ptr<base::Process> proc;

 private:
  int launcher_read_ = -1;
};

// Chromium's arguments for a headless run in tests (no network, root-safe).
inline std::vector<std::string> HeadlessChromiumArgs(const std::string& profile) {
  std::vector<std::string> args = {
      "--headless",     "--disable-gpu",  "--disable-background-networking", "--disable-component-update",
      "--disable-sync", "--no-first-run", "--user-data-dir=" + profile};
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  return args;
}

}  // namespace korvel::platform
