/*
 * Chooses which open browser page to follow. The browser's listing becomes plain id and address
 * entries, the choice is made on those alone, and the chosen id is turned back into a page. The
 * caller's `seen` set carries the memory between calls.
 */
#include "autopilot/tabs.h"

#include <chrono>

#include "base/text.h"

namespace korvel::autopilot {

std::optional<std::string> ChooseActiveTab(const std::vector<PageEntry>& pages, const std::string& currentId,
                                           std::set<std::string>& seen) {
  if (pages.empty()) return std::nullopt;
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
    // A page whose address could not be read is passed over without being marked, so a later call
    // can still choose it.
    if (seen.count(it->id) || !it->url) continue;
    if (base::StartsWith(*it->url, "devtools://") || base::StartsWith(*it->url, "chrome-extension://")) continue;
    seen.insert(it->id);
    return it->id;
  }
  for (const auto& p : pages) {
    if (p.id == currentId) return std::nullopt;
  }
  seen.insert(pages.back().id);
  return pages.back().id;
}

TabChoice detectNewActiveTab(const base::Context& ctx, cdp::Browser& browser, const cdp::Page& current,
                             std::set<std::string>& seen) {
  auto pages = browser.Pages(ctx);
  if (!pages.ok() || pages->empty()) return {false, current};
  std::vector<PageEntry> entries;
  for (const auto& p : *pages) {
    // The limit applies to each page by itself; on failure the entry keeps its id, which the
    // lookup of the current page needs.
    auto info = p.WithTimeout(std::chrono::seconds(5)).Info(ctx);
    entries.push_back({p.TargetID(), info.ok() ? std::optional<std::string>(info->url) : std::nullopt});
  }
  auto chosen = ChooseActiveTab(entries, current.TargetID(), seen);
  if (!chosen) return {false, current};
  return {true, browser.PageFor(*chosen)};
}

}  // namespace korvel::autopilot
