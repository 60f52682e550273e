#include "project/click_log.h"

#include "base/files.h"

namespace korvel::project {

using base::Json;

Json InputEvent::toJson() const {
  Json j = Json::object();
  base::put(j, "t", t);
  base::put(j, "type", type);
  base::putOmitEmpty(j, "x", x);
  base::putOmitEmpty(j, "y", y);
  base::putOmitEmpty(j, "button", button);
  base::putOmitEmpty(j, "key", key);
  base::putOmitEmpty(j, "window_title", window_title);
  base::putOmitEmpty(j, "process_name", process_name);
  return j;
}

base::Result<InputEvent> InputEvent::fromJson(const Json& j) {
  InputEvent e;
  base::ObjectReader r(j);
  r.read("t", e.t);
  r.read("type", e.type);
  r.read("x", e.x);
  r.read("y", e.y);
  r.read("button", e.button);
  r.read("key", e.key);
  r.read("window_title", e.window_title);
  r.read("process_name", e.process_name);
  return {std::move(e), r.error()};
}

Json EventLog::toJson() const {
  Json j = Json::object();
  base::put(j, "screen_width", screen_width);
  base::put(j, "screen_height", screen_height);
  base::put(j, "fps", fps);
  base::put(j, "events", events);
  return j;
}

base::Result<EventLog> EventLog::fromJson(const Json& j) {
  EventLog log;
  base::ObjectReader r(j);
  r.read("screen_width", log.screen_width);
  r.read("screen_height", log.screen_height);
  r.read("fps", log.fps);
  r.read("events", log.events);
  return {std::move(log), r.error()};
}

base::Error SaveEventLog(const std::string& path, int screenWidth, int screenHeight, int fps,
                         const std::vector<InputEvent>& events) {
  EventLog log{screenWidth, screenHeight, fps, events};
  return base::WriteJsonFile(path, log.toJson(), 0644);
}

base::Result<EventLog> LoadEventLog(const std::string& path) {
  auto text = base::ReadFile(path);
  if (!text.ok()) return {EventLog{}, text.error()};
  return base::DecodeRecord<EventLog>(*text);
}

}  // namespace korvel::project
