// The studio program as a desktop application: its command line, and one
// studio per user (a second start brings the first window forward and ends).
#include <gmock/gmock.h>
#include <unistd.h>

#include <fstream>

#include "base/text.h"
#include "platform/desktop_application.h"
#include "platform/single_instance.h"
#include "support/private_bus.h"
#include "studio_process.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"

namespace korvel::platform {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs `program` to its end with standard output and error kept apart.
Ran runApart(const std::string& program, const std::vector<std::string>& args, const testing::TempDir& dir,
             std::vector<std::string> env = {}) {
  std::vector<std::string> shArgs = {"-c", "\"$0\" \"$@\" >\"$KT_OUT\" 2>\"$KT_ERR\"; echo \"$?\"", program};
  shArgs.insert(shArgs.end(), args.begin(), args.end());
  base::ProcessOptions opts;
  opts.extra_env = std::move(env);
  opts.extra_env.push_back("KT_OUT=" + dir.file("stdout"));
  opts.extra_env.push_back("KT_ERR=" + dir.file("stderr"));
  auto p = base::Process::Start(base::Context::Background(), "sh", shArgs, opts);
  Ran r;
  if (!p.ok()) return r;
  (void)(*p)->Wait();  // the shell prints the studio's own status, read below
  r.status = std::stoi(base::TrimSpace((*p)->Output()));
  r.out = testing::ReadFileOrEmpty(dir.file("stdout"));
  r.err = testing::ReadFileOrEmpty(dir.file("stderr"));
  return r;
}

std::string cloudDevBinary() { return base::JoinPath(testing::BuildDir(), "tools", "cloud-dev", "korvel-cloud-dev"); }

TEST(StudioCommandLine, HelpAndVersionPrintAndEndWithoutAWindow) {
  testing::TempDir dir;
  // No display is given: a studio that started anyway would fail or hang.
  std::vector<std::string> env = {"HOME=" + dir.path(), "DISPLAY=", "WAYLAND_DISPLAY="};
  Ran help = runApart(StudioProcess::binary(), {"--help"}, dir, env);
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("uso: korvel-studio [opciones]\n"));
  EXPECT_THAT(help.out, HasSubstr("--demo-cloud URL"));
  EXPECT_EQ(help.err, "");

  Ran version = runApart(StudioProcess::binary(), {"--version"}, dir, env);
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, ::testing::MatchesRegex("korvel-studio [0-9]+\\.[0-9]+\\.[0-9]+\n"));
  EXPECT_EQ(version.err, "");

  Ran wrong = runApart(StudioProcess::binary(), {"--fullscreen"}, dir, env);
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_THAT(wrong.err, StartsWith("korvel-studio: opción desconocida: --fullscreen\n\nuso: korvel-studio"));
}

TEST(CloudDevCommandLine, HelpOnStandardOutputAndErrorsWithUsage) {
  testing::TempDir dir;
  Ran help = runApart(cloudDevBinary(), {"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("uso: korvel-cloud-dev [--port N]\n"));
  EXPECT_THAT(help.out, HasSubstr("KRV-DEMO-2026-0001"));
  EXPECT_EQ(help.err, "");

  Ran version = runApart(cloudDevBinary(), {"--version"}, dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, StartsWith("korvel-cloud-dev "));

  for (const auto& args : std::vector<std::vector<std::string>>{{"--bogus"}, {"--port"}, {"--port", "70000"}}) {
    Ran wrong = runApart(cloudDevBinary(), args, dir);
    EXPECT_EQ(wrong.status, 2) << args[0];
    EXPECT_THAT(wrong.err, HasSubstr("uso: korvel-cloud-dev")) << args[0];
  }
}

TEST(SingleInstance, ASecondAcquireAsksTheFirstToComeForward) {
  testing::TempDir dir;
  std::string name = InstanceName("/home/ana/.config/korvel-studio");
  EXPECT_EQ(name, InstanceName("/home/ana/.config/korvel-studio"));
  EXPECT_NE(name, InstanceName("/home/luis/.config/korvel-studio"));

  SingleInstance::Outcome first{}, second{};
  auto held = SingleInstance::Acquire(dir.path(), name, &first);
  ASSERT_TRUE(held.ok()) << held.error().text();
  ASSERT_EQ(first, SingleInstance::Outcome::First);
  std::atomic<int> raised{0};
  (*held)->Listen([&] { ++raised; });

  auto again = SingleInstance::Acquire(dir.path(), name, &second);
  ASSERT_TRUE(again.ok()) << again.error().text();
  EXPECT_EQ(second, SingleInstance::Outcome::RaisedRunning);
  EXPECT_EQ(*again, nullptr);
  EXPECT_EQ(raised.load(), 1);  // answered only after the request was handled

  // Once the first ends, the next start is the studio again (its socket is gone too).
  held->reset();
  auto after = SingleInstance::Acquire(dir.path(), name, &second);
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(second, SingleInstance::Outcome::First);
}

TEST(SingleInstance, ALockLeftByACrashedStudioDoesNotBlock) {
  testing::TempDir dir;
  // A socket file without a lock holder, as a killed studio leaves it.
  std::ofstream(dir.file("korvel-studio-x.sock")) << "";
  SingleInstance::Outcome outcome{};
  auto got = SingleInstance::Acquire(dir.path(), "korvel-studio-x", &outcome);
  ASSERT_TRUE(got.ok()) << got.error().text();
  EXPECT_EQ(outcome, SingleInstance::Outcome::First);
}

std::vector<std::string> studioWindows(const testing::XvfbServer& x) {
  auto r = x.Run("xdotool", {"search", "--name", "^KORVEL Studio$"});
  if (!r.ok()) return {};
  std::vector<std::string> ids;
  std::stringstream lines(base::TrimSpace(r.value()));
  for (std::string id; std::getline(lines, id);) ids.push_back(id);
  return ids;
}

// The environment of a studio with its own home and runtime folder on `x`.
std::vector<std::string> studioEnv(const testing::XvfbServer& x, const std::string& home, const std::string& runtime) {
  return {"HOME=" + home, "XDG_CONFIG_HOME=" + base::JoinPath(home, ".config"), "XDG_RUNTIME_DIR=" + runtime,
          x.envEntry(), "ASAN_OPTIONS=detect_leaks=0"};
}

// Starts the studio with `env` and waits for its windows (none after 30 s).
std::vector<std::string> startWindowed(const testing::XvfbServer& x, const std::vector<std::string>& env,
                                       std::unique_ptr<base::Process>& studio) {
  base::ProcessOptions opts;
  opts.extra_env = env;
  auto started = base::Process::Start(base::Context::Background(), StudioProcess::binary(), {}, opts);
  if (!started.ok()) return {};
  studio = std::move(started.value());
  std::vector<std::string> windows;
  for (int i = 0; i < 300 && windows.empty() && !studio->Exited(); ++i) {
    windows = studioWindows(x);
    if (windows.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return windows;
}

// With the session bus the desktop application makes the second start
// activate the first; without one, the lock file and socket do. Either way
// the first window comes forward and the second start prints no address.
TEST(StudioProcessTest, ASecondStartRaisesTheFirstWindowAndEnds) {
  for (bool onBus : {false, true}) {
    SCOPED_TRACE(onBus ? "session bus" : "no session bus");
    std::unique_ptr<testing::PrivateBus> bus;
    if (onBus) {
      if (base::LookPath("dbus-daemon").empty()) GTEST_SKIP() << "dbus-daemon is not installed";
      auto started = testing::PrivateBus::Start();
      ASSERT_TRUE(started.ok()) << started.error().text();
      bus = std::move(started).value();
    }
    auto xvfb = testing::XvfbServer::Start(1280, 800);
    ASSERT_TRUE(xvfb.ok()) << xvfb.error().text();
    testing::TempDir home, runtime;
    std::vector<std::string> env = studioEnv(*xvfb.value(), home.path(), runtime.path());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + (bus ? bus->address() : "unix:path=" + runtime.file("no-bus")));
    std::unique_ptr<base::Process> first;
    std::vector<std::string> windows = startWindowed(*xvfb.value(), env, first);
    ASSERT_TRUE(first);
    ASSERT_EQ(windows.size(), 1u) << first->Output();
    // The window names its application, as the desktop matches it with its desktop file.
    auto id = xvfb.value()->Run("xprop", {"-id", windows[0], "_GTK_APPLICATION_ID"});
    const std::string expectedId = ApplicationId(base::JoinPath(home.path(), ".config", "KORVEL Studio"), "");
    if (onBus) {
      EXPECT_THAT(id.ok() ? id.value() : "", HasSubstr("\"" + expectedId + "\"")) << first->Output();
    }
    // The lock file is the fallback only.
    EXPECT_EQ(base::IsRegularFile(runtime.file(InstanceName(base::JoinPath(home.path(), ".config", "KORVEL Studio")) + ".lock")),
              !onBus);
    // Hidden (there is no window manager to minimise it), so that coming
    // forward shows in the window's map state.
    ASSERT_TRUE(xvfb.value()->Run("xdotool", {"windowunmap", "--sync", windows[0]}).ok());

    Ran second = runApart(StudioProcess::binary(), {}, runtime, env);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "KORVEL Studio ya está abierto: se muestra su ventana.\n");
    EXPECT_THAT(second.out + second.err, ::testing::Not(HasSubstr("KORVEL Studio: http")));

    EXPECT_FALSE(first->Exited()) << first->Output();
    EXPECT_EQ(studioWindows(*xvfb.value()), windows);
    std::string visible;
    for (int i = 0; i < 100; ++i) {
      auto r = xvfb.value()->Run("xdotool", {"search", "--onlyvisible", "--name", "^KORVEL Studio$"});
      if (r.ok()) visible = base::TrimSpace(r.value());
      if (!visible.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(visible, windows[0]) << "the first window did not come forward";

    ::kill(first->pid(), SIGTERM);
    EXPECT_TRUE(first->Wait().ok()) << first->Output();
  }
}

// Without a display the studio still runs alone: on the bus a second start
// finds the first and ends, and says so.
TEST(StudioProcessTest, WithoutADisplayASecondStartOnTheBusEnds) {
  if (base::LookPath("dbus-daemon").empty()) GTEST_SKIP() << "dbus-daemon is not installed";
  auto bus = testing::PrivateBus::Start();
  ASSERT_TRUE(bus.ok()) << bus.error().text();
  testing::TempDir home, runtime;
  std::vector<std::string> env = {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + base::JoinPath(home.path(), ".config"),
                                  "XDG_RUNTIME_DIR=" + runtime.path(),
                                  "DBUS_SESSION_BUS_ADDRESS=" + bus.value()->address(), "DISPLAY=",
                                  "WAYLAND_DISPLAY="};
  base::ProcessOptions opts;
  opts.extra_env = env;
  auto first = base::Process::Start(base::Context::Background(), StudioProcess::binary(), {}, opts);
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(testing::Eventually([&] {
    return (*first)->Output().find("KORVEL Studio: http") != std::string::npos || (*first)->Exited();
  }));
  ASSERT_FALSE((*first)->Exited()) << (*first)->Output();
  // No display was named: nothing is said about one.
  EXPECT_THAT((*first)->Output(), ::testing::Not(HasSubstr("no se pudo abrir la pantalla")));

  Ran second = runApart(StudioProcess::binary(), {}, runtime, env);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "KORVEL Studio ya está abierto: se muestra su ventana.\n");
  EXPECT_FALSE((*first)->Exited());
  ::kill((*first)->pid(), SIGTERM);
  EXPECT_TRUE((*first)->Wait().ok()) << (*first)->Output();
}

// A display that is named but does not open: the studio says it runs without a window.
TEST(StudioProcessTest, ADisplayThatIsGoneIsSaidOnStandardError) {
  testing::TempDir home;
  std::vector<std::string> env = {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + base::JoinPath(home.path(), ".config"),
                                  "XDG_RUNTIME_DIR=" + home.path(), "DISPLAY=:99417", "WAYLAND_DISPLAY=",
                                  "DBUS_SESSION_BUS_ADDRESS=unix:path=" + home.file("no-bus")};
  base::ProcessOptions opts;
  opts.extra_env = env;
  auto studio = base::Process::Start(base::Context::Background(), StudioProcess::binary(), {}, opts);
  ASSERT_TRUE(studio.ok());
  ASSERT_TRUE(testing::Eventually([&] {
    return (*studio)->Output().find("KORVEL Studio: http") != std::string::npos || (*studio)->Exited();
  }));
  EXPECT_THAT((*studio)->Output(),
              HasSubstr("KORVEL Studio: no se pudo abrir la pantalla :99417; sigue sin ventana: abre en un navegador "
                        "la dirección que se muestra abajo.\n"));
  ::kill((*studio)->pid(), SIGTERM);
  EXPECT_TRUE((*studio)->Wait().ok()) << (*studio)->Output();
}

// The minimum size the window manager is told, in screen pixels, from
// WM_NORMAL_HINTS ("program specified minimum size: 960 by 640").
std::pair<int, int> minimumSize(const testing::XvfbServer& x, const std::string& window) {
  auto r = x.Run("xprop", {"-id", window, "WM_NORMAL_HINTS"});
  std::string text = r.ok() ? r.value() : "";
  int w = 0, h = 0;
  size_t at = text.find("minimum size: ");
  if (at != std::string::npos) std::sscanf(text.c_str() + at, "minimum size: %d by %d", &w, &h);
  return {w, h};
}

TEST(StudioProcessTest, TheMinimumSizeFitsTheScreenAtScaleTwoAndTheWindowHasItsIcon) {
  const struct {
    int width, height;
    const char* scale;
    int min_w, min_h;  // screen pixels
  } cases[] = {
      {1920, 1080, "1", 960, 640},
      // 960x540 application pixels: 960x640 would not fit; less the title bar's room.
      {1920, 1080, "2", 2 * 928, 2 * 508},
  };
  for (const auto& c : cases) {
    auto xvfb = testing::XvfbServer::Start(c.width, c.height);
    ASSERT_TRUE(xvfb.ok()) << xvfb.error().text();
    testing::TempDir home;
    std::vector<std::string> env = studioEnv(*xvfb.value(), home.path(), home.path());
    env.push_back(std::string("GDK_SCALE=") + c.scale);
    std::unique_ptr<base::Process> studio;
    std::vector<std::string> windows = startWindowed(*xvfb.value(), env, studio);
    ASSERT_TRUE(studio);
    ASSERT_EQ(windows.size(), 1u) << studio->Output();
    auto [w, h] = minimumSize(*xvfb.value(), windows[0]);
    EXPECT_EQ(w, c.min_w) << "scale " << c.scale;
    EXPECT_EQ(h, c.min_h) << "scale " << c.scale;
    EXPECT_LE(w, c.width);
    EXPECT_LE(h, c.height);
    // The window carries its icon (also from the build folder, where no theme
    // has it) and the class the desktop entry names.
    auto props = xvfb.value()->Run("xprop", {"-id", windows[0], "WM_CLASS", "_NET_WM_ICON"});
    std::string text = props.ok() ? props.value() : "";
    EXPECT_THAT(text.substr(0, text.find('\n')), ::testing::StartsWith("WM_CLASS(STRING) = \"korvel-studio\""));
    // xprop draws the icon it shows as text art: only its heading is compared.
    EXPECT_NE(text.find("_NET_WM_ICON(CARDINAL) = \tIcon ("), std::string::npos) << "no _NET_WM_ICON";
    ::kill(studio->pid(), SIGTERM);
    EXPECT_TRUE(studio->Wait().ok()) << studio->Output();
  }
}

}  // namespace
}  // namespace korvel::platform
