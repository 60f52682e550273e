#include "autopilot/page_scripts.h"

#include <fmt/format.h>

#include "autopilot/texts.h"
#include "base/text.h"
#include "embedded/autopilot_scripts.h"

namespace korvel::autopilot {

namespace {

// A smooth scroll may take this much longer than asked before its call gives up.
constexpr auto kScrollSlack = std::chrono::milliseconds(2500);
// Typing pace: a short text one character every 45 ms, a longer one twice as
// fast so it does not drag on in the recording.
constexpr size_t kShortTextChars = 45;
constexpr auto kShortTextKeyPause = std::chrono::milliseconds(45);
constexpr auto kLongTextKeyPause = std::chrono::milliseconds(22);
// A listing walks the whole document; a page that stalls longer is unreadable.
constexpr auto kListingLimit = std::chrono::seconds(20);
constexpr auto kCursorLimit = std::chrono::seconds(5);
constexpr auto kInsertLimit = std::chrono::seconds(5);

}  // namespace

const std::string& PageScript(const std::string& name) {
  static const std::map<std::string, std::string> scripts = [] {
    std::map<std::string, std::string> out;
    for (const auto& [file, data] : embedded::autopilot_scripts()) out.emplace(file, std::string(data));
    return out;
  }();
  static const std::string none;
  auto it = scripts.find(name);
  return it == scripts.end() ? none : it->second;
}

std::string ElementSelector(int id) { return fmt::format("[{}=\"{}\"]", kMarkAttribute, id); }

base::Result<std::vector<api::AgentElement>> extractVisibleElements(const base::Context& ctx, const cdp::Page& page) {
  TRY(auto value, page.WithTimeout(kListingLimit).Evaluate(ctx, PageScript("list_elements.js")));
  if (!value.is_array()) return base::Error("la lista de elementos de la página no es una lista");
  std::vector<api::AgentElement> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_object()) return base::Error("la lista de elementos de la página tiene un valor que no es un objeto");
    auto el = api::AgentElement::fromJson(item);
    if (!el.ok()) return base::Errorf("elemento de la página ilegible: %w", el.error());
    out.push_back(std::move(el.value()));
  }
  return out;
}

void showAICursor(const base::Context& ctx, const cdp::Page& page, int elementId, bool pulse) {
  base::IgnoreError(page.WithTimeout(kCursorLimit).Evaluate(ctx, PageScript("ai_cursor.js"), {elementId, pulse}),
                    "the cursor is decoration: the step is done without it");
}

void smoothScrollBy(const base::Context& ctx, const cdp::Page& page, int distance, int durationMs) {
  auto view = page.WithTimeout(std::chrono::milliseconds(durationMs) + kScrollSlack);
  base::IgnoreError(view.Evaluate(ctx, PageScript("smooth_scroll_by.js"), {distance, durationMs}),
                    "a page that does not scroll is read as it is");
}

bool smoothScrollToElement(const base::Context& ctx, const cdp::Page& page, int elementId, int durationMs) {
  auto view = page.WithTimeout(std::chrono::milliseconds(durationMs) + kScrollSlack);
  auto answer = view.Evaluate(ctx, PageScript("smooth_scroll_to_element.js"), {elementId, durationMs});
  return answer.ok() && answer->is_boolean() && answer->get<bool>();
}

std::chrono::milliseconds TypingPause(size_t characters) {
  return characters <= kShortTextChars ? kShortTextKeyPause : kLongTextKeyPause;
}

base::Error typeHumanPaced(const base::Context& ctx, const cdp::Page& page, const cdp::Element& element,
                           const std::string& text) {
  const auto chars = base::SplitRunes(text);
  if (chars.empty()) return {};
  const auto pause = TypingPause(chars.size());
  for (size_t i = 0; i < chars.size(); ++i) {
    if (page.WithTimeout(kInsertLimit).InsertText(ctx, chars[i])) {
      // The whole text replaces what was typed of it, so no part is doubled.
      if (i > 0) {
        if (base::Error err = element.SelectAll(ctx)) return base::Errorf(kErrTypeFmt, err);
      }
      if (base::Error err = element.EnterText(ctx, text)) return base::Errorf(kErrTypeFmt, err);
      return {};
    }
    ctx.SleepFor(pause);
  }
  return {};
}

}  // namespace korvel::autopilot
