// A stand-in for the studio in the child-lifetime test: starts "sleep" from a
// thread that ends at once, prints the child's pid, and waits to be killed.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "base/process.h"

int main() {
  std::unique_ptr<korvel::base::Process> child;
  std::thread([&] {
    korvel::base::ProcessOptions o;
    o.capture_output = false;
    auto started = korvel::base::Process::Start(korvel::base::Context::Background(), "sleep", {"300"}, o);
    if (started.ok()) child = std::move(started.value());
  }).join();
  if (!child) return 1;
  std::printf("%d\n", child->pid());
  std::fflush(stdout);
  for (;;) ::pause();
}
