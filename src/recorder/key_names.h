// recorder/key_names.h: a key press as a tutorial's viewer reads it on a
// keycap ("Ctrl+Mayús+P", with the names of a Spanish keyboard), and which
// presses are shortcuts worth showing.
#pragma once

#include <string>

#include "platform/desktop.h"

namespace korvel::recorder {

// "Ctrl+Mayús+P" for Ctrl, Shift and p; "" when the press is not shown: plain
// typing (no Ctrl, Alt or Super held) unless `allKeys`, which shows every
// press ("A", "Intro"). The studio's own F9 and F10 are never shown alone.
std::string KeyCombo(const platform::KeyStroke& key, bool allKeys);

}  // namespace korvel::recorder
