// platform/worker_pool.h: the threads that serve the bridge's requests. It
// keeps `min` threads and adds one whenever a job arrives with none idle, up
// to `max`, so a crowd of long calls (a slow cloud holding many) does not
// leave a status call queued behind them. Threads above `min` end after a
// while without work.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace korvel::platform {

class WorkerPool {
 public:
  WorkerPool(size_t min, size_t max, std::chrono::milliseconds idle_end = std::chrono::seconds(30));
  ~WorkerPool();  // finishes the queued jobs, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Enqueue(std::function<void()> job);
  // Runs what is queued, then ends every thread. Jobs enqueued afterwards are dropped.
  void Shutdown();

  size_t threadCount() const;

 private:
  struct Worker {
    std::thread thread;
    bool done = false;
  };
  void spawn();  // with mu_ held
  void run(Worker* self);
  void reap();  // with mu_ held: joins threads that ended

  const size_t min_, max_;
  const std::chrono::milliseconds idle_end_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::list<Worker> workers_;
  size_t live_ = 0, idle_ = 0;
  bool shutdown_ = false;
};

}  // namespace korvel::platform
