/*
 * Turns launch options into the browser's argument list in two stages: the caller's switches are
 * filtered and merged by name, then the arguments decided here are appended. The default set is
 * not added by the builder; a caller that wants it puts it in the options, and may append its own
 * switches after it to override values.
 */
#include "cdp/switches.h"

#include <algorithm>

namespace korvel::cdp {

// An empty value stands for a switch without "=". Overriding a list such as "disable-features"
// replaces the whole value, so the new one must repeat the entries to keep.
std::vector<Switch> DefaultSwitches() {
  return {
      {"no-first-run", ""},
      {"no-startup-window", ""},
      {"disable-dev-shm-usage", ""},
      {"disable-background-networking", ""},
      {"disable-background-timer-throttling", ""},
      {"disable-backgrounding-occluded-windows", ""},
      {"disable-breakpad", ""},
      {"disable-client-side-phishing-detection", ""},
      {"disable-component-extensions-with-background-pages", ""},
      {"disable-default-apps", ""},
      {"disable-hang-monitor", ""},
      {"disable-ipc-flooding-protection", ""},
      {"disable-popup-blocking", ""},
      {"disable-prompt-on-repost", ""},
      {"disable-renderer-backgrounding", ""},
      {"disable-sync", ""},
      {"disable-site-isolation-trials", ""},
      {"enable-automation", ""},
      {"metrics-recording-only", ""},
      {"force-color-profile", "srgb"},
      {"disable-features", "site-per-process,TranslateUI"},
      {"enable-features", "NetworkService,NetworkServiceInProcess"},
  };
}

namespace {

// Names a caller cannot set through the switch list, written without the leading dashes. Headless,
// profile and sandbox have their own inputs to BuildLaunchArgs.
bool isControlledHere(const std::string& name) {
  return name == "remote-debugging-port" || name == "remote-debugging-address" || name == "remote-debugging-pipe" ||
         name == "user-data-dir" || name == "headless" || name == "no-sandbox";
}

}  // namespace

std::vector<std::string> BuildLaunchArgs(const LaunchOptions& opts, bool running_as_root) {
  std::vector<Switch> merged;
  for (const auto& s : opts.switches) {
    if (s.name.empty() || isControlledHere(s.name)) continue;
    // Merging by name gives one argument per switch: a=1, b, a=2 becomes "--a=2 --b".
    auto same = std::find_if(merged.begin(), merged.end(), [&](const Switch& m) { return m.name == s.name; });
    if (same != merged.end())
      same->value = s.value;
    else
      merged.push_back(s);
  }
  std::vector<std::string> args;
  for (const auto& s : merged) args.push_back(s.value.empty() ? "--" + s.name : "--" + s.name + "=" + s.value);
  if (opts.headless) args.push_back("--headless");
  if (running_as_root) args.push_back("--no-sandbox");
  args.push_back("--user-data-dir=" + opts.user_data_dir);
  args.push_back("--remote-debugging-pipe");
  return args;
}

}  // namespace korvel::cdp
