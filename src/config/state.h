// config/state.h: the content of the settings file "config.json": the tenant
// session, the last Autopilot address and the brand kit. The access token here
// is always the usable one; the Store seals it on disk.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"
#include "config/brand_kit.h"

namespace korvel::config {

struct State {
  std::string tenant_url;
  std::string tenant_name;
  std::string user_name;
  std::string access_token;
  std::string last_autopilot_url;    // left out when empty
  std::optional<BrandKit> brand_kit;  // left out when there is none
  // The desktop portal's token for the screen last cast in a Wayland session,
  // so the next recording is not asked again; left out when empty.
  std::string screencast_restore_token;

  // Connected means both an address and a token to call it with.
  bool connected() const { return !tenant_url.empty() && !access_token.empty(); }

  base::Json toJson() const;
  // Unknown keys are ignored; a key of the wrong type is an error that keeps
  // the other fields.
  static base::Result<State> fromJson(const base::Json& j);
  bool operator==(const State&) const = default;
};

}  // namespace korvel::config
