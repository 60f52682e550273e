#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/desktop_x11.h"
#include "recorder/hotkeys.h"
#include "recorder/windows.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"
#include "test_window.h"
#include "x11_screen_test.h"

namespace korvel::recorder {
namespace {

using DesktopX11Test = X11ScreenTest;
using namespace std::chrono_literals;

TEST_F(DesktopX11Test, ListsFocusesAndMeasuresRealWindows) {
  testwin::TestWindow editor(xvfb->display(), "Editor — notas", 100, 50, 320, 180);
  testwin::TestWindow twin(xvfb->display(), "Editor — notas", 0, 0, 100, 100);
  testwin::TestWindow wide(xvfb->display(), "Wide", 500, 200, 400, 200);
  testwin::TestWindow hidden(xvfb->display(), "Hidden", 10, 10, 100, 100);
  testwin::TestWindow popup(xvfb->display(), "Popup", 10, 10, 100, 100, /*overrideRedirect=*/true);
  testwin::TestWindow dock(xvfb->display(), "Dock", 0, 0, 640, 30);
  testwin::TestWindow studio(xvfb->display(), "KORVEL Studio", 0, 0, 200, 100);
  testwin::TestWindow minimised(xvfb->display(), "Minimised", 20, 20, 200, 100);
  ASSERT_TRUE(editor.ok());
  dock.setType("_NET_WM_WINDOW_TYPE_DOCK");
  minimised.markIconic();  // unmapped but iconic: still a window the user has open
  for (auto* w : {&editor, &twin, &wide, &popup, &dock, &studio}) w->map();

  auto titles = ListOpenWindows(*desktop);
  EXPECT_EQ(*titles, (std::vector<std::string>{"Editor — notas", "Minimised", "Wide"}));

  auto b = FocusAndMeasureWindow(*desktop, "Wide");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(*b, (WindowBounds{500, 200, 140, 160}));  // clipped at the right and bottom edges

  EXPECT_FALSE(FocusAndMeasureWindow(*desktop, "Hidden").has_value());
  EXPECT_FALSE(FocusAndMeasureWindow(*desktop, "wide").has_value());
  EXPECT_EQ(desktop->PrimaryScreenSize().width, 640);
  EXPECT_EQ(desktop->PrimaryScreenSize().height, 360);

  // A window that went away answers nothing rather than ending the process.
  platform::WindowRect r;
  EXPECT_FALSE(desktop->GetWindowRect(0x7fffff0, r));
  EXPECT_EQ(desktop->WindowTitle(0x7fffff0), "");
  EXPECT_FALSE(desktop->IsVisible(0x7fffff0));
}

TEST_F(DesktopX11Test, ReadsButtonsAndCursor) {
  // X numbers the buttons 1 for left and 3 for right. The press is held without a release so that
  // the state can be polled.
  xdotool({"mousemove", "200", "120", "mousedown", "3"});
  EXPECT_TRUE(desktop->ButtonsDown().right);
  EXPECT_FALSE(desktop->ButtonsDown().left);
  int x = 0, y = 0;
  ASSERT_TRUE(desktop->CursorPosition(x, y));
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 120);
  xdotool({"mouseup", "3", "mousedown", "1"});
  EXPECT_TRUE(desktop->ButtonsDown().left);
  xdotool({"mouseup", "1"});
  EXPECT_FALSE(desktop->ButtonsDown().left);
}

// Keys typed anywhere reach the key loop with the modifiers held; a modifier
// on its own is not a press; the pointer's picture is there to draw.
TEST_F(DesktopX11Test, KeyStrokesArriveWithTheirModifiersAndThePointerHasAPicture) {
  std::mutex mu;
  std::vector<platform::KeyStroke> keys;
  auto stop = desktop->RunKeyStrokeLoop([&](const platform::KeyStroke& k) {
    std::lock_guard lock(mu);
    keys.push_back(k);
  });
  ASSERT_TRUE(stop) << "the X server does not report key presses";
  auto count = [&] {
    std::lock_guard lock(mu);
    return keys.size();
  };
  // The loop selects its events on a connection of its own: press until it hears.
  bool heard = false;
  for (int i = 0; i < 50 && !heard; ++i) {
    xdotool({"key", "x"});
    heard = testing::Eventually([&] { return count() > 0; }, 200ms);
  }
  ASSERT_TRUE(heard) << "no key press reached the loop";
  const size_t before = count();
  xdotool({"key", "ctrl+shift+p"});
  ASSERT_TRUE(testing::Eventually([&] { return count() >= before + 1; }, 10s));
  stop();
  {
    std::lock_guard lock(mu);
    ASSERT_EQ(keys.size(), before + 1) << "Ctrl and Shift were reported as presses of their own";
    const platform::KeyStroke& k = keys.back();
    EXPECT_EQ(k.key, "p");
    EXPECT_TRUE(k.ctrl);
    EXPECT_TRUE(k.shift);
    EXPECT_FALSE(k.alt);
    EXPECT_EQ(keys.front().key, "x");
    EXPECT_FALSE(keys.front().ctrl);
  }
  auto cursor = desktop->CurrentCursor();
  ASSERT_TRUE(cursor.has_value());
  EXPECT_GT(cursor->width, 0);
  EXPECT_EQ(cursor->argb.size(), static_cast<size_t>(cursor->width * cursor->height));
}

struct Counter {
  std::atomic<int> pauses{0}, stops{0};
  // At least `p` pauses and `s` stops have arrived.
  bool reached(int p, int s) const { return pauses >= p && stops >= s; }
};

TEST_F(DesktopX11Test, F9AndF10ReachTheirCallbacksEvenWithNumLock) {
  Counter c;
  auto stop = StartHotkeys(
      *desktop, [&] { ++c.pauses; }, [&] { ++c.stops; });
  // The grab is made on the hotkey thread; give it a moment, then press.
  bool reached = false;
  for (int i = 0; i < 50 && !reached; ++i) {
    xdotool({"key", "F9"});
    reached = testing::Eventually([&] { return c.reached(1, 0); }, 200ms);
  }
  ASSERT_TRUE(reached) << "F9 never reached the pause callback";
  xdotool({"key", "F10"});
  ASSERT_TRUE(testing::Eventually([&] { return c.reached(1, 1); }, 10s));
  xdotool({"key", "Num_Lock", "F9", "Num_Lock"});
  ASSERT_TRUE(testing::Eventually([&] { return c.reached(2, 1); }, 10s)) << "F9 with Num Lock on was not delivered";
  stop();
  stop();  // a second call does nothing
}

// The X server going away while F9 and F10 are held and presses are read:
// the desktop says so once and answers "nothing there" from then on, the
// process goes on (Xlib's own handler would end it from the hotkey thread),
// and the desktop still goes away cleanly.
TEST_F(DesktopX11Test, ALostServerIsReportedOnceAndTheProcessGoesOn) {
  std::atomic<int> reports{0};
  desktop->SetOnConnectionLost([&] { ++reports; });
  std::atomic<int> pauses{0};
  auto releaseKeys = StartHotkeys(
      *desktop, [&] { ++pauses; }, [] {});
  auto stopPresses = desktop->RunMousePressLoop([](const platform::MousePress&) {});
  ASSERT_TRUE(stopPresses);
  {
    // Its own connection is not the desktop's: it goes before the server does.
    testwin::TestWindow editor(xvfb->display(), "Editor", 10, 10, 200, 100);
    editor.map();
    ASSERT_TRUE(testing::Eventually([&] { return desktop->FindWindowByTitle("Editor").has_value(); }, 10s));
  }
  // The hotkey loop is up (a server lost while a connection is still being
  // opened ends the process the studio's way, which this test is not about).
  ASSERT_TRUE(testing::Eventually(
      [&] {
        xdotool({"key", "F9"});
        return pauses.load() > 0;
      },
      20s));

  xvfb->Stop();
  // The loops meet the loss on their own; the desktop's connection on its next call.
  ASSERT_TRUE(testing::Eventually(
      [&] {
        (void)desktop->TopLevelWindows();
        return reports.load() > 0;
      },
      20s));
  EXPECT_TRUE(desktop->TopLevelWindows().empty());
  EXPECT_FALSE(desktop->FindWindowByTitle("Editor").has_value());
  int x = 0, y = 0;
  EXPECT_FALSE(desktop->CursorPosition(x, y));
  releaseKeys();
  stopPresses();
  desktop.reset();
  EXPECT_EQ(reports.load(), 1);
}

}  // namespace
}  // namespace korvel::recorder
