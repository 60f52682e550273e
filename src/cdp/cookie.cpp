#include "cdp/cookie.h"

#include <algorithm>
#include <vector>

namespace korvel::cdp {

namespace {

// Whether a key has a member of its own; the others are kept in `other`.
bool isNamed(const std::string& key) {
  static const std::vector<std::string> named = base::FieldKeysOf<Cookie>();
  return std::find(named.begin(), named.end(), key) != named.end();
}

}  // namespace

// Unnamed fields are not in the field list: they travel as the browser sent
// them, after the named ones.
base::Json Cookie::toJson() const {
  base::Json j = base::WriteFields(*this);
  if (other.is_object()) {
    for (auto it = other.begin(); it != other.end(); ++it) {
      if (!isNamed(it.key())) j[it.key()] = it.value();
    }
  }
  return j;
}

base::Result<Cookie> Cookie::fromJson(const base::Json& j) {
  Cookie c;
  base::Error err = base::ReadFieldsInto(j, c);
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!isNamed(it.key())) c.other[it.key()] = it.value();
    }
  }
  return base::Result<Cookie>(std::move(c), std::move(err));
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
