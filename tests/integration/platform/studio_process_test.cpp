// The studio program itself: without a display it serves the page and prints
// its address; with one it opens the "KORVEL Studio" window. Both end cleanly
// on SIGTERM.
#include <gmock/gmock.h>
#include <unistd.h>

#include "base/text.h"
#include "studio_process.h"
#include "support/platform_bridge_client.h"
#include "support/xvfb_server.h"

namespace korvel::platform {
namespace {

TEST(StudioProcessTest, WithoutADisplayServesThePageToABrowser) {
  testing::TempDir home;
  StudioProcess studio(home.path(), "");
  ASSERT_TRUE(studio.proc);
  std::string launch = studio.WaitLaunchAddress();
  ASSERT_THAT(launch, ::testing::MatchesRegex("http://127\\.0\\.0\\.1:[0-9]+/\\?launch=[0-9a-f]{64}"))
      << studio.proc->Output();

  auto args = HeadlessChromiumArgs(home.file("chromium"));
  args.push_back("--dump-dom");
  args.push_back(launch);
  auto dom = base::RunCombined(base::Context::Background(), "chromium", args);
  // The browser followed the launch redirect with its new cookie and got the
  // embedded page (the address without the cookie is refused).
  EXPECT_THAT(dom.value(), ::testing::HasSubstr("<title>KORVEL Studio</title>"));
  // The page loads its one bundled script, which ran (it builds the navigation).
  EXPECT_THAT(dom.value(), ::testing::HasSubstr(R"(<script type="module" src="app.js">)"));
  EXPECT_THAT(dom.value(), ::testing::HasSubstr(R"(<div class="nav-caption">Panel</div>)"));
  EXPECT_THAT(dom.value(), ::testing::Not(::testing::HasSubstr("acceso denegado")));
  // The printed code is spent: anyone who reads the line later gets nothing.
  testing::BridgeClient reader(launch);
  EXPECT_FALSE(reader.Launch());

  EXPECT_TRUE(studio.Terminate().ok());
  // The launch line is the only thing the process writes.
  EXPECT_EQ(studio.proc->Output(), "KORVEL Studio: " + launch + "\n");
}

TEST(StudioProcessTest, WithADisplayOpensTheStudioWindow) {
  auto xvfb = testing::XvfbServer::Start(1280, 800);
  ASSERT_TRUE(xvfb.ok()) << xvfb.error().text();
  testing::TempDir home;
  StudioProcess studio(home.path(), xvfb.value()->display());
  ASSERT_TRUE(studio.proc);
  // The window opens its page with a code of its own: the printed line,
  // which may land in a journal, carries none.
  const std::string printed = studio.WaitLaunchAddress();
  EXPECT_THAT(printed, ::testing::MatchesRegex("http://127\\.0\\.0\\.1:[0-9]+/")) << studio.proc->Output();
  // The program that started it got one, good once.
  const std::string launcher = studio.LauncherAddress();
  ASSERT_TRUE(launcher.starts_with(printed + "?launch=")) << launcher;
  testing::BridgeClient own(launcher), again(launcher);
  EXPECT_TRUE(own.Launch());
  EXPECT_FALSE(again.Launch());

  std::string found;
  for (int i = 0; i < 300 && found.empty(); ++i) {
    auto r = xvfb.value()->Run("xdotool", {"search", "--name", "^KORVEL Studio$"});
    if (r.ok())
      found = base::TrimSpace(r.value());
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(found.empty()) << "no window titled KORVEL Studio";
  std::string window = found.substr(0, found.find('\n'));
  std::string geometry;
  for (int i = 0; i < 200; ++i) {
    geometry = xvfb.value()->Run("xdotool", {"getwindowgeometry", window}).value();
    if (geometry.find("1180x760") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_THAT(geometry, ::testing::HasSubstr("Geometry: 1180x760"));

  // SIGTERM closes the window like the user would, and the process ends well.
  EXPECT_TRUE(studio.Terminate().ok()) << studio.proc->Output();
}

}  // namespace
}  // namespace korvel::platform
