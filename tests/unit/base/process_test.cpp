#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "base/process.h"

using namespace korvel::base;
using namespace std::chrono_literals;

TEST(Process, CombinedOutputInOrderAndExitStatus) {
  auto r = RunCombined(Context::Background(), "sh", {"-c", "echo one; echo two >&2; echo three; exit 3"});
  EXPECT_EQ(r.value(), "one\ntwo\nthree\n");
  EXPECT_EQ(r.error().text(), "exit status 3");
  auto ok = RunCombined(Context::Background(), "true", {});
  EXPECT_TRUE(ok.ok());
}

TEST(Process, ArgumentsAreNeverInterpretedByAShell) {
  // printf repeats its format for each argument, so the bars show that every argument arrived
  // whole and unexpanded.
  auto r = RunCombined(Context::Background(), "printf", {"%s|", "a b", "$(echo x)", "it's"});
  EXPECT_EQ(r.value(), "a b|$(echo x)|it's|");
}

TEST(Process, MissingProgramSaysSo) {
  auto r = RunCombined(Context::Background(), "korvel-no-such-program", {});
  EXPECT_EQ(r.error().text(), "exec: \"korvel-no-such-program\": executable file not found in $PATH");
}

TEST(Process, CancelKillsTheChildAndItsGroupAtOnce) {
  auto [ctx, cancel] = Context::WithCancel(Context::Background());
  std::thread t([cancel = cancel] {
    std::this_thread::sleep_for(100ms);
    cancel();
  });
  auto start = Clock::now();
  // The background sleep also holds the output open. Killing the shell alone would leave it
  // running and could keep the reader waiting for 30 seconds.
  auto r = RunCombined(ctx, "sh", {"-c", "sleep 30 & sleep 30; echo never"});
  t.join();
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_TRUE(r.error().isCanceled()) << r.error().text();
  EXPECT_EQ(r.value().find("never"), std::string::npos);
}

TEST(Process, StdinPipeAndSignalText) {
  ProcessOptions opts;
  opts.stdin_pipe = true;
  auto p = Process::Start(Context::Background(), "cat", {}, opts);
  ASSERT_TRUE(p.ok());
  EXPECT_FALSE((*p)->WriteStdin("q\n"));
  (*p)->CloseStdin();
  // cat ends only at the end of its input, so stdin has to be closed before this wait.
  EXPECT_TRUE((*p)->Wait().ok());
  EXPECT_EQ((*p)->Output(), "q\n");
  auto s = Process::Start(Context::Background(), "sleep", {"30"});
  ASSERT_TRUE(s.ok());
  (*s)->Kill();
  EXPECT_EQ((*s)->Wait().text(), "signal: killed");
}

TEST(Process, InheritedDescriptorsReachTheChild) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ProcessOptions opts;
  // The child sees the write end of the pipe as descriptor 3.
  opts.inherit_fds = {{3, fds[1]}};
  auto r = Process::Start(Context::Background(), "sh", {"-c", "echo via3 >&3"}, opts);
  ASSERT_TRUE(r.ok());
  // With the parent's write end closed, a child that wrote nothing would make the read below
  // return 0 instead of blocking.
  close(fds[1]);
  EXPECT_TRUE((*r)->Wait().ok());
  char buf[16] = {};
  EXPECT_EQ(read(fds[0], buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "via3\n");
  close(fds[0]);
}

// An added variable replaces every inherited one of its name (and only of its
// name: a longer name that starts alike stays); a later addition wins.
TEST(ChildEnvironment, AddsAndReplacesByName) {
  const std::vector<std::string> inherited = {"PATH=/usr/bin", "HOME=/home/ana", "HOMEDIR=/x", "PATH=/dup"};
  const struct {
    std::vector<std::string> extra;
    std::vector<std::string> out;
  } cases[] = {
      {{}, inherited},
      {{"LANG=C"}, {"PATH=/usr/bin", "HOME=/home/ana", "HOMEDIR=/x", "PATH=/dup", "LANG=C"}},
      {{"PATH=/opt/bin"}, {"HOME=/home/ana", "HOMEDIR=/x", "PATH=/opt/bin"}},
      {{"HOME=/tmp/h", "HOME=/tmp/later"}, {"PATH=/usr/bin", "HOMEDIR=/x", "PATH=/dup", "HOME=/tmp/later"}},
      {{"HOME="}, {"PATH=/usr/bin", "HOMEDIR=/x", "PATH=/dup", "HOME="}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChildEnvironment(inherited, c.extra), c.out) << ::testing::PrintToString(c.extra);
}

TEST(Process, ExtraEnvironmentReachesTheChild) {
  ProcessOptions opts;
  opts.extra_env = {"KORVEL_PROBE=uno dos", "HOME=/tmp/korvel-home"};
  auto started =
      Process::Start(Context::Background(), "sh", {"-c", "printf '%s|%s' \"$KORVEL_PROBE\" \"$HOME\""}, opts);
  ASSERT_TRUE(started.ok()) << started.error().text();
  EXPECT_FALSE((*started)->Wait());
  EXPECT_EQ((*started)->Output(), "uno dos|/tmp/korvel-home");
}
