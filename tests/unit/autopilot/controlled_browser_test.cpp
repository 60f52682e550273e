#include "autopilot/controlled_browser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "base/files.h"
#include "base/json.h"
#include "support/test_support.h"

namespace korvel::autopilot {
namespace {

// Translation is off on top of the standard set.
TEST(AutopilotSwitches, StandardSetThenStudiosOwnOverThePipe) {
  cdp::LaunchOptions opts;
  opts.exec_path = "/usr/bin/chromium";
  opts.user_data_dir = "/home/u/.config/KORVEL Studio/browser-profile";
  opts.switches = AutopilotSwitches();
  const std::vector<std::string> want = {
      "--no-first-run",
      "--no-startup-window",
      "--disable-dev-shm-usage",
      "--disable-background-networking",
      "--disable-background-timer-throttling",
      "--disable-backgrounding-occluded-windows",
      "--disable-breakpad",
      "--disable-client-side-phishing-detection",
      "--disable-component-extensions-with-background-pages",
      "--disable-default-apps",
      "--disable-hang-monitor",
      "--disable-ipc-flooding-protection",
      "--disable-popup-blocking",
      "--disable-prompt-on-repost",
      "--disable-renderer-backgrounding",
      "--disable-sync",
      "--disable-site-isolation-trials",
      "--enable-automation",
      "--metrics-recording-only",
      "--force-color-profile=srgb",
      "--disable-features=site-per-process,Translate,TranslateUI",
      "--enable-features=NetworkService,NetworkServiceInProcess",
      "--start-maximized",
      "--no-default-browser-check",
      "--disable-infobars",
      "--user-data-dir=/home/u/.config/KORVEL Studio/browser-profile",
      "--remote-debugging-pipe",
  };
  EXPECT_EQ(cdp::BuildLaunchArgs(opts, false), want);
  auto asRoot = cdp::BuildLaunchArgs(opts, true);
  EXPECT_EQ(std::count(asRoot.begin(), asRoot.end(), "--no-sandbox"), 1);
  for (const auto& a : asRoot) {
    EXPECT_NE(a, "--headless");
    EXPECT_NE(a, "--use-mock-keychain");
    EXPECT_EQ(a.rfind("--remote-debugging-port", 0), std::string::npos);
  }
}

TEST(DisableTranslateOffer, SetsTheOneKeyAndKeepsTheRestOfTheProfile) {
  korvel::testing::TempDir dir;
  const std::string prefs = dir.file("Default/Preferences");
  const struct {
    const char* before;  // nullptr: no preferences file yet
    const char* after;
  } cases[] = {
      {nullptr, R"({"translate":{"enabled":false}})"},
      {R"({"profile":{"name":"Ana"},"translate":{"blocked_languages":["es"]}})",
       R"({"profile":{"name":"Ana"},"translate":{"blocked_languages":["es"],"enabled":false}})"},
      {R"({"translate":true})", R"({"translate":{"enabled":false}})"},
      // A file the browser could not read either is not touched.
      {R"({"profile":)", R"({"profile":)"},
  };
  for (const auto& c : cases) {
    (void)base::RemoveAll(dir.file("Default"));
    if (c.before) {
      ASSERT_FALSE(base::MkdirAll(dir.file("Default")));
      ASSERT_FALSE(base::WriteFileAtomic(prefs, c.before));
    }
    EXPECT_FALSE(DisableTranslateOffer(dir.path())) << (c.before ? c.before : "none");
    auto text = base::ReadFile(prefs);
    ASSERT_TRUE(text.ok());
    if (c.after[0] == '{' && base::ParseJson(c.after).ok()) {
      EXPECT_EQ(base::ParseJson(*text).value(), base::ParseJson(c.after).value()) << *text;
    } else {
      EXPECT_EQ(*text, c.after);
    }
  }
}

std::string hostName() {
  // Zero-filled and one byte longer than gethostname is told, so the name ends in a zero even if
  // it is cut short.
  char host[HOST_NAME_MAX + 1] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

TEST(ProfileLock, OnlyALiveBrowserOfThisMachineHoldsTheProfile) {
  testing::TempDir dir;
  const std::string lock = dir.file("SingletonLock");
  EXPECT_EQ(LiveProfileOwner(dir.path()), std::nullopt);  // no lock at all

  const struct {
    std::string target;
    std::optional<int> want;
  } cases[] = {
      {hostName() + "-" + std::to_string(::getpid()), ::getpid()},
      {hostName() + "-999999999", std::nullopt},  // that process is gone
      {"another-machine-" + std::to_string(::getpid()), std::nullopt},
      {hostName() + "-", std::nullopt},
      {hostName() + "-12ab", std::nullopt},
      {"garbage", std::nullopt},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(lock);
    std::filesystem::create_symlink(c.target, lock);
    EXPECT_EQ(LiveProfileOwner(dir.path()), c.want) << c.target;
  }
}

TEST(FindBrowserBinary, FindsTheInstalledBrowserOrSaysNone) {
  auto found = findBrowserBinary();
  if (found.ok()) {
    EXPECT_FALSE(found->empty());
    EXPECT_EQ(::access(found->c_str(), X_OK), 0) << *found;
  } else {
    EXPECT_EQ(found.error().text(), "no se encontró Google Chrome ni Microsoft Edge instalado en este equipo");
  }
}

}  // namespace
}  // namespace korvel::autopilot
