#include "recorder/hotkeys.h"

#include <thread>

namespace korvel::recorder {

std::function<void()> hotkeyAction(int id, const std::function<void()>& onPause, const std::function<void()>& onStop) {
  if (id == kHotkeyPauseID) return onPause;
  if (id == kHotkeyStopID) return onStop;
  return {};
}

std::function<void()> StartHotkeys(platform::Desktop& desktop, std::function<void()> onPause,
                                   std::function<void()> onStop) {
  auto handler = [onPause = std::move(onPause), onStop = std::move(onStop)](int id) {
    auto action = hotkeyAction(id, onPause, onStop);
    if (action) std::thread(std::move(action)).detach();
  };
  return desktop.RunHotkeyLoop({{kHotkeyPauseID, platform::HotkeyKey::F9}, {kHotkeyStopID, platform::HotkeyKey::F10}},
                               std::move(handler));
}

}  // namespace korvel::recorder
