// cdp/find_browser.h: the client's own search for an installed Chromium-family
// browser: well-known names on PATH first, then the usual install folders.
#pragma once

#include <string>
#include <vector>

namespace korvel::cdp {

// Executable names tried on PATH, in order.
const std::vector<std::string>& BrowserNames();
// Folders tried after PATH, in order.
const std::vector<std::string>& BrowserFolders();

// The first executable found, "" when there is none.
std::string FindBrowser();
// The same search over a given PATH value and folder list.
std::string FindBrowserIn(const std::string& path_env, const std::vector<std::string>& folders);

}  // namespace korvel::cdp
