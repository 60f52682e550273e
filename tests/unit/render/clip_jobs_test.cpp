/*
 * Exercises the pool that renders clips in parallel and the choice of its size. Jobs run on a
 * bounded number of workers and return an error or nothing, while progress is reported on the
 * calling thread. After a failure no new job starts, and the error returned is the one that comes
 * first in the list, not first in time. The worker count follows the CPU affinity mask, so the
 * last test changes that mask and puts it back.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "render/clip_jobs.h"

namespace korvel::render {
namespace {

using Jobs = std::vector<std::function<base::Error()>>;

TEST(RunClipJobs, RunsSideBySideWithinTheBoundAndCountsInOrder) {
  std::atomic<int> running{0}, most{0}, ran{0};
  Jobs jobs;
  for (int i = 0; i < 12; ++i) {
    jobs.push_back([&] {
      int now = ++running;
      // Raises the recorded peak without a lock: when another thread changes most first, the
      // failed exchange reloads seen and the loop compares again.
      for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {}
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      --running;
      ++ran;
      return base::Error();
    });
  }
  // A plain vector and bool are enough here because the callback runs on the calling thread; calls
  // from the workers would race on both.
  std::vector<int> counts;
  const std::thread::id caller = std::this_thread::get_id();
  bool onCaller = true;
  EXPECT_FALSE(RunClipJobs(jobs, 3, [&](int count) {
    counts.push_back(count);
    onCaller = onCaller && std::this_thread::get_id() == caller;
  }));
  EXPECT_EQ(ran, 12);
  EXPECT_LE(most, 3);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_TRUE(onCaller) << "progress must be reported on the calling thread";
}

TEST(RunClipJobs, TheFirstFailureInListOrderWinsAndNothingNewStarts) {
  std::atomic<int> started{0};
  Jobs jobs;
  // With one worker the jobs run in order: job 2 fails, jobs 3.. never start.
  for (int i = 0; i < 6; ++i) {
    // i is captured by value because the job runs after the loop variable is gone; started
    // outlives the call and is shared by reference.
    jobs.push_back([&, i] {
      ++started;
      return i == 1 ? base::Error("error renderizando segmento 2: exit status 1") : base::Error();
    });
  }
  int reported = 0;
  base::Error err = RunClipJobs(jobs, 1, [&](int) { ++reported; });
  EXPECT_EQ(err.text(), "error renderizando segmento 2: exit status 1");
  EXPECT_EQ(started, 2);
  // Job 1 succeeds and is counted; job 2 started but failed, so it does not count as progress.
  EXPECT_EQ(reported, 1);

  // Side by side, a later job failing first does not hide an earlier one's error.
  Jobs racing = {[] {
                   std::this_thread::sleep_for(std::chrono::milliseconds(50));
                   return base::Error("first");
                 },
                 [] { return base::Error("second"); }};
  // The second job fails at once and the first 50 ms later, yet "first" is returned. A null
  // callback is accepted, and so is an empty list below.
  EXPECT_EQ(RunClipJobs(racing, 2, nullptr).text(), "first");
  EXPECT_FALSE(RunClipJobs({}, 4, nullptr));
}

// A studio pinned to two cores (taskset, a container) runs one clip at a time.
TEST(ClipWorkers, HalfTheCoresThisProcessMayUse) {
  cpu_set_t saved;
  ASSERT_EQ(::sched_getaffinity(0, sizeof(saved), &saved), 0);
  if (CPU_COUNT(&saved) < 4) GTEST_SKIP() << "needs four cores";
  // The allowed cores need not be numbered from zero, so their real numbers are collected; asking
  // for a core outside the mask could make the call fail.
  std::vector<int> cores;
  for (int c = 0; c < CPU_SETSIZE && cores.size() < 4; ++c) {
    if (CPU_ISSET(c, &saved)) cores.push_back(c);
  }
  // Half the cores, rounded down, but at least one worker: 1 core gives 1 and 3 cores give 1.
  const struct {
    size_t cores;
    int workers;
  } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}};
  for (const auto& c : cases) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (size_t i = 0; i < c.cores; ++i) CPU_SET(cores[i], &set);
    ASSERT_EQ(::sched_setaffinity(0, sizeof(set), &set), 0);
    EXPECT_EQ(ClipWorkers(), c.workers) << c.cores << " cores";
  }
  // The mask would otherwise stay narrowed for whatever runs later on this thread.
  ASSERT_EQ(::sched_setaffinity(0, sizeof(saved), &saved), 0);
}

}  // namespace
}  // namespace korvel::render
