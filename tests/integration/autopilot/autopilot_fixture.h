// Helpers of the Autopilot browser tests: a headless Chromium with a fixed
// window size, a loopback server for the test pages, and page-side probes.
#pragma once

#include "support/page_server.h"

#include <memory>
#include <string>
#include <thread>

#include "base/json.h"
#include "cdp/browser.h"
#include "support/test_support.h"

namespace korvel::autopilot::testing {

// Switches that let the visible-browser launch run without any display (and
// without network services) in tests.
std::vector<cdp::Switch> DisplaylessSwitches();

// A headless browser with a window of width x height; the default leaves a
// 1000-pixel-high view below the headless window frame.
std::unique_ptr<cdp::Browser> LaunchHeadless(const std::string& profileDir, int width = 1200, int height = 1087);

using korvel::testing::PageServer;

// Evaluates an expression-bodied function in the page; fails the test on error.
base::Json Eval(const cdp::Page& page, const std::string& function);

}  // namespace korvel::autopilot::testing
