/*
 * Carries one run of a shell from its start callback to its shutdown. Begin runs the callback with
 * a cancellable context and only then opens the bridge, so no page call can arrive before startup
 * is done. running_ is set last and gates both Emit and End, so events outside the run are
 * dropped.
 */
#include "platform/shell_session.h"

#include <cstdio>

namespace korvel::platform {

ShellSession::~ShellSession() {
  if (bridge_) bridge_->Stop();
  if (cancel_) cancel_();
}

std::string LaunchLine(const std::string& launch_address) { return "KORVEL Studio: " + launch_address; }

base::Error ShellSession::Begin(const AppOptions& options, Shell& shell) {
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  ctx_ = ctx;
  cancel_ = cancel;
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
  std::printf("%s\n", LaunchLine(launch_).c_str());
  // Stdout into a pipe is block-buffered; without the flush a waiting reader would not see the
  // address.
  std::fflush(stdout);
  return {};
}

void ShellSession::End(const AppOptions& options) {
  if (!running_) return;
  running_ = false;
  // The callback still gets a live context; cancelling before Stop means running calls are already
  // ending.
  if (options.on_shutdown) options.on_shutdown(ctx_);
  cancel_();
  bridge_->Stop();
}

void ShellSession::Emit(const std::string& name, const base::Json& payload) {
  if (bridge_ && running_) bridge_->Emit(name, payload);
}

}  // namespace korvel::platform
