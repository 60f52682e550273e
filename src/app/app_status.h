// app/app_status.h: the status record the page polls.
#pragma once

#include <string>

#include "base/json.h"

namespace korvel::app {

struct AppStatus {
  bool connected = false;
  std::string tenant_url;
  std::string user_name;
  std::string tenant_name;
  std::string last_autopilot_url;  // always written, possibly empty
  bool ffmpeg_ready = false;
  std::string ffmpeg_path;
  bool is_recording = false;
  std::string demo_cloud_url;  // the development cloud to offer as a demo; left out when empty
  // Once, after an interrupted recording was finished at start; else empty (omitted).
  std::string recovered_recording;

  base::Json toJson() const;
  static base::Result<AppStatus> fromJson(const base::Json& j);
  bool operator==(const AppStatus&) const = default;
};

}  // namespace korvel::app
