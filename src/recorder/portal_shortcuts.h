// recorder/portal_shortcuts.h: F9 and F10 in a Wayland session, where no
// program may grab keys for the whole desktop, through the desktop portal's
// GlobalShortcuts. The studio binds its two shortcuts suggesting F9 and F10;
// the desktop may ask the user first, or give other keys, and signals every
// press.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/desktop.h"

namespace korvel::recorder {

inline constexpr const char* kGlobalShortcuts = "org.freedesktop.portal.GlobalShortcuts";

// One shortcut as the portal is asked to bind it.
struct PortalShortcut {
  std::string id;
  std::string description;  // shown in the desktop's shortcut settings
  std::string preferred_trigger;  // the key suggested, in the portal's notation
  bool operator==(const PortalShortcut&) const = default;
};

// The shortcuts for `keys`: F9 "pausar" and F10 "detener", with their
// descriptions, in the order of `keys`.
std::vector<PortalShortcut> PortalShortcutsFor(const std::vector<platform::HotkeyBinding>& keys);

// The binding id of the portal's shortcut `shortcutId` among `keys`; 0 when
// it names none of them.
int HotkeyIdOf(const std::vector<platform::HotkeyBinding>& keys, const std::string& shortcutId);

// Whether the session bus has a portal that offers GlobalShortcuts.
bool PortalOffersGlobalShortcuts();

// Binds `keys` through the portal and calls `onHotkey` with a binding's id for
// every press, on a thread of its own. The binding runs on that thread too (a
// dialog of the desktop may wait for the user); its failure is logged. The
// answer stops listening, closes the portal session and waits for the thread.
// An error, at once, when there is no session bus or the portal does not
// offer GlobalShortcuts.
base::Result<std::function<void()>> RunPortalHotkeyLoop(std::vector<platform::HotkeyBinding> keys,
                                                        std::function<void(int id)> onHotkey);

}  // namespace korvel::recorder
