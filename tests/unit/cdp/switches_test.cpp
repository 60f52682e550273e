/*
 * Checks how launch options become the browser's argument list. Switches keep the order in which
 * they were given, repeated names are merged, and the arguments for headless mode, the profile
 * folder and the debugging pipe follow them. The second argument of the builder decides whether
 * the sandbox is turned off. Whole lists are compared, so a change of order fails as well as a
 * changed switch.
 */
#include <gtest/gtest.h>

#include "cdp/switches.h"

namespace korvel::cdp {
namespace {

TEST(BuildLaunchArgs, VisibleBrowserWithTheStandardSetAndOwnSwitches) {
  LaunchOptions opts;
  opts.exec_path = "/usr/bin/chromium";
  opts.user_data_dir = "/home/u/.config/KORVEL Studio/browser-profile";
  opts.switches = DefaultSwitches();
  // The name no-first-run is already in the standard set, so it must keep its place at the head of
  // the list and not appear twice. The other three are new and land after the standard switches.
  for (const char* own : {"start-maximized", "no-first-run", "no-default-browser-check", "disable-infobars"}) {
    opts.switches.push_back({own, ""});
  }
  // A switch with an empty value becomes a bare --name, one with a value --name=value. The profile
  // path stays a single unquoted argument despite its space, and the executable path is not part
  // of the list.
  std::vector<std::string> want = {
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
      "--disable-features=site-per-process,TranslateUI",
      "--enable-features=NetworkService,NetworkServiceInProcess",
      "--start-maximized",
      "--no-default-browser-check",
      "--disable-infobars",
      "--user-data-dir=/home/u/.config/KORVEL Studio/browser-profile",
      "--remote-debugging-pipe",
  };
  EXPECT_EQ(BuildLaunchArgs(opts, false), want);
}

TEST(BuildLaunchArgs, HeadlessRootAndNoDebuggingPort) {
  LaunchOptions opts;
  opts.user_data_dir = "/tmp/korvel-pdf-1";
  opts.headless = true;
  // The repeated disable-gpu keeps its first position but takes its last value, giving
  // --disable-gpu=again. The debugging port and address are dropped, since the connection runs
  // over the pipe.
  opts.switches = {{"disable-gpu", ""},     {"remote-debugging-port", "0"},          {"no-first-run", ""},
                   {"no-sandbox", ""},      {"remote-debugging-address", "0.0.0.0"}, {"no-default-browser-check", ""},
                   {"disable-gpu", "again"}};
  std::vector<std::string> as_user = {"--disable-gpu=again",
                                      "--no-first-run",
                                      "--no-default-browser-check",
                                      "--headless",
                                      "--user-data-dir=/tmp/korvel-pdf-1",
                                      "--remote-debugging-pipe"};
  // The requested no-sandbox is dropped when the second argument is false.
  EXPECT_EQ(BuildLaunchArgs(opts, false), as_user);
  std::vector<std::string> as_root = {"--disable-gpu=again",
                                      "--no-first-run",
                                      "--no-default-browser-check",
                                      "--headless",
                                      "--no-sandbox",
                                      "--user-data-dir=/tmp/korvel-pdf-1",
                                      "--remote-debugging-pipe"};
  // With true it is present, but after --headless and not where the caller listed it. Chromium
  // refuses to start as root with its sandbox on.
  EXPECT_EQ(BuildLaunchArgs(opts, true), as_root);
}

}  // namespace
}  // namespace korvel::cdp
