// recorder/hotkeys.h: the system-wide F9 (pause) and F10 (stop) keys that work
// while the studio window is hidden behind its floating bar.
#pragma once

#include <functional>

#include "platform/desktop.h"

namespace korvel::recorder {

inline constexpr int kHotkeyPauseID = 9001;  // F9
inline constexpr int kHotkeyStopID = 9002;  // F10

// Registers F9 and F10. Every press (key repeats included) starts its callback
// on a new thread, so a slow callback never holds up the next key; an absent
// callback is skipped. The answer releases the keys: no press starts a
// callback after it, and it waits for the callbacks still running, unless it
// is called from one of them.
std::function<void()> StartHotkeys(platform::Desktop& desktop, std::function<void()> onPause,
                                   std::function<void()> onStop);

// What one hotkey message does: the callback for its id, or nothing.
std::function<void()> HotkeyAction(int id, const std::function<void()>& onPause, const std::function<void()>& onStop);

}  // namespace korvel::recorder
