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

  // Starts everything and prints "KORVEL Studio: <launch address>". `shell`
  // provides the window move offered to the page beside the bound methods.
  base::Error Begin(const AppOptions& options, Shell& shell);
  // Idempotent; does nothing before a successful Begin.
  void End(const AppOptions& options);

  void Emit(const std::string& name, const base::Json& payload);
  const std::string& launchAddress() const { return launch_; }
  const base::Context& context() const { return ctx_; }

 private:
  base::Context ctx_ = base::Context::Background();
  base::CancelFunc cancel_;
  std::unique_ptr<BridgeServer> bridge_;
  std::string launch_;
  std::atomic<bool> running_{false};
};

// The line both shells print once the bridge is ready.
std::string LaunchLine(const std::string& launch_address);

}  // namespace korvel::platform
