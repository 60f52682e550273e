/*
 * Builds a tree of cancellable states behind shared handles. A child registers a callback on its
 * parent, so an end spreads downwards; cancel functions, parents and one timer thread all finish
 * in State::end, where the first caller wins. The links from child to parent, from cancel
 * functions and from the timer are weak, so none of them keeps a state alive.
 */
#include "base/context.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace korvel::base {

const char* const kContextCanceled = "cancelado";
const char* const kContextDeadlineExceeded = "se agotó el tiempo límite";

struct Context::State {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  Error err;
  std::optional<Clock::time_point> deadline;
  uint64_t next_id = 1;
  std::map<uint64_t, std::function<void()>> callbacks;
  // Link to the parent so the child's hook is removed when the child ends first.
  std::weak_ptr<State> parent;
  // Zero when the parent kept no callback, because it never ends or had already ended.
  uint64_t parent_hook = 0;
  bool never_ends = false;

  ~State();
  void end(Error why);
};

namespace {

// One thread serves every deadline of the process.
class DeadlineTimer {
 public:
  static DeadlineTimer& instance() {
    static DeadlineTimer* timer = new DeadlineTimer();  // never destroyed: outlives static contexts
    return *timer;
  }
  void add(Clock::time_point when, std::weak_ptr<Context::State> state) {
    std::lock_guard lock(mu_);
    queue_.emplace(when, std::move(state));
    if (!started_) {
      started_ = true;
      std::thread([this] { loop(); }).detach();
    }
    // Wakes the loop to look at the front again: the new entry may be due before the one it is
    // waiting for.
    cv_.notify_one();
  }

 private:
  void loop() {
    std::unique_lock lock(mu_);
    for (;;) {
      if (queue_.empty()) {
        cv_.wait(lock);
        continue;
      }
      auto it = queue_.begin();
      if (Clock::now() < it->first) {
        cv_.wait_until(lock, it->first);
        continue;
      }
      auto state = it->second.lock();
      queue_.erase(it);
      if (!state) continue;
      // end() runs callbacks, and one that creates a context with a deadline would call add() and
      // block on mu_ if it were still held.
      lock.unlock();
      state->end(Error(kContextDeadlineExceeded, ErrorKind::DeadlineExceeded));
      lock.lock();
    }
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::multimap<Clock::time_point, std::weak_ptr<Context::State>> queue_;
  bool started_ = false;
};

}  // namespace

// A child dropped without ending takes its callback out of the parent, which would otherwise
// collect one for each such child.
Context::State::~State() {
  if (auto p = parent.lock(); p && parent_hook) {
    std::lock_guard lock(p->mu);
    p->callbacks.erase(parent_hook);
  }
}

void Context::State::end(Error why) {
  std::map<uint64_t, std::function<void()>> run;
  std::weak_ptr<State> parent_ref;
  uint64_t hook = 0;
  {
    std::lock_guard lock(mu);
    if (done) return;
    done = true;
    err = std::move(why);
    // Callbacks are taken out under the lock but run after it, since they may call Err() or
    // RemoveOnCancel(), which lock the same mutex. Waiters are woken first and can return while
    // callbacks still run.
    run.swap(callbacks);
    parent_ref = parent;
    hook = parent_hook;
  }
  cv.notify_all();
  for (auto& [id, fn] : run) fn();
  if (auto p = parent_ref.lock(); p && hook) {
    std::lock_guard lock(p->mu);
    p->callbacks.erase(hook);
  }
}

Context Context::Background() {
  static std::shared_ptr<State> root = [] {
    auto s = std::make_shared<State>();
    s->never_ends = true;
    return s;
  }();
  return Context(root);
}

std::pair<Context, CancelFunc> Context::WithCancel(const Context& parent) {
  auto child = std::make_shared<State>();
  {
    std::lock_guard lock(parent.state_->mu);
    child->deadline = parent.state_->deadline;
  }
  child->parent = parent.state_;
  std::weak_ptr<State> weak = child;
  uint64_t hook = parent.OnCancel([weak, parent_state = std::weak_ptr<State>(parent.state_)] {
    auto c = weak.lock();
    auto p = parent_state.lock();
    if (!c) return;
    // The parent's err needs no lock here: it is written once, before this callback can run, and
    // does not change afterwards.
    Error why = p ? p->err : Error(kContextCanceled, ErrorKind::Canceled);
    c->end(why ? why : Error(kContextCanceled, ErrorKind::Canceled));
  });
  {
    std::lock_guard lock(child->mu);
    child->parent_hook = hook;
  }
  CancelFunc cancel = [weak] {
    if (auto c = weak.lock()) c->end(Error(kContextCanceled, ErrorKind::Canceled));
  };
  return {Context(child), cancel};
}

std::pair<Context, CancelFunc> Context::WithDeadline(const Context& parent, Clock::time_point deadline) {
  auto [ctx, cancel] = WithCancel(parent);
  bool sooner = false;
  {
    std::lock_guard lock(ctx.state_->mu);
    // Only a sooner deadline counts. With 10 s left on the parent, asking for 30 s keeps the
    // inherited 10 s and queues nothing, while asking for 3 s stores that and queues a timer
    // entry.
    if (!ctx.state_->deadline || deadline < *ctx.state_->deadline) {
      ctx.state_->deadline = deadline;
      sooner = true;
    }
  }
  if (sooner) {
    if (Clock::now() >= deadline) {
      ctx.state_->end(Error(kContextDeadlineExceeded, ErrorKind::DeadlineExceeded));
    } else {
      DeadlineTimer::instance().add(deadline, ctx.state_);
    }
  }
  return {ctx, cancel};
}

std::pair<Context, CancelFunc> Context::WithTimeout(const Context& parent, Clock::duration timeout) {
  return WithDeadline(parent, Clock::now() + timeout);
}

bool Context::Done() const {
  std::lock_guard lock(state_->mu);
  return state_->done;
}

Error Context::Err() const {
  std::lock_guard lock(state_->mu);
  return state_->err;
}

std::optional<Clock::time_point> Context::Deadline() const {
  std::lock_guard lock(state_->mu);
  return state_->deadline;
}

uint64_t Context::OnCancel(std::function<void()> fn) const {
  {
    std::lock_guard lock(state_->mu);
    if (state_->never_ends) return 0;
    if (!state_->done) {
      uint64_t id = state_->next_id++;
      state_->callbacks.emplace(id, std::move(fn));
      return id;
    }
  }
  // Runs outside the lock so that `fn` may use this context. The 0 means there is nothing to
  // remove; real ids start at 1.
  fn();
  return 0;
}

void Context::RemoveOnCancel(uint64_t id) const {
  if (id == 0) return;
  std::lock_guard lock(state_->mu);
  state_->callbacks.erase(id);
}

bool Context::SleepFor(Clock::duration d) const {
  std::unique_lock lock(state_->mu);
  return !state_->cv.wait_for(lock, d, [&] { return state_->done; });
}

void Context::Wait() const {
  std::unique_lock lock(state_->mu);
  // On the background context this never returns, as nothing ends it.
  state_->cv.wait(lock, [&] { return state_->done; });
}

}  // namespace korvel::base
