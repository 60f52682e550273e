#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/process.h"
#include "cdp/process_tree.h"

using namespace korvel::base;
using namespace std::chrono_literals;

namespace {

bool running(int pid) { return korvel::cdp::StillRunning({pid}).count(pid) == 1; }

// Polls `cond` until it holds or `limit` passes.
template <typename Cond>
bool within(std::chrono::milliseconds limit, Cond cond) {
  auto end = Clock::now() + limit;
  while (!cond()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

}  // namespace

TEST(ProcessLifetime, AChildOfAnEndedThreadLivesWithTheStudioAndDiesWithIt) {
  auto started = Process::Start(Context::Background(), KORVEL_ORPHAN_PROBE, {});
  ASSERT_TRUE(started.ok()) << started.error().text();
  auto& studio = started.value();
  ASSERT_TRUE(within(10s, [&] { return studio->Output().find('\n') != std::string::npos; }));
  const int child = std::stoi(studio->Output());

  // The thread that started the child has ended; the child must not care.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(running(child));

  ::kill(studio->pid(), SIGKILL);
  studio->Wait();
  EXPECT_TRUE(within(3s, [&] { return !running(child); })) << "sleep " << child << " outlived the killed studio";
  ::kill(child, SIGKILL);  // no stray sleep if the check failed
}

TEST(ProcessLifetime, ChildrenStartedFromManyThreadsAtOnceAllRun) {
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&, i] {
      auto r = RunCombined(Context::Background(), "sh", {"-c", "echo $0", std::to_string(i)});
      if (r.ok() && r.value() == std::to_string(i) + "\n") ++ok;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 16);
}
