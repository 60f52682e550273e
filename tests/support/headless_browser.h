// The launch options of a test browser: headless Chromium on the given
// profile with no network, no GPU and no first-run screens.
#pragma once

#include <string>

#include "cdp/browser.h"
#include "cdp/find_browser.h"

namespace korvel::testing {

inline cdp::LaunchOptions HeadlessBrowserOptions(const std::string& profileDir) {
  cdp::LaunchOptions opts;
  opts.exec_path = cdp::FindBrowser();
  opts.user_data_dir = profileDir;
  opts.headless = true;
  opts.switches = {{"disable-gpu", ""},
                   {"disable-background-networking", ""},
                   {"disable-component-update", ""},
                   {"disable-sync", ""},
                   {"no-first-run", ""},
                   {"no-default-browser-check", ""}};
  return opts;
}

}  // namespace korvel::testing
