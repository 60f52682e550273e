// cdp/cookie.h: cookies as the DevTools protocol defines them. A Cookie keeps
// every field the browser sent, including ones this client has no name for, so
// saving and restoring a profile's logins loses nothing.
#pragma once

#include <string>

#include "base/json_fields.h"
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

  // The listed fields, then `other`'s keys as they were sent.
  base::Json toJson() const;
  static base::Result<Cookie> fromJson(const base::Json& j);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("name", s.name);
    v("value", s.value);
    v("domain", s.domain);
    v("path", s.path);
    v("expires", s.expires);
    v("size", s.size);
    v("httpOnly", s.httpOnly);
    v("secure", s.secure);
    v("session", s.session);
    v.omitEmpty("sameSite", s.sameSite);
    v("priority", s.priority);
    v.omitEmpty("sourceScheme", s.sourceScheme);
    // The port goes with a scheme: a browser that sends neither gets neither back.
    v.writtenWhen(!s.sourceScheme.empty() || s.sourcePort != 0, "sourcePort", s.sourcePort);
  }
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

  KORVEL_JSON_RECORD(CookieParam);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("name", s.name);
    v("value", s.value);
    v.omitEmpty("url", s.url);
    v.omitEmpty("domain", s.domain);
    v.omitEmpty("path", s.path);
    v.omitEmpty("secure", s.secure);
    v.omitEmpty("httpOnly", s.httpOnly);
    v.omitEmpty("sameSite", s.sameSite);
    v.writtenWhen(s.expires > 0, "expires", s.expires);
    v.omitEmpty("priority", s.priority);
  }
};

// The fields a saved cookie is restored with: name, value, domain, path,
// secure and HTTP-only flags, same-site policy, expiry and priority.
CookieParam ToCookieParam(const Cookie& c);

}  // namespace korvel::cdp
