// autopilot/cookies.h: the controlled browser's cookies kept in a file of the
// studio's own ("browser-cookies.json" beside the profile folder), so a run on
// a throw-away profile still starts with the logins of earlier runs. The file
// holds the protocol's cookie objects as one JSON array, sealed for this user
// and machine like the access token (a plain array is still read) and
// readable by its owner only.
#pragma once

#include <string>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "cdp/browser.h"
#include "cdp/cookie.h"

namespace korvel::autopilot {

inline constexpr const char* kCookiesFileName = "browser-cookies.json";

// The cookie file in the parent of the browser profile folder.
std::string cookiesFilePath();

// The cookies of the file; an error when it is missing, empty or undecodable.
base::Result<std::vector<cdp::Cookie>> ReadCookieFile(const std::string& path);
// Replaces the file with the cookies, sealed (mode 0600). Nothing is written
// when they cannot be sealed: the logins are never stored in clear.
base::Error WriteCookieFile(const std::string& path, const std::vector<cdp::Cookie>& cookies);

// Sets the file's cookies in the browser in one call; every failure is ignored.
void restoreBrowserCookies(const base::Context& ctx, cdp::Browser& browser, const std::string& path);
// Writes all of the browser's cookies to the file; when they cannot be read or
// there are none, the file is left as it is.
void saveBrowserCookies(const base::Context& ctx, cdp::Browser& browser, const std::string& path);

}  // namespace korvel::autopilot
