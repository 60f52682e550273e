/*
 * Runs a list of jobs on a few threads while the calling thread reports progress. The workers take
 * indexes from a shared counter and record results under one mutex. The caller sleeps on the
 * condition variable until a success is unreported or no more jobs will run, and only then joins
 * the threads and reads the errors.
 */
#include "render/clip_jobs.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvel::render {

namespace {
// The cores this process may run on: fewer than the machine's when it is
// pinned (taskset, a container's CPU set).
int usableCores() {
#ifdef __linux__
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) return CPU_COUNT(&set);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}
}  // namespace

// The floor covers a single core and an unknown count of 0, which both halve to 0; 8 cores give 4
// workers.
int clipWorkers() { return std::max(1, usableCores() / 2); }

base::Error runClipJobs(const std::vector<std::function<base::Error()>>& jobs, int workers,
                        const std::function<void(int count)>& finished) {
  const size_t n = jobs.size();
  std::vector<base::Error> errors(n);
  std::mutex mu;
  std::condition_variable changed;
  size_t next = 0, ended = 0, succeeded = 0;
  bool failed = false;

  auto work = [&] {
    for (;;) {
      size_t mine;
      {
        std::lock_guard lock(mu);
        if (failed || next >= n) return;
        mine = next++;
      }
      base::Error err = jobs[mine]();
      std::lock_guard lock(mu);
      ++ended;
      if (err) {
        errors[mine] = std::move(err);
        failed = true;
      } else {
        ++succeeded;
      }
      changed.notify_all();
    }
  };

  const int count = std::clamp(workers, 1, static_cast<int>(std::max<size_t>(n, 1)));
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back(work);

  size_t reported = 0;
  {
    std::unique_lock lock(mu);
    for (;;) {
      // ended == next means each job taken has also ended; with an empty list this holds at once.
      changed.wait(lock, [&] { return succeeded > reported || (ended == next && (failed || next >= n)); });
      while (reported < succeeded) {
        const int done = static_cast<int>(++reported);
        // The callback runs unlocked so workers can record results meanwhile; two successes at
        // once still give two calls.
        lock.unlock();
        if (finished) finished(done);
        lock.lock();
      }
      if (ended == next && (failed || next >= n)) break;
    }
  }
  for (auto& t : threads) t.join();
  for (auto& err : errors) {
    if (err) return err;
  }
  return {};
}

}  // namespace korvel::render
