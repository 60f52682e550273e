// The studio program under a real window manager (openbox) on a private X
// screen: after the floating bar the window comes back at the size and place
// it had. The window manager re-decorates the window a moment after the bar
// has let go; a window sized and centred meanwhile came back at its minimum
// size, low. The bar takes no strip of the screen from the other programs.
// The test waits for each of the window manager's answers, never a set time.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "studio_process.h"
#include "support/platform_bridge_client.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"

namespace korvel::platform {
namespace {

using namespace std::chrono_literals;

TEST(StudioWindowManagerTest, AfterTheFloatingBarTheWindowHasItsSizeAndPlaceAgain) {
  if (base::LookPath("openbox").empty()) GTEST_SKIP() << "openbox is not installed";
  // A laptop screen: the bar's 112-pixel strip is more than the window's spare height.
  auto xvfb = testing::XvfbServer::Start(1366, 768);
  ASSERT_TRUE(xvfb.ok()) << xvfb.error().text();
  const testing::XvfbServer& x = *xvfb.value();
  testing::TempDir home;
  base::ProcessOptions wmOpts;
  wmOpts.extra_env = {x.envEntry(), "HOME=" + home.path()};
  auto wm = base::Process::Start(base::Context::Background(), "openbox", {}, wmOpts);
  ASSERT_TRUE(wm.ok()) << wm.error().text();
  auto workArea = [&] { return x.Run("xprop", {"-root", "_NET_WORKAREA"}).value(); };
  for (int i = 0; i < 100 && workArea().find("= 0, 0, 1366, 768") == std::string::npos; ++i) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_THAT(workArea(), ::testing::HasSubstr("= 0, 0, 1366, 768"));

  StudioProcess studio(home.path(), x.display());
  ASSERT_FALSE(studio.WaitLaunchAddress().empty()) << (studio.proc ? studio.proc->Output() : "");
  // The window took the printed line's code privately; this test drives the
  // studio through the address its launcher got.
  const std::string launch = studio.LauncherAddress();
  ASSERT_FALSE(launch.empty()) << (studio.proc ? studio.proc->Output() : "");
  testing::BridgeClient bridge(launch);
  ASSERT_TRUE(bridge.Launch());
  std::string window;
  for (int i = 0; i < 300 && window.empty(); ++i) {
    auto found = x.Run("xdotool", {"search", "--name", "^KORVEL Studio$"});
    if (found.ok()) window = base::TrimSpace(found.value()).substr(0, base::TrimSpace(found.value()).find('\n'));
    if (window.empty()) std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(window.empty());
  auto geometry = [&] { return x.Run("xwininfo", {"-id", window}).value(); };
  auto line = [](const std::string& info, const char* key) {
    size_t at = info.find(key);
    return at == std::string::npos ? std::string() : base::TrimSpace(info.substr(at, info.find('\n', at) - at));
  };
  auto shape = [&](const std::string& info) {
    return line(info, "Absolute upper-left X") + " " + line(info, "Absolute upper-left Y") + " " + line(info, "Width") +
           " " + line(info, "Height");
  };
  // The same answer twice in a row: the window manager has placed the window.
  auto settled = [&] {
    std::string last, now;
    for (int i = 0; i < 60; ++i) {
      now = shape(geometry());
      if (now == last) break;
      last = now;
      std::this_thread::sleep_for(250ms);
    }
    return now;
  };
  // Placed and decorated: the window manager has set the frame.
  ASSERT_TRUE(testing::Eventually(
      [&] {
        return x.Run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}).value().find(" = ") != std::string::npos;
      },
      30s));
  const std::string before = settled();
  EXPECT_THAT(before, ::testing::HasSubstr("Width: 1180"));

  ASSERT_TRUE(bridge.Call("EnterFloatingBar").contains("result"));
  EXPECT_THAT(settled(), ::testing::HasSubstr("Width: 520 Height: 112"));
  EXPECT_THAT(workArea(), ::testing::HasSubstr("= 0, 0, 1366, 768"));  // the bar takes no strip from the programs

  ASSERT_TRUE(bridge.Call("ExitFloatingBar").contains("result"));
  // The window manager's answer: the strip given back to the work area, then
  // the window back where it was (re-decorated, so it may pass through other
  // places first), and staying there.
  EXPECT_TRUE(testing::Eventually([&] { return workArea().find("= 0, 0, 1366, 768") != std::string::npos; }, 30s))
      << workArea();
  EXPECT_TRUE(testing::Eventually([&] { return shape(geometry()) == before; }, 30s)) << shape(geometry());
  EXPECT_EQ(settled(), before);
  EXPECT_FALSE(studio.Terminate());
}

}  // namespace
}  // namespace korvel::platform
