/*
 * Runs the life of a shell's bridge: Begin creates the context and starts the bridge, Emit
 * forwards events while it runs, and End takes it down. The running_ flag is set only once the
 * bridge has started, and it gates both Emit and End. The launch address reaches the opener
 * through launch_, while a launching program gets a separate one through an inherited descriptor.
 */
#include "platform/shell_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvel::platform {

// Covers a session dropped without End, though on_shutdown is not called here. After End, both
// calls run a second time.
ShellSession::~ShellSession() {
  if (bridge_) bridge_->Stop();
  if (cancel_) cancel_();
}

std::string LaunchLine(const std::string& address) { return "KORVEL Studio: " + address; }

int LaunchDescriptor(const char* value) {
  if (!value || !*value) return -1;
  int fd = 0;
  for (const char* c = value; *c; ++c) {
    // The bound is checked before multiplying, so fd never exceeds 100000 * 10 + 9 and cannot
    // overflow.
    if (*c < '0' || *c > '9' || fd > 100000) return -1;
    fd = fd * 10 + (*c - '0');
  }
  // 0, 1 and 2 are the standard streams: the address must not land in a log.
  return fd >= 3 ? fd : -1;
}

namespace {

// Hands a launch address of its own to the program that started the studio.
void answerLauncher(BridgeServer& bridge) {
  int fd = LaunchDescriptor(std::getenv("KORVEL_LAUNCH_FD"));
  // F_GETFD fails on a number that is not an open descriptor, so a stale variable is ignored.
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) return;
  std::string line = bridge.NewLaunchAddress() + "\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

base::Error ShellSession::Begin(const AppOptions& options, Shell& shell, Opener opener) {
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  ctx_ = ctx;
  cancel_ = cancel;
  // Runs before the bridge exists, so no page can call a method until it returns.
  if (options.on_startup) options.on_startup(ctx_);

  BridgeConfig config;
  config.assets = options.assets;
  config.local_handler = options.local_handler;
  config.methods = options.methods;
  // The handler keeps `this` and a reference to `shell`, so both must outlive the bridge.
  config.methods.push_back({kStartWindowMoveMethod, [this, &shell](const base::Json&) -> base::Result<base::Json> {
                              shell.WindowStartMove(ctx_);
                              return base::Json(nullptr);
                            }});
  bridge_ = std::make_unique<BridgeServer>(std::move(config));
  auto started = bridge_->Start();
  if (!started.ok()) {
    bridge_.reset();
    cancel_();
    return started.error();
  }
  launch_ = started.value();
  running_ = true;
  answerLauncher(*bridge_);
  std::printf("%s\n", LaunchLine(opener == Opener::kPerson ? launch_ : bridge_->origin() + "/").c_str());
  // Into a pipe stdout is buffered, and a reader waiting for the address would not see it yet.
  std::fflush(stdout);
  return {};
}

void ShellSession::End(const AppOptions& options) {
  if (!running_) return;
  // Cleared first, so events emitted from on_shutdown onwards are dropped and a second End returns
  // at once.
  running_ = false;
  if (options.on_shutdown) options.on_shutdown(ctx_);
  cancel_();
  bridge_->Stop();
}

void ShellSession::Emit(const std::string& name, const base::Json& payload) {
  if (bridge_ && running_) bridge_->Emit(name, payload);
}

}  // namespace korvel::platform
