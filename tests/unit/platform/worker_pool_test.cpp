// The bridge's workers: more threads while all are busy, never more than the
// most, back to the least when idle, and every queued job run before the end.
#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "support/test_support.h"

namespace korvel::platform {
namespace {

using std::chrono::milliseconds;

using korvel::testing::Eventually;

// Jobs that hold their thread until released.
struct Held {
  std::atomic<int> started{0}, finished{0};
  std::atomic<bool> release{false};
  std::function<void()> job() {
    return [this] {
      ++started;
      while (!release) std::this_thread::sleep_for(milliseconds(2));
      ++finished;
    };
  }
};

TEST(WorkerPoolTest, GrowsWhileAllAreBusyUpToTheMost) {
  struct Case {
    int jobs;
    int want_running;  // at once, with 2 to 8 threads
  };
  for (const Case c : {Case{6, 6}, Case{12, 8}}) {
    WorkerPool pool(2, 8, milliseconds(50));
    Held held;
    for (int i = 0; i < c.jobs; ++i) pool.Enqueue(held.job());
    EXPECT_TRUE(Eventually([&] { return held.started == c.want_running; })) << c.jobs;
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(held.started.load(), c.want_running) << c.jobs;
    EXPECT_LE(pool.threadCount(), 8u);
    held.release = true;
    EXPECT_TRUE(Eventually([&] { return held.finished == c.jobs; })) << c.jobs;
    // The extra threads end once idle; the least stay.
    EXPECT_TRUE(Eventually([&] { return pool.threadCount() == 2; })) << c.jobs;
  }
}

// Calls one after another go to the thread that served the last one: a long
// session warms one thread instead of every idle one in turn (each with its
// own stack and allocator arena, which made the studio grow call by call).
TEST(WorkerPoolTest, CallsOneAfterAnotherKeepTheWarmThread) {
  WorkerPool pool(8, 16);
  ASSERT_TRUE(Eventually([&] { return pool.idleCount() == 8; })) << "the least threads never all started";
  std::set<std::thread::id> served;
  for (int i = 0; i < 40; ++i) {
    std::atomic<bool> done{false};
    std::thread::id by;
    pool.Enqueue([&] {
      by = std::this_thread::get_id();
      done = true;
    });
    ASSERT_TRUE(Eventually([&] { return done.load(); }));
    // The job is over; its thread goes idle again right after.
    ASSERT_TRUE(Eventually([&] { return pool.idleCount() == 8; }));
    served.insert(by);
  }
  EXPECT_EQ(served.size(), 1u);
  EXPECT_EQ(pool.threadCount(), 8u);
}

TEST(WorkerPoolTest, ShutdownRunsWhatIsQueued) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(1, 1);
    for (int i = 0; i < 20; ++i)
      pool.Enqueue([&] {
        std::this_thread::sleep_for(milliseconds(1));
        ++ran;
      });
    pool.Shutdown();
    EXPECT_EQ(ran.load(), 20);
    pool.Enqueue([&] { ++ran; });  // after the end: dropped
  }
  EXPECT_EQ(ran.load(), 20);
}

}  // namespace
}  // namespace korvel::platform
