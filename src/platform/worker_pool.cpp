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
  std::lock_guard<std::mutex> lock(mu_);
  if (shutdown_) return;
  jobs_.push_back(std::move(job));
  reap();
  if (!idle_.empty()) {
    Worker* w = idle_.back();  // the warmest
    idle_.pop_back();
    w->called = true;
    w->wake.notify_one();
  } else if (live_ < max_) {
    spawn();  // it takes the job as it starts
  }
}

void WorkerPool::run(Worker* self) {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    if (!jobs_.empty()) {
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      try {
        job();
      } catch (...) {
        // A job's failure is its own; the thread serves on.
      }
      job = nullptr;  // what the job holds is let go outside the lock
      lock.lock();
      continue;
    }
    if (shutdown_) break;
    self->called = false;
    idle_.push_back(self);
    bool called = false;
    for (;;) {
      called = self->wake.wait_for(lock, idle_end_, [&] { return self->called; });
      if (called || live_ > min_) break;  // the least stay, in their place
    }
    if (!called) {
      // Idle for long, and more threads than needed.
      idle_.erase(std::find(idle_.begin(), idle_.end(), self));
      break;
    }
  }
  --live_;
  self->done = true;
}

void WorkerPool::Shutdown() {
  std::list<Worker> all;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (shutdown_ && workers_.empty()) return;
    shutdown_ = true;
    for (Worker* w : idle_) {
      w->called = true;
      w->wake.notify_one();
    }
    idle_.clear();
  }
  {
    std::unique_lock<std::mutex> lock(mu_);
    // Threads ending now still need the list; join outside the lock.
    all.swap(workers_);
  }
  for (auto& w : all) w.thread.join();
}

size_t WorkerPool::idleCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return idle_.size();
}

size_t WorkerPool::threadCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return live_;
}

}  // namespace korvel::platform
