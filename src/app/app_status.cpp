/*
 * Converts the status record to and from a JSON object under the same ten keys, so a field added
 * to one direction needs its line in the other to survive a round trip.
 */
#include "app/app_status.h"

namespace korvel::app {

base::Json AppStatus::toJson() const {
  base::Json j = base::Json::object();
  // The eight keys up to is_recording are written even when false or empty; a default record still
  // gives connected as false.
  base::put(j, "connected", connected);
  base::put(j, "tenant_url", tenant_url);
  base::put(j, "user_name", user_name);
  base::put(j, "tenant_name", tenant_name);
  base::put(j, "last_autopilot_url", last_autopilot_url);
  base::put(j, "ffmpeg_ready", ffmpeg_ready);
  base::put(j, "ffmpeg_path", ffmpeg_path);
  base::put(j, "is_recording", is_recording);
  if (!demo_cloud_url.empty()) base::put(j, "demo_cloud_url", demo_cloud_url);
  base::putOmitEmpty(j, "recovered_recording", recovered_recording);
  return j;
}

base::Result<AppStatus> AppStatus::fromJson(const base::Json& j) {
  AppStatus s;
  base::ObjectReader r(j);
  r.read("connected", s.connected);
  r.read("tenant_url", s.tenant_url);
  r.read("user_name", s.user_name);
  r.read("tenant_name", s.tenant_name);
  r.read("last_autopilot_url", s.last_autopilot_url);
  r.read("ffmpeg_ready", s.ffmpeg_ready);
  r.read("ffmpeg_path", s.ffmpeg_path);
  r.read("is_recording", s.is_recording);
  r.read("demo_cloud_url", s.demo_cloud_url);
  r.read("recovered_recording", s.recovered_recording);
  // The record is returned together with the reader's error, so check ok() before relying on its
  // fields.
  return base::Result<AppStatus>(std::move(s), r.error());
}

}  // namespace korvel::app
