#include <gtest/gtest.h>

#include "recorder/windows.h"
#include "support/scripted_desktop.h"

namespace korvel::recorder {
namespace {

using korvel::testing::ScriptedDesktop;

TEST(ListOpenWindows, KeepsListableTitlesOnceAndSorted) {
  ScriptedDesktop d;
  d.windows = {
      {1, "editor - notes.txt"},
      {2, "Terminal"},
      {3, "Terminal"},  // same title twice: listed once
      {4, "Palette", true, /*tool=*/true},  // tool window
      {5, "Hidden", /*visible=*/false},  // not shown
      {6, "   \t "},  // blank title
      {7, "KORVEL Studio"},  // the studio itself
      {8, "Program Manager"},  // the desktop
      {9, "  Zebra  "},  // trimmed
      {10, "Minimised", true, false, true},  // minimised windows are still listable
      {11, std::string("Cut\0tail", 8)},  // the title ends at its first NUL
  };
  auto titles = ListOpenWindows(d);
  EXPECT_TRUE(titles.ok());
  EXPECT_EQ(*titles, (std::vector<std::string>{"Cut", "Minimised", "Terminal", "Zebra", "editor - notes.txt"}));

  ScriptedDesktop empty;
  empty.windows = {{1, "KORVEL Studio"}};
  EXPECT_TRUE(ListOpenWindows(empty)->empty());
}

TEST(VisibleWindowTitle, AnswersTitleAndWhetherListable) {
  ScriptedDesktop d;
  d.windows = {{1, " Calc "}, {2, "Tool", true, true}};
  EXPECT_EQ(visibleWindowTitle(d, 1), std::make_pair(std::string("Calc"), true));
  EXPECT_FALSE(visibleWindowTitle(d, 2).second);
  EXPECT_FALSE(visibleWindowTitle(d, 99).second);  // gone
}

TEST(ClipToScreen, ClipsRoundsAndRejectsSmallWindows) {
  const struct {
    platform::WindowRect in;
    std::optional<WindowBounds> out;
  } cases[] = {
      {{100, 50, 900, 650}, WindowBounds{100, 50, 800, 600}},
      {{1500, 100, 2100, 500}, WindowBounds{1500, 100, 420, 400}},  // beyond the right edge
      {{-10, -20, 301, 203}, WindowBounds{0, 0, 300, 202}},  // negative corner, odd sides
      {{0, 0, 63, 500}, std::nullopt},  // 63 wide → 62: too small
      {{0, 0, 64, 64}, WindowBounds{0, 0, 64, 64}},
      {{0, 0, 65, 500}, WindowBounds{0, 0, 64, 500}},
      {{100, 1050, 500, 1300}, std::nullopt},  // only 30 rows on screen
  };
  for (const auto& c : cases) {
    auto got = ClipToScreen(c.in, 1920, 1080);
    EXPECT_EQ(got, c.out) << c.in.left << "," << c.in.top << " " << c.in.right << "," << c.in.bottom;
  }
  // An unknown screen size does not clip the far edges.
  EXPECT_EQ(ClipToScreen({0, 0, 4000, 3000}, 0, 0), (WindowBounds{0, 0, 4000, 3000}));
}

TEST(FocusAndMeasureWindow, RestoresRaisesAndMeasuresTheExactTitle) {
  ScriptedDesktop d;
  d.windows = {{1, "Browser", true, true},  // tool window with the title: skipped
               {2, "browser"},  // other case: not the one
               {3, "Browser", true, false, true, {1500, 100, 2100, 500}},
               {4, "Browser"}};
  auto b = FocusAndMeasureWindow(d, "Browser");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(*b, (WindowBounds{1500, 100, 420, 400}));
  EXPECT_EQ(d.calls, (std::vector<std::string>{"restore 3", "front 3"}));

  d.calls.clear();
  EXPECT_FALSE(FocusAndMeasureWindow(d, "Nothing").has_value());
  EXPECT_FALSE(FocusAndMeasureWindow(d, "Brow").has_value());
  EXPECT_TRUE(d.calls.empty());

  ScriptedDesktop narrow;
  narrow.windows = {{1, "Narrow", true, false, false, {0, 0, 63, 400}}};
  EXPECT_FALSE(FocusAndMeasureWindow(narrow, "Narrow").has_value());
  EXPECT_EQ(narrow.calls, (std::vector<std::string>{"front 1"}));  // not minimised: no restore
}

TEST(StudioCaptureExclusion, TargetsTheStudioWindow) {
  ScriptedDesktop d;
  d.windows = {{1, "Other"}, {5, "KORVEL Studio"}};
  SetStudioCaptureExcluded(d, true);
  SetStudioCaptureExcluded(d, false);
  EXPECT_EQ(d.calls, (std::vector<std::string>{"exclude 5 on", "exclude 5 off"}));
  ScriptedDesktop none;
  SetStudioCaptureExcluded(none, true);
  EXPECT_TRUE(none.calls.empty());
  EXPECT_EQ(PrimaryScreenSize(d), std::make_pair(1920, 1080));
}

}  // namespace
}  // namespace korvel::recorder
