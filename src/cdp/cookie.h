// cdp/cookie.h: cookies as the DevTools protocol defines them. A Cookie keeps
// every field the browser sent, including ones this client has no name for, so
// saving and restoring a profile's logins loses nothing.
#pragma once

#include <string>

#include "base/json.h"
#include "base/result.h"

namespace korvel::cdp {

// Network.Cookie.
struct Cookie {
  std::string name;
  std::string value;
  std::string domain;
  std::string path;
  double expires = 0;  // seconds since the epoch; -1 for a session cookie
  int size = 0;
  bool httpOnly = false;
  bool secure = false;
  bool session = false;
  std::string sameSite;  // "Strict", "Lax", "None" or absent
  std::string priority;  // "Low", "Medium", "High"
  std::string sourceScheme;
  int sourcePort = 0;
  base::Json other = base::Json::object();  // fields without a member here, as sent

  base::Json toJson() const;
  static base::Result<Cookie> fromJson(const base::Json& j);
};

// Network.CookieParam: a cookie to set. Empty fields are left out; an expiry
// of 0 or less sets a session cookie.
struct CookieParam {
  std::string name;
  std::string value;
  std::string url;
  std::string domain;
  std::string path;
  bool secure = false;
  bool httpOnly = false;
  std::string sameSite;
  double expires = 0;
  std::string priority;

  base::Json toJson() const;
};

// The fields a saved cookie is restored with: name, value, domain, path,
// secure and HTTP-only flags, same-site policy, expiry and priority.
CookieParam ToCookieParam(const Cookie& c);

}  // namespace korvel::cdp
