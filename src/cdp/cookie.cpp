/*
 * Converts cookies between the browser's JSON and the two structs. fromJson reads the named fields
 * and gathers the rest in `other`; toJson writes the named ones and then adds `other` back.
 * ToCookieParam reduces a cookie that was read to the form used for setting one.
 */
#include "cdp/cookie.h"

#include <array>
#include <string_view>

namespace korvel::cdp {

namespace {

// Must list each key that toJson and fromJson handle by name. A key missing here would also land
// in `other`, and that copy would overwrite the member's value on writing.
constexpr std::array<std::string_view, 13> kNamedFields = {
    "name", "value", "domain", "path", "expires", "size", "httpOnly",
    "secure", "session", "sameSite", "priority", "sourceScheme", "sourcePort"};

bool isNamed(const std::string& key) {
  for (auto f : kNamedFields) {
    if (f == key) return true;
  }
  return false;
}

}  // namespace

base::Json Cookie::toJson() const {
  base::Json j = base::Json::object();
  base::put(j, "name", name);
  base::put(j, "value", value);
  base::put(j, "domain", domain);
  base::put(j, "path", path);
  base::put(j, "expires", expires);
  base::put(j, "size", size);
  base::put(j, "httpOnly", httpOnly);
  base::put(j, "secure", secure);
  base::put(j, "session", session);
  base::putOmitEmpty(j, "sameSite", sameSite);
  base::put(j, "priority", priority);
  base::putOmitEmpty(j, "sourceScheme", sourceScheme);
  // A port of 0 is written only beside a scheme; with neither present, the key is left out.
  if (!sourceScheme.empty() || sourcePort != 0) base::put(j, "sourcePort", sourcePort);
  if (other.is_object()) {
    for (auto it = other.begin(); it != other.end(); ++it) {
      // Keeps a named key placed in `other` from replacing a member's value.
      if (!isNamed(it.key())) j[it.key()] = it.value();
    }
  }
  return j;
}

base::Result<Cookie> Cookie::fromJson(const base::Json& j) {
  Cookie c;
  base::ObjectReader r(j);
  r.read("name", c.name);
  r.read("value", c.value);
  r.read("domain", c.domain);
  r.read("path", c.path);
  r.read("expires", c.expires);
  r.read("size", c.size);
  r.read("httpOnly", c.httpOnly);
  r.read("secure", c.secure);
  r.read("session", c.session);
  r.read("sameSite", c.sameSite);
  r.read("priority", c.priority);
  r.read("sourceScheme", c.sourceScheme);
  r.read("sourcePort", c.sourcePort);
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!isNamed(it.key())) c.other[it.key()] = it.value();
    }
  }
  return base::Result<Cookie>(std::move(c), r.error());
}

base::Json CookieParam::toJson() const {
  base::Json j = base::Json::object();
  base::put(j, "name", name);
  base::put(j, "value", value);
  base::putOmitEmpty(j, "url", url);
  base::putOmitEmpty(j, "domain", domain);
  base::putOmitEmpty(j, "path", path);
  base::putOmitEmpty(j, "secure", secure);
  base::putOmitEmpty(j, "httpOnly", httpOnly);
  base::putOmitEmpty(j, "sameSite", sameSite);
  if (expires > 0) base::put(j, "expires", expires);
  base::putOmitEmpty(j, "priority", priority);
  return j;
}

CookieParam ToCookieParam(const Cookie& c) {
  CookieParam p;
  p.name = c.name;
  p.value = c.value;
  p.domain = c.domain;
  p.path = c.path;
  p.secure = c.secure;
  p.httpOnly = c.httpOnly;
  p.sameSite = c.sameSite;
  // The session flag decides, not the number: a session cookie read with expires -1 gets 0 here,
  // and CookieParam::toJson then omits the key.
  p.expires = c.session ? 0 : c.expires;
  p.priority = c.priority;
  return p;
}

}  // namespace korvel::cdp
