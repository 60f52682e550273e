// base/context.h: cancellation and deadlines for long operations. A Context is
// a cheap shared handle; children end when their parent ends. "On cancel"
// callbacks are how a running FFmpeg child or an HTTP transfer is stopped at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/error.h"

namespace korvel::base {

using Clock = std::chrono::steady_clock;
using CancelFunc = std::function<void()>;

extern const char* const kContextCanceled;  // "cancelado"
extern const char* const kContextDeadlineExceeded;  // "se agotó el tiempo límite"

class Context {
 public:
  struct State;

  // The root context: never ends.
  static Context Background();
  static std::pair<Context, CancelFunc> WithCancel(const Context& parent);
  static std::pair<Context, CancelFunc> WithDeadline(const Context& parent, Clock::time_point deadline);
  static std::pair<Context, CancelFunc> WithTimeout(const Context& parent, Clock::duration timeout);

  bool Done() const;
  // The reason the context ended, in the user's words: "cancelado" (kind Canceled) or
  // "se agotó el tiempo límite" (kind DeadlineExceeded); no error while running.
  Error Err() const;
  std::optional<Clock::time_point> Deadline() const;

  // Runs `fn` once when the context ends (at once, on this thread, if it already
  // has). The returned id removes the callback; removing waits for nothing.
  uint64_t OnCancel(std::function<void()> fn) const;
  void RemoveOnCancel(uint64_t id) const;

  // Sleeps for `d` unless the context ends first; true when the full time passed.
  bool SleepFor(Clock::duration d) const;
  // Blocks until the context ends.
  void Wait() const;

 private:
  explicit Context(std::shared_ptr<State> s) : state_(std::move(s)) {}
  std::shared_ptr<State> state_;
};

// Registers an on-cancel callback for the lifetime of a scope.
class CancelHook {
 public:
  CancelHook(const Context& ctx, std::function<void()> fn) : ctx_(ctx), id_(ctx.OnCancel(std::move(fn))) {}
  ~CancelHook() { ctx_.RemoveOnCancel(id_); }
  CancelHook(const CancelHook&) = delete;
  CancelHook& operator=(const CancelHook&) = delete;

 private:
  Context ctx_;
  uint64_t id_;
};

}  // namespace korvel::base
