/*
 * Converts the settings to and from JSON, with the same keys in both directions. The access token
 * passes through unchanged, so the JSON made here holds it in usable form and sealing has to
 * happen outside these methods.
 */
#include "config/state.h"

namespace korvel::config {

base::Json State::toJson() const {
  base::Json j = base::Json::object();
  base::put(j, "tenant_url", tenant_url);
  base::put(j, "tenant_name", tenant_name);
  base::put(j, "user_name", user_name);
  base::put(j, "access_token", access_token);
  base::putOmitEmpty(j, "last_autopilot_url", last_autopilot_url);
  // Presence decides, not content: a kit holding only default values is still written.
  if (brand_kit) base::put(j, "brand_kit", *brand_kit);
  base::putOmitEmpty(j, "screencast_restore_token", screencast_restore_token);
  return j;
}

base::Result<State> State::fromJson(const base::Json& j) {
  State s;
  base::ObjectReader r(j);
  r.read("tenant_url", s.tenant_url);
  r.read("tenant_name", s.tenant_name);
  r.read("user_name", s.user_name);
  r.read("access_token", s.access_token);
  r.read("last_autopilot_url", s.last_autopilot_url);
  r.read("brand_kit", s.brand_kit);
  r.read("screencast_restore_token", s.screencast_restore_token);
  return base::Result<State>(std::move(s), r.error());
}

}  // namespace korvel::config
