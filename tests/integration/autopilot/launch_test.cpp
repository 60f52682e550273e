// Launching the controlled browser on its profile, the throw-away fallback,
// the cookie file across browsers and tab following, with a real Chromium.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "autopilot/controlled_browser.h"
#include "autopilot/cookies.h"
#include "autopilot/tabs.h"
#include "autopilot_fixture.h"
#include "base/files.h"
#include "cdp/find_browser.h"
#include "support/xvfb_server.h"

namespace korvel::autopilot {
namespace {

using namespace std::chrono_literals;

std::string hostName() {
  char host[HOST_NAME_MAX + 1] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

TEST(LaunchBrowser, StaleLockIsClearedAndAHeldProfileFallsBackToATemporaryOne) {
  korvel::testing::TempDir dir;
  const std::string profile = dir.file("browser-profile");
  ASSERT_FALSE(base::MkdirAll(profile));
  // What a crashed browser leaves behind.
  std::filesystem::create_symlink(hostName() + "-999999999", profile + "/SingletonLock");
  std::filesystem::create_symlink("999999999", profile + "/SingletonCookie");
  std::filesystem::create_symlink("/nonexistent/SingletonSocket", profile + "/SingletonSocket");

  const std::string exe = cdp::FindBrowser();
  ASSERT_FALSE(exe.empty());
  LaunchConfig cfg{profile, testing::DisplaylessSwitches()};
  auto first = launchBrowserWithFallback(base::Context::Background(), exe, cfg);
  ASSERT_TRUE(first.ok()) << first.error().text();
  EXPECT_TRUE(first->persistentProfile);
  EXPECT_EQ(first->userDataDir, profile);
  EXPECT_EQ(LiveProfileOwner(profile).has_value(), true) << "the new browser holds its profile";

  auto second = launchBrowserWithFallback(base::Context::Background(), exe, cfg);
  ASSERT_TRUE(second.ok()) << second.error().text();
  EXPECT_FALSE(second->persistentProfile);
  EXPECT_EQ(base::BaseName(second->userDataDir).rfind("korvel-studio-browser-", 0), 0u) << second->userDataDir;
  EXPECT_TRUE(base::IsDir(second->userDataDir));
  auto pages = second->browser->Pages(base::Context::Background());
  EXPECT_TRUE(pages.ok()) << pages.error().text();

  second->cleanup();
  EXPECT_FALSE(base::PathExists(second->userDataDir));
  EXPECT_TRUE(second->browser->Exited());
  first->cleanup();
  EXPECT_TRUE(first->browser->Exited());
  EXPECT_TRUE(base::IsDir(profile)) << "the persistent profile stays";
}

TEST(LaunchBrowser, BothLaunchesFailingLeaveNoTemporaryFolder) {
  korvel::testing::TempDir dir;
  // A temporary folder of its own: a browser of a test running beside this one
  // may have its throw-away profile in the shared one at this very moment.
  const std::string tmp = dir.file("tmp");
  ASSERT_FALSE(base::MkdirAll(tmp));
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string saved = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  LaunchConfig cfg{dir.file("profile"), {}};
  auto r = launchBrowserWithFallback(base::Context::Background(), dir.file("no-such-browser"), cfg);
  if (oldTmp)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(base::ListDir(tmp), std::vector<std::string>{}) << "a temporary profile was left behind";
}

TEST(BrowserCookies, SavedByOneBrowserRestoredIntoAnother) {
  korvel::testing::TempDir dir;
  const std::string file = dir.file("browser-cookies.json");
  const auto ctx = base::Context::Background();
  {
    auto browser = testing::LaunchHeadless(dir.file("p1"));
    ASSERT_NE(browser, nullptr);
    saveBrowserCookies(ctx, *browser, file);  // none yet: no file
    EXPECT_FALSE(base::PathExists(file));
    cdp::CookieParam c;
    c.name = "sid";
    c.value = "sesion-123";
    c.domain = "erp.example";
    c.path = "/";
    c.httpOnly = true;
    c.secure = true;
    c.sameSite = "Lax";
    const double expires =
        std::floor(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()) +
        30 * 86400;
    c.expires = expires;
    ASSERT_FALSE(browser->SetCookies(ctx, {c}));
    saveBrowserCookies(ctx, *browser, file);
  }
  ASSERT_TRUE(base::PathExists(file));
  EXPECT_EQ(korvel::testing::ReadFileOrEmpty(file).find("sesion-123"), std::string::npos);

  auto browser = testing::LaunchHeadless(dir.file("p2"));
  ASSERT_NE(browser, nullptr);
  restoreBrowserCookies(ctx, *browser, file);
  auto cookies = browser->Cookies(ctx);
  ASSERT_TRUE(cookies.ok()) << cookies.error().text();
  ASSERT_EQ(cookies->size(), 1u);
  EXPECT_EQ((*cookies)[0].name, "sid");
  EXPECT_EQ((*cookies)[0].value, "sesion-123");
  EXPECT_TRUE((*cookies)[0].httpOnly);
  EXPECT_EQ((*cookies)[0].sameSite, "Lax");
  EXPECT_GT((*cookies)[0].expires, 0);
  EXPECT_FALSE((*cookies)[0].session);

  // A damaged file changes nothing and reports nothing.
  korvel::testing::WriteFile(file, "korvel-protected:v1:broken");
  restoreBrowserCookies(ctx, *browser, file);
  EXPECT_EQ(browser->Cookies(ctx)->size(), 1u);
}

TEST(DetectNewActiveTab, FollowsATabTheLinkOpenedAndMovesOnWhenItCloses) {
  korvel::testing::TempDir dir;
  testing::PageServer server;
  server.Html("/", R"(<a id="l" href="/other" target="_blank">abrir</a>)");
  server.Html("/other", "<title>otra</title>otra");
  const auto ctx = base::Context::Background();
  auto browser = testing::LaunchHeadless(dir.file("p"));
  ASSERT_NE(browser, nullptr);
  // Pages that were open before the run (the browser's first tab) count as seen.
  std::set<std::string> seen;
  for (const auto& p : browser->Pages(ctx).value()) seen.insert(p.TargetID());
  auto first = browser->NewPage(ctx, server.url("/"));
  ASSERT_TRUE(first.ok()) << first.error().text();
  seen.insert(first->TargetID());

  auto stay = detectNewActiveTab(ctx, *browser, *first, seen);
  EXPECT_FALSE(stay.switchTo);
  EXPECT_EQ(stay.page.TargetID(), first->TargetID());

  auto link = first->WithTimeout(5s).Find(ctx, "#l");
  ASSERT_TRUE(link.ok()) << link.error().text();
  ASSERT_FALSE(link->Click(ctx));
  TabChoice moved;
  for (int i = 0; i < 200 && !moved.switchTo; ++i) {
    std::this_thread::sleep_for(100ms);
    moved = detectNewActiveTab(ctx, *browser, *first, seen);
  }
  ASSERT_TRUE(moved.switchTo);
  ASSERT_FALSE(moved.page.WaitLoad(ctx));
  EXPECT_EQ(moved.page.Info(ctx)->title, "otra");
  EXPECT_FALSE(detectNewActiveTab(ctx, *browser, moved.page, seen).switchTo);

  // The current tab closes: the run carries on in the last tab of the list.
  ASSERT_FALSE(moved.page.Close(ctx));
  TabChoice after;
  for (int i = 0; i < 200; ++i) {
    after = detectNewActiveTab(ctx, *browser, moved.page, seen);
    if (after.switchTo) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(after.switchTo);
  EXPECT_NE(after.page.TargetID(), moved.page.TargetID());
}

// Everything the controlled browser shows is recorded: a frame of the screen
// holds the browser's own bars and then the page, with no info bar or
// translation offer between them. The page is one flat colour so every
// pixel below the toolbar can be checked.
TEST(LaunchBrowser, TheScreenShowsTheToolbarThenOnlyThePage) {
  constexpr int kW = 1024, kH = 640;
  auto x = korvel::testing::XvfbServer::Start(kW, kH);
  ASSERT_TRUE(x.ok()) << x.error().text();
  ::setenv("DISPLAY", (*x)->display().c_str(), 1);
  korvel::testing::TempDir dir;
  testing::PageServer server;
  // A Spanish page without a language attribute: what makes a browser in
  // another language offer a translation.
  server.Html("/", R"(<!doctype html><html><head><meta charset="utf-8"><title>Pedidos</title></head>
<body style="margin:0;background:#00ff00;color:#00ff00;font:18px sans-serif">
<p>Este es el sistema de gestión de pedidos donde los usuarios pueden crear pedidos, revisar facturas
y consultar el estado de los envíos. Seleccione un cliente de la lista y pulse confirmar.</p></body></html>)");
  const auto ctx = base::Context::Background();
  LaunchConfig cfg;
  cfg.profileDir = dir.file("profile");
  cfg.extraSwitches = {
      {"disable-gpu", ""}, {"disable-component-update", ""}, {"window-size", "1024,640"}, {"window-position", "0,0"}};
  auto launched = launchBrowserWithFallback(ctx, cdp::FindBrowser(), cfg);
  ASSERT_TRUE(launched.ok()) << launched.error().text();
  auto page = launched->browser->NewPage(ctx, server.url("/"));
  ASSERT_TRUE(page.ok()) << page.error().text();
  ASSERT_FALSE(page->WaitLoad(ctx));

  // Rows of the screen that are the page's green from edge to edge of the
  // browser window, counted from the bottom up; bars and pop-ups break them.
  auto greenFromTop = [&]() -> int {
    const std::string raw = dir.file("frame.rgb");
    auto grabbed = (*x)->Run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0",
                                        "-video_size", fmt::format("{}x{}", kW, kH), "-i", (*x)->display(), "-frames:v",
                                        "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw});
    if (!grabbed.ok()) return -1;
    auto px = base::ReadFile(raw);
    if (!px.ok() || px->size() != size_t(kW) * kH * 3) return -1;
    auto green = [&](int row) {
      int hits = 0;
      // The middle 80 % of the row: window borders and scroll bars aside.
      for (int col = kW / 10; col < kW * 9 / 10; ++col) {
        const auto* p = reinterpret_cast<const unsigned char*>(px->data()) + (size_t(row) * kW + col) * 3;
        if (p[0] < 40 && p[1] > 215 && p[2] < 40) ++hits;
      }
      return hits >= kW * 8 / 10 - 2;
    };
    // The window's last rows are its frame.
    int row = kH - 4;
    while (row >= 0 && green(row)) --row;
    return row + 1;
  };
  // Bars and offers come a moment after the page: look for a while.
  int top = -1;
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(500ms);
    top = greenFromTop();
    ASSERT_GT(top, 0) << "no frame, or no toolbar above the page";
    // The tab strip and the address bar are about 97 pixels high here; an
    // info bar adds about 57 more.
    EXPECT_LE(top, 120) << "something stands between the toolbar and the page at " << i * 0.5 << " s";
  }
  launched->cleanup();
}

}  // namespace
}  // namespace korvel::autopilot
