/*
 * Works out how many FFmpeg processes fit the machine and runs a list of jobs on that many
 * threads. MachineRenderShare reads cores and free memory and leaves the choice to renderShare,
 * which has no side effects; the caller passes the worker count to RunClipJobs. There the worker
 * threads claim jobs through counters under one mutex, while the calling thread only reports
 * progress and waits.
 */
#include "render/clip_jobs.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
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
  // This may be 0 when the count is unknown; both callers raise it to at least 1.
  return static_cast<int>(std::thread::hardware_concurrency());
}

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
int64_t availableMemory() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  int64_t kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit) {
    if (key == "MemAvailable:") return kb * 1024;
  }
  return 0;
}
}  // namespace

int64_t PictureProcessBytes(int width, int height, int threads) {
  // A 4:2:0 picture takes 1.5 bytes a pixel, so 1920x1080 is 3110400 bytes. Widening the first
  // factor keeps the whole product in 64 bits.
  const int64_t frame = int64_t{std::max(width, 16)} * std::max(height, 16) * 3 / 2;
  return (int64_t{64} << 20) + frame * (64 + 10 * int64_t{std::max(threads, 1)});
}

RenderShare renderShare(int cores, int64_t budgetBytes, int width, int height, int clips) {
  cores = std::max(cores, 1);
  clips = std::max(clips, 1);
  RenderShare best;
  int bestBusy = 0;
  // For 8 cores, 896 MiB, 1920x1080 and 10 clips, one thread each allows 3 workers by memory (3
  // busy). Two, three and four threads allow 2 workers (4, 6, then 8 busy), each a large enough
  // gain. Eight threads for one worker only equal the 8, so 2 workers of 4 threads stay.
  for (int threads = 1; threads <= cores; ++threads) {
    const int64_t each = PictureProcessBytes(width, height, threads);
    const int byMemory = static_cast<int>(std::max<int64_t>(1, budgetBytes / each));
    const int workers = std::max(1, std::min({cores / threads, clips, byMemory}));
    const int busy = workers * threads;
    // More threads an FFmpeg only for a tenth more cores busy.
    if (busy * 10 > bestBusy * 11) {
      best = {workers, threads};
      bestBusy = busy;
    }
  }
  // A lone FFmpeg has every core to itself.
  if (best.workers == 1) best.threads = cores;
  return best;
}

RenderShare MachineRenderShare(int width, int height, int clips) {
  int64_t budget = kRenderMemoryBudget;
  const int64_t available = availableMemory();
  if (available > 0) budget = std::min(budget, available / 2);
  return renderShare(usableCores(), budget, width, height, clips);
}

int ClipWorkers() { return std::max(1, usableCores() / 2); }

base::Error RunClipJobs(const std::vector<std::function<base::Error()>>& jobs, int workers,
                        const std::function<void(int count)>& finished) {
  const size_t n = jobs.size();
  // One slot a job lets the error be chosen by list order, not by which job failed first in time.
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
        // Checking and claiming under one lock means no job is taken twice and none is claimed
        // after a failure is recorded.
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
      // Wakes for an unreported success, or when all claimed jobs have ended and no more can be
      // claimed. Equal counters alone are not enough: they also match before the first claim.
      changed.wait(lock, [&] { return succeeded > reported || (ended == next && (failed || next >= n)); });
      while (reported < succeeded) {
        const int done = static_cast<int>(++reported);
        // The callback runs unlocked, so a slow one does not hold up the workers.
        lock.unlock();
        if (finished) finished(done);
        lock.lock();
      }
      if (ended == next && (failed || next >= n)) break;
    }
  }
  // The workers use this function's locals by reference, so they must be joined before it returns.
  for (auto& t : threads) t.join();
  for (auto& err : errors) {
    if (err) return err;
  }
  return {};
}

}  // namespace korvel::render
