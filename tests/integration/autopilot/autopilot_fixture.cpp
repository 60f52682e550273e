/*
 * Starts the browsers of these tests and runs probe scripts in their pages. Problems are recorded
 * as non-fatal gtest failures and the helpers still return, with null or a default JSON value, so
 * a caller has to check before it goes on.
 */
#include "autopilot_fixture.h"

#include <gtest/gtest.h>

#include "cdp/find_browser.h"
#include "support/headless_browser.h"

namespace korvel::autopilot::testing {

std::vector<cdp::Switch> DisplaylessSwitches() {
  return {{"ozone-platform", "headless"}, {"disable-gpu", ""}, {"disable-component-update", ""}};
}

std::unique_ptr<cdp::Browser> LaunchHeadless(const std::string& profileDir, int width, int height) {
  cdp::LaunchOptions opts = korvel::testing::HeadlessBrowserOptions(profileDir);
  opts.switches.push_back({"hide-scrollbars", ""});
  opts.switches.push_back({"window-size", std::to_string(width) + "," + std::to_string(height)});
  EXPECT_FALSE(opts.exec_path.empty()) << "no Chromium-family browser installed";
  auto launched = cdp::Browser::Launch(base::Context::Background(), opts);
  EXPECT_TRUE(launched.ok()) << launched.error().text();
  // Reading value() needs a successful launch, and EXPECT_TRUE does not return.
  if (!launched.ok()) return nullptr;
  return std::move(launched.value());
}

base::Json Eval(const cdp::Page& page, const std::string& function) {
  // The limit keeps a hung page from stalling the test.
  auto v = page.WithTimeout(std::chrono::seconds(10)).Evaluate(base::Context::Background(), function);
  EXPECT_TRUE(v.ok()) << v.error().text() << " in " << function;
  return v.ok() ? v.value() : base::Json();
}

}  // namespace korvel::autopilot::testing
