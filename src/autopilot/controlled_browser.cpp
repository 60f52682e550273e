#include "autopilot/controlled_browser.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

#include "base/files.h"
#include "cdp/find_browser.h"

namespace korvel::autopilot {

base::Result<std::string> findBrowserBinary() {
  std::string found = cdp::FindBrowser();
  if (!found.empty()) return found;
#ifdef _WIN32
  // The first path that exists wins, so Chrome is chosen over Edge when both are installed.
  for (const char* p : {"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe",
                        "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe",
                        "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
                        "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe"}) {
    if (base::PathExists(p)) return std::string(p);
  }
#endif
  return base::Error(kErrNoBrowser);
}

std::vector<cdp::Switch> AutopilotSwitches() {
  auto s = cdp::DefaultSwitches();
  for (const char* own : {"start-maximized", "no-first-run", "no-default-browser-check", "disable-infobars"}) {
    s.push_back({own, ""});
  }
  // The same name again replaces the standard value in place.
  s.push_back({"disable-features", "site-per-process,Translate,TranslateUI"});
  return s;
}

base::Error DisableTranslateOffer(const std::string& profileDir) {
  const std::string dir = base::JoinPath(profileDir, "Default");
  const std::string path = base::JoinPath(dir, "Preferences");
  base::Json prefs = base::Json::object();
  if (base::PathExists(path)) {
    auto text = base::ReadFile(path);
    if (!text.ok()) return text.error();
    auto parsed = base::ParseJson(*text);
    if (!parsed.ok() || !parsed->is_object()) return {};
    prefs = std::move(parsed.value());
  }
  base::Json& translate = prefs["translate"];
  if (!translate.is_object()) translate = base::Json::object();
  if (translate.value("enabled", true) == false) return {};
  translate["enabled"] = false;
  RETURN_IF_ERROR(base::MkdirAll(dir, 0700));
  return base::WriteFileAtomic(path, prefs.dump(), 0600);
}

const std::vector<std::string>& SingletonFileNames() {
  static const std::vector<std::string> names = {"SingletonLock", "SingletonCookie", "SingletonSocket"};
  return names;
}

std::optional<int> LiveProfileOwner(const std::string& profileDir) {
  std::error_code ec;
  auto target = std::filesystem::read_symlink(base::JoinPath(profileDir, "SingletonLock"), ec).string();
  if (ec) return std::nullopt;
  auto dash = target.rfind('-');
  if (dash == std::string::npos || dash + 1 >= target.size()) return std::nullopt;
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || target.substr(0, dash) != host) return std::nullopt;
  int pid = 0;
  for (char c : target.substr(dash + 1)) {
    if (c < '0' || c > '9' || pid > 10000000) return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  if (pid <= 0) return std::nullopt;
  if (::kill(pid, 0) == 0 || errno == EPERM) return pid;
  return std::nullopt;
}

namespace {

base::Result<std::unique_ptr<cdp::Browser>> launchOn(const base::Context& ctx, const std::string& execPath,
                                                     const std::string& userDataDir, const LaunchConfig& cfg) {
  cdp::LaunchOptions opts;
  opts.exec_path = execPath;
  opts.user_data_dir = userDataDir;
  opts.headless = false;
  opts.switches = AutopilotSwitches();
  base::IgnoreError(DisableTranslateOffer(userDataDir), "an offer more on screen is no reason to fail");
  opts.switches.insert(opts.switches.end(), cfg.extraSwitches.begin(), cfg.extraSwitches.end());
  return cdp::Browser::Launch(ctx, opts);
}

std::function<void()> killer(std::shared_ptr<cdp::Browser> browser, std::string tempDir) {
  return [browser = std::move(browser), tempDir = std::move(tempDir)] {
    browser->Kill();
    if (!tempDir.empty())
      base::IgnoreError(base::RemoveAll(tempDir),
                        "a temporary profile left behind only takes room in the temporary folder");
  };
}

}  // namespace

base::Result<LaunchedBrowser> launchBrowserWithFallback(const base::Context& ctx, const std::string& execPath,
                                                        const LaunchConfig& cfg) {
  base::IgnoreError(base::MkdirAll(cfg.profileDir, 0700),
                    "a profile folder that cannot be made fails the launch, which tells");
  // On this platform a live browser's lock files can be deleted under it;
  // a second browser on the same profile would then corrupt it. Only locks
  // whose owner has gone are removed, and a held profile counts as a failed
  // launch (starting on it would only hand the page to the running browser).
  base::Error first;
  if (auto owner = LiveProfileOwner(cfg.profileDir)) {
    first = base::Error(fmt::sprintf(kErrProfileInUseFmt, *owner));
  } else {
    for (const auto& name : SingletonFileNames())
      base::IgnoreError(base::RemoveFile(base::JoinPath(cfg.profileDir, name)),
                        "a lock file that stays makes the launch fall back to a temporary profile");
    auto launched = launchOn(ctx, execPath, cfg.profileDir, cfg);
    if (launched.ok()) {
      std::shared_ptr<cdp::Browser> browser = std::move(launched.value());
      return LaunchedBrowser{browser, true, cfg.profileDir, killer(browser, "")};
    }
    first = launched.error();
  }
  if (ctx.Done()) return first;

  auto temp = base::MakeTempDir(kTempProfilePrefix);
  if (!temp.ok()) return temp.error();
  auto launched = launchOn(ctx, execPath, *temp, cfg);
  if (!launched.ok()) {
    base::IgnoreError(base::RemoveAll(*temp), "the launch failed, which is the answer");
    return launched.error();
  }
  std::shared_ptr<cdp::Browser> browser = std::move(launched.value());
  return LaunchedBrowser{browser, false, *temp, killer(browser, *temp)};
}

}  // namespace korvel::autopilot
