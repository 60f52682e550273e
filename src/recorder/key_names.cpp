#include "recorder/key_names.h"

#include <cctype>
#include <map>

namespace korvel::recorder {
namespace {

// The X keysym names a keycap spells differently.
const std::map<std::string, std::string>& keyLabels() {
  static const std::map<std::string, std::string> labels = {
      {"Return", "Intro"},  {"KP_Enter", "Intro"},
      {"Escape", "Esc"},    {"BackSpace", "Retroceso"},
      {"Tab", "Tab"},       {"ISO_Left_Tab", "Tab"},
      {"space", "Espacio"}, {"Delete", "Supr"},
      {"Insert", "Insert"}, {"Home", "Inicio"},
      {"End", "Fin"},       {"Prior", "RePág"},
      {"Next", "AvPág"},    {"Up", "↑"},
      {"Down", "↓"},        {"Left", "←"},
      {"Right", "→"},       {"Print", "ImprPant"},
      {"comma", ","},       {"period", "."},
      {"minus", "-"},       {"plus", "+"},
      {"equal", "="},       {"slash", "/"},
      {"backslash", "\\"},  {"semicolon", ";"},
      {"apostrophe", "'"},  {"grave", "`"},
      {"bracketleft", "["}, {"bracketright", "]"},
      {"less", "<"},        {"ntilde", "Ñ"},
      {"KP_Add", "+"},      {"KP_Subtract", "-"},
      {"KP_Multiply", "*"}, {"KP_Divide", "/"},
      {"masculine", "º"},   {"exclamdown", "¡"},
      {"ccedilla", "Ç"},    {"dead_acute", "´"},
      {"dead_grave", "`"},  {"Menu", "Menú"},
  };
  return labels;
}

std::string keyLabel(const std::string& name) {
  const auto& labels = keyLabels();
  if (auto it = labels.find(name); it != labels.end()) return it->second;
  if (name.size() == 1) return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
  if (name.rfind("KP_", 0) == 0 && name.size() == 4) return name.substr(3);  // KP_1
  return name;  // F5, Pause...
}

}  // namespace

std::string KeyCombo(const platform::KeyStroke& key, bool allKeys) {
  if (key.key.empty()) return "";
  const bool shortcut = key.ctrl || key.alt || key.super;
  if (!shortcut && !allKeys) return "";
  if (!shortcut && !key.shift && (key.key == "F9" || key.key == "F10")) return "";
  std::string out;
  auto add = [&out](const char* part) {
    if (!out.empty()) out += "+";
    out += part;
  };
  if (key.ctrl) add("Ctrl");
  if (key.alt) add("Alt");
  if (key.super) add("Super");
  if (key.shift) add("Mayús");
  add(keyLabel(key.key).c_str());
  return out;
}

}  // namespace korvel::recorder
