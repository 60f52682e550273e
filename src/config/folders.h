// config/folders.h: the studio's per-user folders, derived afresh on every call.
// Settings, browser profile and brand assets live in the user configuration
// folder ($XDG_CONFIG_HOME or ~/.config, "." when unknown) under "KORVEL Studio";
// projects live in $HOME/Videos/KORVEL Studio.
#pragma once

#include <string>

#include "base/result.h"

namespace korvel::config {

inline constexpr const char* kAppFolderName = "KORVEL Studio";
inline constexpr const char* kSettingsFileName = "config.json";

// The user configuration folder; "." when it cannot be determined.
std::string UserConfigDir();
// UserConfigDir()/KORVEL Studio (not created here).
std::string AppConfigDir();
// AppConfigDir()/config.json.
std::string SettingsPath();

// $HOME/Videos/KORVEL Studio; an error when the home folder is unknown. Not created.
base::Result<std::string> ProjectsDir();
// The controlled browser's profile; created (private: it holds logged-in sessions).
std::string BrowserProfileDir();
// Downloaded brand files; created.
std::string BrandAssetsDir();

}  // namespace korvel::config
