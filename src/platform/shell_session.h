// platform/shell_session.h: what both shells do around their own loop: make
// the run context, call the start callback, start the bridge and announce its
// address, and at the end run the shutdown callback, end the context (which
// stops the children and transfers of running calls) and stop the bridge.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "base/context.h"
#include "platform/bridge_server.h"
#include "platform/shell.h"

namespace korvel::platform {

class ShellSession {
 public:
  ShellSession() = default;
  ~ShellSession();
  ShellSession(const ShellSession&) = delete;
  ShellSession& operator=(const ShellSession&) = delete;

  // Who opens the page: the studio's own window (the launch code stays
  // private to it, the printed line has none) or a person, who needs the
  // whole address.
  enum class Opener { kWindow, kPerson };

  // Starts everything and prints "KORVEL Studio: <address>": for a person
  // the launch address, for the window only "http://127.0.0.1:PORT/" (the
  // line may end up in a journal other users can read). A program that
  // starts the studio may pass a descriptor in KORVEL_LAUNCH_FD (3 or more):
  // a launch address of its own is written there and the descriptor closed.
  // `shell` provides the window move offered to the page beside the bound methods.
  base::Error Begin(const AppOptions& options, Shell& shell, Opener opener);
  // Idempotent; does nothing before a successful Begin.
  void End(const AppOptions& options);

  void Emit(const std::string& name, const base::Json& payload);
  // The launch address for the opener: the window loads it.
  const std::string& launchAddress() const { return launch_; }
  // "http://127.0.0.1:PORT"
  std::string origin() const { return bridge_ ? bridge_->origin() : std::string(); }
  const base::Context& context() const { return ctx_; }

 private:
  base::Context ctx_ = base::Context::Background();
  base::CancelFunc cancel_;
  std::unique_ptr<BridgeServer> bridge_;
  std::string launch_;
  std::atomic<bool> running_{false};
};

// The line both shells print once the bridge is ready.
std::string LaunchLine(const std::string& address);
// Parses KORVEL_LAUNCH_FD's value: a descriptor of 3 or more, or -1.
int LaunchDescriptor(const char* value);

}  // namespace korvel::platform
