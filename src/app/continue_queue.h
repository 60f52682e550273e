// app/continue_queue.h: the Autopilot's one-place answer queue. The user's
// "continue" or "stop" goes in without waiting (dropped when an answer is
// already waiting); the Autopilot's wait takes it out, or gives up when its
// context ends.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

#include "base/context.h"

namespace korvel::app {

class ContinueQueue {
 public:
  // False when the one place was already taken (the answer is dropped).
  bool TryPut(bool answer) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (value_) return false;
      value_ = answer;
    }
    cv_.notify_all();
    return true;
  }

  // The next answer; none when `ctx` ends first.
  std::optional<bool> Take(const base::Context& ctx) {
    base::CancelHook wake(ctx, [this] {
      std::lock_guard<std::mutex> lock(mu_);
      cv_.notify_all();
    });
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [&] { return value_.has_value() || ctx.Done(); });
    if (!value_) return std::nullopt;
    bool v = *value_;
    value_.reset();
    return v;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<bool> value_;
};

}  // namespace korvel::app
