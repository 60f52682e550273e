#include "autopilot/tabs.h"

#include <gtest/gtest.h>

namespace korvel::autopilot {
namespace {

TEST(ChooseActiveTab, FollowsNewTabsNeverDevToolsAndLeavesClosedOnes) {
  using Url = std::optional<std::string>;
  const struct {
    const char* name;
    std::vector<PageEntry> pages;
    std::string current;
    std::set<std::string> seen;
    std::optional<std::string> want;
    std::set<std::string> seenAfter;
  } cases[] = {
      {"only the current page", {{"A", Url("https://a")}}, "A", {"A"}, std::nullopt, {"A"}},
      {"a link opened a tab", {{"A", Url("https://a")}, {"B", Url("https://b")}}, "A", {"A"}, "B", {"A", "B"}},
      {"the newest unseen tab wins",
       {{"A", Url("https://a")}, {"B", Url("https://b")}, {"C", Url("https://c")}},
       "A",
       {"A"},
       "C",
       {"A", "C"}},
      {"devtools and extensions are never chosen",
       {{"A", Url("https://a")},
        {"B", Url("https://b")},
        {"D", Url("devtools://devtools/x")},
        {"E", Url("chrome-extension://abc/p.html")}},
       "A",
       {"A"},
       "B",
       {"A", "B"}},
      {"unreadable pages are skipped", {{"A", Url("https://a")}, {"B", std::nullopt}}, "A", {"A"}, std::nullopt, {"A"}},
      {"a seen tab is not chosen again",
       {{"A", Url("https://a")}, {"B", Url("https://b")}},
       "A",
       {"A", "B"},
       std::nullopt,
       {"A", "B"}},
      {"the current tab was closed: the last one",
       {{"B", Url("https://b")}, {"D", Url("devtools://devtools/x")}},
       "A",
       {"A", "B"},
       "D",
       {"A", "B", "D"}},
      {"no pages", {}, "A", {"A"}, std::nullopt, {"A"}},
  };
  for (const auto& c : cases) {
    auto seen = c.seen;
    EXPECT_EQ(ChooseActiveTab(c.pages, c.current, seen), c.want) << c.name;
    EXPECT_EQ(seen, c.seenAfter) << c.name;
  }
}

}  // namespace
}  // namespace korvel::autopilot
