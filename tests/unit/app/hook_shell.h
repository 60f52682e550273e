// A fake shell that also lets a test act when an event reaches the page (while
// an operation reports progress or asks the user), and separates the window
// operations from the events.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fake_shell.h"

namespace korvel::app {

class HookShell : public FakeShell {
 public:
  void EmitEvent(const base::Context& ctx, const std::string& name, const base::Json& payload) override {
    FakeShell::EmitEvent(ctx, name, payload);
    std::function<void(const std::string&, const base::Json&)> hook;
    {
      std::lock_guard<std::mutex> lock(hook_mu_);
      hook = onEvent_;
    }
    if (hook) hook(name, payload);
  }
  void setOnEvent(std::function<void(const std::string&, const base::Json&)> hook) {
    std::lock_guard<std::mutex> lock(hook_mu_);
    onEvent_ = std::move(hook);
  }

  // The window and capture operations, without the events.
  std::vector<std::string> windowOps() {
    std::lock_guard<std::mutex> lock(mu);
    std::vector<std::string> out;
    for (const auto& op : ops) {
      if (op.rfind("event ", 0) != 0) out.push_back(op);
    }
    return out;
  }
  std::vector<std::string> snapshot() {
    std::lock_guard<std::mutex> lock(mu);
    return ops;
  }

 private:
  std::mutex hook_mu_;
  std::function<void(const std::string&, const base::Json&)> onEvent_;
};

}  // namespace korvel::app
