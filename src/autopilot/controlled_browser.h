// autopilot/controlled_browser.h: finding and launching the visible browser the
// Autopilot drives. It runs on the studio's persistent profile, so logins
// survive between runs; when that profile is held by a running browser, a
// throw-away profile is used for the run instead.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/texts.h"
#include "base/context.h"
#include "base/result.h"
#include "cdp/browser.h"
#include "cdp/switches.h"

namespace korvel::autopilot {

inline constexpr const char* kTempProfilePrefix = "korvel-studio-browser-";

// The browser executable: the automation client's search, then (on Windows)
// the usual installation paths.
base::Result<std::string> findBrowserBinary();

// The client's standard switches plus the studio's own (maximised, no
// first-run or default-browser prompts, no info bars, no translation offer:
// everything the browser shows is in the recording).
std::vector<cdp::Switch> AutopilotSwitches();

// Turns the browser's translation offer off in a profile's preferences
// ("translate.enabled"), keeping every other preference. A preferences file
// that cannot be read as JSON is left as it is.
base::Error DisableTranslateOffer(const std::string& profileDir);

// The lock files a browser leaves in its profile.
const std::vector<std::string>& SingletonFileNames();
// The process id of a browser of this machine that still holds the profile,
// read from its "SingletonLock" ("<host>-<pid>"); none when the lock is
// missing, unreadable, of another machine or of a process that has ended.
std::optional<int> LiveProfileOwner(const std::string& profileDir);

struct LaunchConfig {
  std::string profileDir;  // the persistent profile
  std::vector<cdp::Switch> extraSwitches;  // added after the standard set (tests)
};

struct LaunchedBrowser {
  std::shared_ptr<cdp::Browser> browser;
  bool persistentProfile = false;
  std::string userDataDir;
  // Kills the browser and removes a temporary profile; safe to call twice.
  std::function<void()> cleanup;
};

// Launches on the persistent profile (stale lock files removed first), or on a
// fresh "korvel-studio-browser-*" folder in the temporary folder when that
// fails. When both fail the temporary folder is removed and the second error
// returned.
base::Result<LaunchedBrowser> launchBrowserWithFallback(const base::Context& ctx, const std::string& execPath,
                                                        const LaunchConfig& cfg);

}  // namespace korvel::autopilot
