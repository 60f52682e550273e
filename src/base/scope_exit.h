// base/scope_exit.h: runs a function when a scope ends, however it ends
// (clean-ups of browsers, work folders and job slots on every way out).
#pragma once

#include <functional>
#include <utility>

namespace korvel::base {

class ScopeExit {
 public:
  explicit ScopeExit(std::function<void()> fn) : fn_(std::move(fn)) {}
  ~ScopeExit() {
    if (fn_) fn_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  std::function<void()> fn_;
};

}  // namespace korvel::base
