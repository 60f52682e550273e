#include "platform/x11_connection_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace korvel::platform {
namespace {

struct Survivor {
  std::function<void()> onLost;
  bool lost = false;
};

std::mutex g_mu;
std::map<Display*, Survivor>& survivors() {
  static auto* m = new std::map<Display*, Survivor>;  // never destroyed: a loss may come during exit
  return *m;
}
std::function<std::string()>& windowFinish() {
  static auto* f = new std::function<std::string()>;
  return *f;
}

bool isSurvivor(Display* d) {
  std::lock_guard lock(g_mu);
  return survivors().count(d) != 0;
}

[[noreturn]] void endProcess() {
  std::function<std::string()> finish;
  {
    std::lock_guard lock(g_mu);
    finish = windowFinish();
  }
  const std::string line = finish ? finish() : std::string();
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  // Not exit(): static destructors would run while the other threads still
  // use what they destroy. Everything worth keeping was finished above.
  ::_exit(1);
}

// Called first, for every connection of the process. A survivor's own exit
// handler then returns to the call; any other connection (the window's, or
// one a library opened) ends the process here, the studio's way.
int ioErrorHandler(Display* d) {
  if (isSurvivor(d)) return 0;
  endProcess();
}

void surviveExit(Display* d, void*) {
  std::function<void()> report;
  {
    std::lock_guard lock(g_mu);
    auto it = survivors().find(d);
    if (it != survivors().end() && !it->second.lost) {
      it->second.lost = true;
      report = it->second.onLost;
    }
  }
  // On a thread of its own: the thread that met the loss may hold locks
  // (the desktop's, Xlib's) that the report's receiver needs.
  if (report) std::thread(std::move(report)).detach();
}

void windowExit(Display*, void*) { endProcess(); }

}  // namespace

void GuardX11Connections() { XSetIOErrorHandler(ioErrorHandler); }

void SurviveConnectionLoss(Display* d, std::function<void()> onLost) {
  if (!d) return;
  {
    std::lock_guard lock(g_mu);
    survivors()[d] = Survivor{std::move(onLost), false};
  }
  XSetIOErrorExitHandler(d, surviveExit, nullptr);
}

void ForgetConnection(Display* d) {
  std::lock_guard lock(g_mu);
  survivors().erase(d);
}

bool ConnectionLost(Display* d) {
  std::lock_guard lock(g_mu);
  auto it = survivors().find(d);
  return it != survivors().end() && it->second.lost;
}

void EndProcessOnConnectionLoss(Display* d, std::function<std::string()> finish) {
  if (!d) return;
  {
    std::lock_guard lock(g_mu);
    windowFinish() = std::move(finish);
  }
  XSetIOErrorExitHandler(d, windowExit, nullptr);
}

}  // namespace korvel::platform
