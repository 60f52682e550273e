// config/state.h: the content of the settings file "config.json": the tenant
// session, the last Autopilot address and the brand kit. The access token here
// is always the usable one; the Store seals it on disk.
#pragma once

#include <optional>
#include <string>

#include "base/json_fields.h"
#include "config/brand_kit.h"

namespace korvel::config {

struct State {
  std::string tenant_url;
  std::string tenant_name;
  std::string user_name;
  std::string access_token;
  std::string last_autopilot_url;  // left out when empty
  std::optional<BrandKit> brand_kit;  // left out when there is none
  // The desktop portal's token for the screen last cast in a Wayland session,
  // so the next recording is not asked again; left out when empty.
  std::string screencast_restore_token;

  // Connected means both an address and a token to call it with.
  bool connected() const { return !tenant_url.empty() && !access_token.empty(); }

  // Unknown keys are ignored; a key of the wrong type is an error that keeps
  // the other fields.
  KORVEL_JSON_RECORD(State);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("tenant_url", s.tenant_url);
    v("tenant_name", s.tenant_name);
    v("user_name", s.user_name);
    v("access_token", s.access_token);
    v.omitEmpty("last_autopilot_url", s.last_autopilot_url);
    v.omitEmpty("brand_kit", s.brand_kit);
    v.omitEmpty("screencast_restore_token", s.screencast_restore_token);
  }
};

}  // namespace korvel::config
