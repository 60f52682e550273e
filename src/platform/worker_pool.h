// platform/worker_pool.h: the threads that serve the bridge's requests. It
// keeps `min` threads and adds one whenever a job arrives with none idle, up
// to `max`, so a crowd of long calls (a slow cloud holding many) does not
// leave a status call queued behind them. Threads above `min` end after a
// while without work. A job goes to the thread that went idle last: calls one
// after another keep using the same warm thread (its stack and its allocator
// arena), instead of each call waking another of the many idle threads and
// growing the process by that thread's share.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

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
  size_t idleCount() const;  // threads waiting for a job

 private:
  struct Worker {
    std::thread thread;
    std::condition_variable wake;
    bool called = false;  // handed a job (or the end) while idle
    bool done = false;
  };
  void spawn();  // with mu_ held
  void run(Worker* self);
  void reap();  // with mu_ held: joins threads that ended

  const size_t min_, max_;
  const std::chrono::milliseconds idle_end_;
  mutable std::mutex mu_;
  std::deque<std::function<void()>> jobs_;
  std::list<Worker> workers_;
  std::vector<Worker*> idle_;  // the one idle longest first, the last to go idle at the back
  size_t live_ = 0;
  bool shutdown_ = false;
};

}  // namespace korvel::platform
