// korvel-cloud-dev: runs the development cloud on 127.0.0.1. The first line on
// standard output is "listening on http://127.0.0.1:PORT", so a test that starts
// it with --port 0 learns the port it got. SIGINT or SIGTERM end it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/files.h"
#include "dev_cloud.h"

namespace {

int usage() {
  std::fprintf(stderr, "uso: korvel-cloud-dev [--port N]   (N = 0: cualquier puerto libre)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8787;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      char* end = nullptr;
      long p = std::strtol(argv[++i], &end, 10);
      if (!end || *end || p < 0 || p > 65535) return usage();
      port = static_cast<int>(p);
    } else {
      return usage();
    }
  }

  // Signals are taken by one thread so that shutdown runs outside a handler.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  auto dir = korvel::base::MakeTempDir("korvel-cloud-dev-");
  if (!dir.ok()) {
    std::fprintf(stderr, "korvel-cloud-dev: %s\n", dir.error().text().c_str());
    return 1;
  }
  int rc = 0;
  {
    korvel::clouddev::DevCloud cloud(*dir);
    auto bound = cloud.Bind(port);
    if (!bound.ok()) {
      std::fprintf(stderr, "korvel-cloud-dev: %s\n", bound.error().text().c_str());
      rc = 1;
    } else {
      std::printf("listening on http://127.0.0.1:%d\n", *bound);
      std::fflush(stdout);
      std::thread waiter([&] {
        int sig = 0;
        sigwait(&set, &sig);
        cloud.Stop();
      });
      cloud.Run();
      // Run also ends when the server fails; wake the waiter in that case.
      pthread_kill(waiter.native_handle(), SIGTERM);
      waiter.join();
    }
  }
  korvel::base::RemoveAll(*dir);
  return rc;
}
