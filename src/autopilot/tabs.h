// autopilot/tabs.h: following the tab a page opened. A link with a new
// window target leaves the agent looking at a stale page unless the runner
// switches to the new tab; the set of pages already seen keeps it from
// switching back and forth.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/context.h"
#include "cdp/browser.h"
#include "cdp/page.h"

namespace korvel::autopilot {

// One open page; `url` is none when its information could not be read.
struct PageEntry {
  std::string id;
  std::optional<std::string> url;
};

// The page to switch to, from the open pages in the browser's order: the
// newest unseen page that is not a DevTools or extension page, else none
// while the current page is open, else the last page. A chosen page is added
// to `seen`.
std::optional<std::string> ChooseActiveTab(const std::vector<PageEntry>& pages, const std::string& currentId,
                                           std::set<std::string>& seen);

struct TabChoice {
  bool switchTo = false;
  cdp::Page page;  // the page to use from now on
};

// ChooseActiveTab over the browser's pages; a failed listing keeps the current page.
TabChoice detectNewActiveTab(const base::Context& ctx, cdp::Browser& browser, const cdp::Page& current,
                             std::set<std::string>& seen);

}  // namespace korvel::autopilot
