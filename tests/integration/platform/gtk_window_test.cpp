// The real window under a private X screen: GTK shows the embedded page
// through the bridge, the page calls GetStatus, window operations made from
// another thread are done when they return, and SIGTERM closes it all after
// the shutdown callback.
#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "base/text.h"
#include "embedded/frontend.h"
#include "platform/gtk_shell.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"

// GTK, fontconfig and WebKit keep caches for the life of the process that the
// leak checker reports at exit; this program runs nothing else of ours that
// the bridge tests do not already check for leaks.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace korvel::platform {
namespace {

using base::Json;

struct Observed {
  std::mutex mu;
  std::condition_variable cv;
  int status_calls = 0;
  bool started = false, shut_down = false;
  base::Context ctx = base::Context::Background();

  template <typename Pred>
  bool wait(Pred pred, std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, limit, pred);
  }
};

// Distinct colours in the window's area (1180x760 centred on 1280x800): an
// empty window is one flat colour, a drawn page has text and edges.
int coloursInWindow(const testing::XvfbServer& x, const std::string& png) {
  auto r = x.Run("convert", {png, "-crop", "1180x760+50+20", "+repage", "-format", "%k", "info:"});
  return r.ok() ? std::atoi(base::TrimSpace(r.value()).c_str()) : 0;
}

std::string pixel(const testing::XvfbServer& x, const std::string& png, int px, int py) {
  auto r =
      x.Run("convert", {png, "-format", "%[pixel:p{" + std::to_string(px) + "," + std::to_string(py) + "}]", "info:"});
  return base::TrimSpace(r.value());
}

std::string geometryOf(const testing::XvfbServer& x, const std::string& window) {
  return x.Run("xdotool", {"getwindowgeometry", window}).value();
}

TEST(GtkWindowTest, ShowsThePageAndCarriesOutWindowOperations) {
  auto xvfb = testing::XvfbServer::Start(1280, 800);
  ASSERT_TRUE(xvfb.ok()) << xvfb.error().text();
  const testing::XvfbServer& x = *xvfb.value();
  ::setenv("DISPLAY", x.display().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  // The desktop's recent files of this test alone (read once per process, before GTK starts).
  testing::TempDir data;
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  ASSERT_TRUE(GtkShell::OpenDisplay());

  Observed seen;
  AppOptions o;
  o.title = "KORVEL Studio";
  o.width = 1180;
  o.height = 760;
  o.min_width = 960;
  o.min_height = 640;
  o.background = {15, 17, 23, 1};
  o.assets = &embedded::frontend();
  o.on_startup = [&](const base::Context& ctx) {
    std::lock_guard<std::mutex> lock(seen.mu);
    seen.started = true;
    seen.ctx = ctx;
  };
  o.on_shutdown = [&](const base::Context&) {
    std::lock_guard<std::mutex> lock(seen.mu);
    seen.shut_down = true;
  };
  o.methods = {{"GetStatus", [&](const Json&) -> base::Result<Json> {
                  {
                    std::lock_guard<std::mutex> lock(seen.mu);
                    ++seen.status_calls;
                  }
                  seen.cv.notify_all();
                  return Json{{"connected", false}, {"ffmpeg_ready", true}, {"ffmpeg_path", "/usr/bin/ffmpeg"}};
                }}};

  GtkShell shell;
  testing::TempDir dir;
  std::string failure;
  std::thread driver([&] {
    auto fail = [&](const std::string& why) {
      failure = why;
      ::kill(::getpid(), SIGTERM);
    };
    if (!seen.wait([&] { return seen.status_calls > 0; }, std::chrono::seconds(90))) {
      return fail("the page never called GetStatus");
    }
    auto found = x.Run("xdotool", {"search", "--name", "^KORVEL Studio$"});
    if (!found.ok()) return fail("no window titled KORVEL Studio");
    std::string window = base::TrimSpace(found.value());
    window = window.substr(0, window.find('\n'));

    // The screenshot shows the page drawn inside the window, and the screen
    // around the window untouched.
    const std::string shot = dir.file("screen.png");
    int colours = 0;
    for (int i = 0; i < 200 && colours <= 50; ++i) {
      (void)x.Run("import", {"-window", "root", shot});  // a failed shot counts no colours: tried again
      colours = coloursInWindow(x, shot);
      if (colours <= 50) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(colours, 50);
    EXPECT_EQ(pixel(x, shot, 10, 10), "srgb(0,0,0)");
    EXPECT_THAT(geometryOf(x, window), ::testing::HasSubstr("Geometry: 1180x760"));

    // Operations from this thread are done when they return.
    shell.WindowSetMinSize(seen.ctx, 420, 96);
    shell.WindowSetSize(seen.ctx, 520, 112);
    shell.WindowSetPosition(seen.ctx, 40, 24);
    std::string small;
    for (int i = 0; i < 200; ++i) {
      small = geometryOf(x, window);
      if (small.find("520x112") != std::string::npos && small.find("40,24") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_THAT(small, ::testing::HasSubstr("Position: 40,24"));
    EXPECT_THAT(small, ::testing::HasSubstr("Geometry: 520x112"));
    shell.WindowSetMinSize(seen.ctx, 960, 640);
    shell.WindowSetSize(seen.ctx, 1180, 760);
    shell.WindowCenter(seen.ctx);
    std::string back;
    for (int i = 0; i < 200; ++i) {
      back = geometryOf(x, window);
      if (back.find("1180x760") != std::string::npos && back.find("50,20") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_THAT(back, ::testing::HasSubstr("Position: 50,20"));  // centred on 1280x800
    EXPECT_THAT(back, ::testing::HasSubstr("Geometry: 1180x760"));
    shell.WindowStartMove(seen.ctx);  // no button is held: nothing moves, nothing hangs

    // An output the studio made reaches the desktop's recent files, where a
    // file chooser or the desktop's "Recent" place lists it.
    const std::string output = dir.file("tutorial final.mp4");
    testing::WriteFile(output, "video");
    shell.AddRecentFile(seen.ctx, output);
    const std::string xbel = base::JoinPath(data.path(), "recently-used.xbel");
    EXPECT_TRUE(testing::Eventually(
        [&] { return testing::ReadFileOrEmpty(xbel).find("tutorial%20final.mp4") != std::string::npos; },
        std::chrono::seconds(20)))
        << testing::ReadFileOrEmpty(xbel);

    // The floating bar, shaped as the studio shapes it: kept above, it docks
    // at the top edge without decorations and reserves no strip (the recorded
    // programs keep the whole screen).
    shell.WindowSetMinSize(seen.ctx, 420, 96);
    shell.WindowSetSize(seen.ctx, 520, 112);
    shell.WindowSetPosition(seen.ctx, 40, 24);
    shell.WindowSetAlwaysOnTop(seen.ctx, true);
    auto waitGeometry = [&](const char* position) {
      std::string g;
      for (int i = 0; i < 200; ++i) {
        g = geometryOf(x, window);
        if (g.find("520x112") != std::string::npos && g.find(position) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      return g;
    };
    EXPECT_THAT(waitGeometry("40,0"), ::testing::HasSubstr("Position: 40,0"));
    auto prop = [&](const char* name) { return x.Run("xprop", {"-id", window, name}).value(); };
    EXPECT_THAT(prop("_NET_WM_STRUT_PARTIAL"), ::testing::Not(::testing::HasSubstr("=")));
    EXPECT_THAT(prop("_MOTIF_WM_HINTS"), ::testing::HasSubstr("= 0x2, 0x0, 0x0,"));  // no decorations
    // Its drag slides it along the strip, never down into the recorded area.
    EXPECT_TRUE(x.Run("xdotool", {"mousemove", "250", "100", "mousedown", "1"}).ok());
    shell.WindowStartMove(seen.ctx);
    EXPECT_TRUE(x.Run("xdotool", {"mousemove", "400", "200", "sleep", "0.1", "mousemove", "600", "400"}).ok());
    EXPECT_THAT(waitGeometry("390,0"), ::testing::HasSubstr("Position: 390,0"));
    EXPECT_TRUE(x.Run("xdotool", {"mouseup", "1"}).ok());
    shell.WindowSetAlwaysOnTop(seen.ctx, false);
    EXPECT_THAT(prop("_MOTIF_WM_HINTS"), ::testing::HasSubstr("= 0x2, 0x0, 0x1,"));

    ::kill(::getpid(), SIGTERM);  // closes the window as the user would
  });

  base::Error err = shell.Run(o);
  driver.join();
  EXPECT_TRUE(err.ok()) << err.text();
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(seen.started);
  EXPECT_TRUE(seen.shut_down);
  EXPECT_GE(seen.status_calls, 1);
  // After the loop has ended, operations return at once instead of waiting.
  shell.WindowSetSize(seen.ctx, 800, 600);
}

TEST(CaseInsensitiveGlobTest, MatchesEitherCase) {
  EXPECT_EQ(CaseInsensitiveGlob("*.mp4"), "*.[mM][pP]4");
  EXPECT_EQ(CaseInsensitiveGlob("*.webm"), "*.[wW][eE][bB][mM]");
}

}  // namespace
}  // namespace korvel::platform
