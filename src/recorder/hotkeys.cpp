#include "recorder/hotkeys.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/log.h"
#include "recorder/portal_shortcuts.h"
#include "recorder/session_type.h"

namespace korvel::recorder {

namespace {

// The callbacks of one registration that are still running. Once released,
// no new press starts a callback, and the release waits for those running:
// they usually hold the application object, which may go right after.
struct InFlight {
  std::mutex mu;
  std::condition_variable idle;
  int running = 0;
  bool released = false;
};

// Set on a callback's thread, so a callback that releases the keys itself
// (directly or through what it calls) does not wait for its own end.
thread_local bool insideHotkeyCallback = false;

}  // namespace

std::function<void()> HotkeyAction(int id, const std::function<void()>& onPause, const std::function<void()>& onStop) {
  if (id == kHotkeyPauseID) return onPause;
  if (id == kHotkeyStopID) return onStop;
  return {};
}

std::function<void()> StartHotkeys(platform::Desktop& desktop, std::function<void()> onPause,
                                   std::function<void()> onStop) {
  auto inFlight = std::make_shared<InFlight>();
  auto handler = [inFlight, onPause = std::move(onPause), onStop = std::move(onStop)](int id) {
    auto action = HotkeyAction(id, onPause, onStop);
    if (!action) return;
    {
      std::lock_guard lock(inFlight->mu);
      if (inFlight->released) return;
      ++inFlight->running;
    }
    std::thread([inFlight, action = std::move(action)] {
      insideHotkeyCallback = true;
      action();
      std::lock_guard lock(inFlight->mu);
      --inFlight->running;
      inFlight->idle.notify_all();
    }).detach();
  };
  const std::vector<platform::HotkeyBinding> keys = {{kHotkeyPauseID, platform::HotkeyKey::F9},
                                                     {kHotkeyStopID, platform::HotkeyKey::F10}};
  std::function<void()> stopLoop;
  // A Wayland session lets no program grab keys: its portal binds them, where it offers that.
  if (CurrentDisplaySession(desktop) == DisplaySession::Wayland) {
    auto portal = RunPortalHotkeyLoop(keys, handler);
    if (portal.ok()) {
      stopLoop = std::move(portal).value();
    } else {
      base::LogLine("F9 y F10 solo desde la barra flotante: " + portal.error().text());
    }
  }
  if (!stopLoop) stopLoop = desktop.RunHotkeyLoop(keys, std::move(handler));
  return [inFlight, stopLoop = std::move(stopLoop)] {
    if (stopLoop) stopLoop();
    std::unique_lock lock(inFlight->mu);
    inFlight->released = true;
    if (!insideHotkeyCallback) inFlight->idle.wait(lock, [&] { return inFlight->running == 0; });
  };
}

}  // namespace korvel::recorder
