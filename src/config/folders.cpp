#include "config/folders.h"

#include <cstdlib>

#include "base/files.h"
#include "config/texts.h"

namespace korvel::config {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Creates the app folder private to the user before the subfolder, so a first
// call here does not leave the settings folder readable by others.
std::string ensureSubfolder(const char* name, unsigned perms) {
  std::string app = AppConfigDir();
  std::string dir = base::JoinPath(app, name);
  // A failure surfaces when something is written into the folder.
  base::IgnoreError(base::MkdirAll(app, 0700), "a folder that cannot be made fails the first write into it");
  base::IgnoreError(base::MkdirAll(dir, perms), "a folder that cannot be made fails the first write into it");
  return dir;
}

}  // namespace

std::string UserConfigDir() {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
  std::string xdg = env("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg.front() == '/') return xdg;
  std::string home = env("HOME");
  if (!home.empty()) return base::JoinPath(home, ".config");
  return ".";
}

std::string AppConfigDir() { return base::JoinPath(UserConfigDir(), kAppFolderName); }

std::string SettingsPath() { return base::JoinPath(AppConfigDir(), kSettingsFileName); }

base::Result<std::string> ProjectsDir() {
  std::string home = env("HOME");
  if (home.empty()) {
    return base::Error(kErrNoHome);
  }
  return base::JoinPath(home, "Videos", kAppFolderName);
}

std::string BrowserProfileDir() { return ensureSubfolder("browser-profile", 0700); }

std::string BrandAssetsDir() { return ensureSubfolder("brand-assets", 0755); }

}  // namespace korvel::config
