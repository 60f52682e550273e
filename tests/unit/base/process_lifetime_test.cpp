#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/process.h"
#include "cdp/process_tree.h"
#include "support/test_support.h"

using namespace korvel::base;
using namespace std::chrono_literals;

namespace {

bool running(int pid) { return korvel::cdp::StillRunning({pid}).count(pid) == 1; }

}  // namespace

TEST(ProcessLifetime, AChildOfAnEndedThreadLivesWithTheStudioAndDiesWithIt) {
  auto started = Process::Start(Context::Background(), KORVEL_ORPHAN_PROBE, {});
  ASSERT_TRUE(started.ok()) << started.error().text();
  auto& studio = started.value();
  ASSERT_TRUE(korvel::testing::Eventually([&] { return studio->Output().find('\n') != std::string::npos; }, 10s));
  const int child = std::stoi(studio->Output());

  // The thread that started the child has ended; the child must not care.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(running(child));

  ::kill(studio->pid(), SIGKILL);
  EXPECT_EQ(studio->Wait().text(), "signal: killed");
  EXPECT_TRUE(korvel::testing::Eventually([&] { return !running(child); }, 3s))
      << "sleep " << child << " outlived the killed studio";
  ::kill(child, SIGKILL);  // no stray sleep if the check failed
}

TEST(ProcessLifetime, ChildrenStartedFromManyThreadsAtOnceAllRun) {
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&, i] {
      // With sh -c, the first argument after the script is $0, so each child echoes its own number
      // and mixed-up output would show.
      auto r = RunCombined(Context::Background(), "sh", {"-c", "echo $0", std::to_string(i)});
      if (r.ok() && r.value() == std::to_string(i) + "\n") ++ok;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 16);
}
