#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/result.h"

using namespace korvel::base;
using namespace std::chrono_literals;

TEST(Errorf, WrapsTextAndKeepsTheCauseKind) {
  Error cause(kContextCanceled, ErrorKind::Canceled);
  Error e = Errorf("error renderizando segmento %d: %w (%s)", 3, cause, "salida");
  EXPECT_EQ(e.text(), "error renderizando segmento 3: cancelado (salida)");
  EXPECT_TRUE(e.isCanceled());
  Error plain = Errorf("%.2f MB · %.1fs", 1.234, 12.34);
  EXPECT_EQ(plain.text(), "1.23 MB · 12.3s");
  EXPECT_EQ(plain.kind(), ErrorKind::Other);
  EXPECT_TRUE(Error().ok());
  EXPECT_FALSE(static_cast<bool>(Error()));
}

TEST(Errorf, KeepsTheFirstWrappedTechnicalDetail) {
  Error plain("sin detalle");
  Error net = Error("el servidor no responde").withDetail("GET http://127.0.0.1:9/me: refused");
  Error e = Errorf("%w; %w", plain, net);
  EXPECT_EQ(e.text(), "sin detalle; el servidor no responde");
  EXPECT_EQ(e.detail(), "GET http://127.0.0.1:9/me: refused");
  EXPECT_EQ(Errorf("otro: %w", plain).detail(), "");
  // The detail is for the diagnostics line: two errors the user reads alike are alike.
  EXPECT_EQ(net, Error("el servidor no responde"));
}

Result<int> half(int v) {
  if (v % 2) return Error("impar");
  return v / 2;
}
// Each TRY leaves the function on failure. For 8 the steps are 4 and 2; for 6 the first gives 3
// and the second returns "impar".
Result<int> quarter(int v) {
  TRY(int h, half(v));
  TRY(int q, half(h));
  return q;
}

TEST(Result, TryReturnsTheFirstErrorAndKeepsPartialValues) {
  EXPECT_EQ(quarter(8).value(), 2);
  EXPECT_EQ(quarter(6).error().text(), "impar");
  // A result can hold a value and an error at once; ok() then reports the error, yet the value
  // stays readable.
  Result<int> partial(7, Error("falló después"));
  EXPECT_FALSE(partial.ok());
  EXPECT_EQ(partial.value(), 7);
}

TEST(Context, CancelReachesChildrenAndCallbacksOnce) {
  auto [parent, cancelParent] = Context::WithCancel(Context::Background());
  auto [child, cancelChild] = Context::WithCancel(parent);
  std::atomic<int> calls{0};
  child.OnCancel([&] { calls++; });
  EXPECT_FALSE(child.Done());
  EXPECT_TRUE(child.Err().ok());
  cancelParent();
  cancelParent();
  cancelChild();
  EXPECT_TRUE(child.Done());
  EXPECT_EQ(child.Err().text(), "cancelado");
  EXPECT_TRUE(child.Err().isCanceled());
  EXPECT_EQ(calls.load(), 1);
  // A callback registered after the end runs at once.
  child.OnCancel([&] { calls++; });
  EXPECT_EQ(calls.load(), 2);
}

TEST(Context, ChildCancelDoesNotEndParent) {
  auto [parent, cancelParent] = Context::WithCancel(Context::Background());
  auto [child, cancelChild] = Context::WithCancel(parent);
  cancelChild();
  EXPECT_TRUE(child.Done());
  EXPECT_FALSE(parent.Done());
  cancelParent();
}

TEST(Context, DeadlineEndsWithDeadlineExceededAndWakesSleepers) {
  auto [ctx, cancel] = Context::WithTimeout(Context::Background(), 50ms);
  auto start = Clock::now();
  EXPECT_FALSE(ctx.SleepFor(10s));
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_TRUE(ctx.Err().isDeadline());
  EXPECT_EQ(ctx.Err().text(), "se agotó el tiempo límite");
  // A child of an expired context ends at once with the parent's reason.
  auto [child, cancelChild] = Context::WithCancel(ctx);
  EXPECT_TRUE(child.Done());
  EXPECT_TRUE(child.Err().isDeadline());
  // A child cannot extend its parent's deadline.
  auto [p2, c2] = Context::WithTimeout(Context::Background(), 1h);
  auto [ch2, cc2] = Context::WithTimeout(p2, 2h);
  EXPECT_EQ(ch2.Deadline(), p2.Deadline());
}

TEST(Context, ConcurrentCancelAndRegistrationRunEveryCallbackOnce) {
  for (int round = 0; round < 50; ++round) {
    auto [ctx, cancel] = Context::WithCancel(Context::Background());
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      // The copy of the context shares its state with the original, so callbacks added here meet
      // the cancel made in the other thread.
      threads.emplace_back([&, c = ctx] {
        for (int i = 0; i < 20; ++i) c.OnCancel([&] { calls++; });
      });
    }
    threads.emplace_back([cancel = cancel] { cancel(); });
    for (auto& t : threads) t.join();
    // 8 threads add 20 callbacks each. One added before the cancel is run by it, one added after
    // runs at once, so none may be lost or doubled wherever the cancel falls.
    EXPECT_EQ(calls.load(), 160);
  }
}

TEST(Context, WaitReturnsWhenCancelledFromAnotherThread) {
  auto [ctx, cancel] = Context::WithCancel(Context::Background());
  std::thread t([cancel = cancel] {
    std::this_thread::sleep_for(20ms);
    cancel();
  });
  ctx.Wait();
  EXPECT_TRUE(ctx.Done());
  t.join();
}
