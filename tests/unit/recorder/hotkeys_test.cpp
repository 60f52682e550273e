/*
 * Checks the life of the two global hotkeys against a scripted desktop, which exposes the
 * registered keys and the handler so a test can press a key by calling it with an id. Presses
 * start callbacks on other threads, so each test waits on a condition variable before it checks
 * results. The release function returned by StartHotkeys is tried after callbacks, during one and
 * from inside one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "recorder/hotkeys.h"
#include "support/scripted_desktop.h"

namespace korvel::recorder {
namespace {

// Counts callback runs and the threads they ran on.
struct Calls {
  std::mutex mu;
  std::condition_variable cv;
  int pauses = 0, stops = 0;
  std::vector<std::thread::id> threads;
  void add(int& counter) {
    std::lock_guard lock(mu);
    ++counter;
    threads.push_back(std::this_thread::get_id());
    cv.notify_all();
  }
  // The counts must match exactly, so an extra run seen here lets the wait expire and fail; ten
  // seconds is only the limit.
  bool waitFor(int p, int s) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return pauses == p && stops == s; });
  }
};

TEST(StartHotkeys, F9AndF10RunTheirCallbacksOnNewThreadsForEveryPress) {
  korvel::testing::ScriptedDesktop desktop;
  Calls calls;
  auto stop = StartHotkeys(
      desktop, [&] { calls.add(calls.pauses); }, [&] { calls.add(calls.stops); });
  ASSERT_EQ(desktop.hotkeyKeys.size(), 2u);
  EXPECT_EQ(desktop.hotkeyKeys[0].id, 9001);
  EXPECT_EQ(desktop.hotkeyKeys[0].key, platform::HotkeyKey::F9);
  EXPECT_EQ(desktop.hotkeyKeys[1].id, 9002);
  EXPECT_EQ(desktop.hotkeyKeys[1].key, platform::HotkeyKey::F10);

  // F9 held down: the repeats each start the callback.
  for (int i = 0; i < 3; ++i) desktop.hotkeyHandler(9001);
  desktop.hotkeyHandler(9002);
  desktop.hotkeyHandler(1234);  // not ours
  ASSERT_TRUE(calls.waitFor(3, 1));
  // Read without the mutex: add() raises the counter and stores the id under one lock, so a count
  // of 3 + 1 means all four ids are in.
  for (auto id : calls.threads) EXPECT_NE(id, std::this_thread::get_id());

  stop();
  EXPECT_EQ(desktop.hotkeyStops.load(), 1);
}

TEST(StartHotkeys, AnAbsentCallbackIsSkipped) {
  korvel::testing::ScriptedDesktop desktop;
  Calls calls;
  auto stop = StartHotkeys(desktop, nullptr, [&] { calls.add(calls.stops); });
  desktop.hotkeyHandler(9001);
  desktop.hotkeyHandler(9002);
  ASSERT_TRUE(calls.waitFor(0, 1));
  // With no pause callback, id 9001 yields an empty action even though a stop callback is given.
  EXPECT_FALSE(HotkeyAction(9001, nullptr, [] {}));
  stop();
}

TEST(StartHotkeys, ReleasingWaitsForARunningCallbackAndLaterPressesDoNothing) {
  korvel::testing::ScriptedDesktop desktop;
  std::mutex mu;
  std::condition_variable cv;
  bool entered = false, mayFinish = false, finished = false;
  int stops = 0;
  auto stop = StartHotkeys(desktop, nullptr, [&] {
    std::unique_lock lock(mu);
    ++stops;
    entered = true;
    cv.notify_all();
    // Waiting gives up the mutex, which lets the test set mayFinish while this callback is still
    // running.
    cv.wait(lock, [&] { return mayFinish; });
    finished = true;
  });
  desktop.hotkeyHandler(9002);
  {
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return entered; }));
  }
  std::atomic<bool> released{false};
  // The release blocks until the callback ends, and the test thread has to allow that end, so it
  // needs its own thread.
  std::thread releaser([&] {
    stop();
    released = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(released.load());  // the callback still runs
  {
    std::lock_guard lock(mu);
    mayFinish = true;
  }
  cv.notify_all();
  releaser.join();
  {
    std::lock_guard lock(mu);
    EXPECT_TRUE(finished);
  }
  // A press the loop still delivers after the release starts nothing.
  desktop.hotkeyHandler(9002);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::lock_guard lock(mu);
  EXPECT_EQ(stops, 1);
}

TEST(StartHotkeys, ACallbackMayReleaseTheKeysItself) {
  korvel::testing::ScriptedDesktop desktop;
  Calls calls;
  // Declared before it is assigned so the callback can capture it by reference; the first press
  // comes after the assignment.
  std::function<void()> stop;
  stop = StartHotkeys(desktop, nullptr, [&] {
    stop();  // would wait for itself forever
    calls.add(calls.stops);
  });
  desktop.hotkeyHandler(9002);
  // The count rises only after the inner stop() has returned, so reaching it shows there was no
  // deadlock.
  ASSERT_TRUE(calls.waitFor(0, 1));
  EXPECT_EQ(desktop.hotkeyStops.load(), 1);
  stop();
}

}  // namespace
}  // namespace korvel::recorder
