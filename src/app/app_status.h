// app/app_status.h: the status record the page polls.
#pragma once

#include <string>

#include "base/json_fields.h"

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

  KORVEL_JSON_RECORD(AppStatus);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("connected", s.connected);
    v("tenant_url", s.tenant_url);
    v("user_name", s.user_name);
    v("tenant_name", s.tenant_name);
    v("last_autopilot_url", s.last_autopilot_url);
    v("ffmpeg_ready", s.ffmpeg_ready);
    v("ffmpeg_path", s.ffmpeg_path);
    v("is_recording", s.is_recording);
    v.omitEmpty("demo_cloud_url", s.demo_cloud_url);
    v.omitEmpty("recovered_recording", s.recovered_recording);
  }
};

}  // namespace korvel::app
