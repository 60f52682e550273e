#include "platform/worker_pool.h"

#include <algorithm>
#include <utility>

namespace korvel::platform {

WorkerPool::WorkerPool(size_t min, size_t max, std::chrono::milliseconds idle_end)
    : min_(std::max<size_t>(1, min)), max_(std::max(max, std::max<size_t>(1, min))), idle_end_(idle_end) {
  std::lock_guard<std::mutex> lock(mu_);
  for (size_t i = 0; i < min_; ++i) spawn();
}

WorkerPool::~WorkerPool() { Shutdown(); }

void WorkerPool::spawn() {
  workers_.emplace_back();
  Worker* w = &workers_.back();
  ++live_;
  ++idle_;
  w->thread = std::thread([this, w] { run(w); });
}

void WorkerPool::reap() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->done) {
      it->thread.join();  // it has left run(): only its return is left
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void WorkerPool::Enqueue(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (shutdown_) return;
    jobs_.push_back(std::move(job));
    reap();
    if (idle_ < jobs_.size() && live_ < max_) spawn();
  }
  cv_.notify_one();
}

void WorkerPool::run(Worker* self) {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    bool woke = cv_.wait_for(lock, idle_end_, [&] { return shutdown_ || !jobs_.empty(); });
    if (!woke && live_ > min_) break;  // idle for long, and more threads than needed
    if (jobs_.empty()) {
      if (shutdown_) break;
      continue;
    }
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    --idle_;
    lock.unlock();
    try {
      job();
    } catch (...) {
      // A job's failure is its own; the thread serves on.
    }
    lock.lock();
    ++idle_;
  }
  --idle_;
  --live_;
  self->done = true;
}

void WorkerPool::Shutdown() {
  std::list<Worker> all;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (shutdown_ && workers_.empty()) return;
    shutdown_ = true;
  }
  cv_.notify_all();
  {
    std::unique_lock<std::mutex> lock(mu_);
    // Threads ending now still need the list; join outside the lock.
    all.swap(workers_);
  }
  for (auto& w : all) w.thread.join();
}

size_t WorkerPool::threadCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return live_;
}

}  // namespace korvel::platform
