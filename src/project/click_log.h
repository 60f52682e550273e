// project/click_log.h: the click log "events.json" of a project. The recorder
// and the import write it; the project list and the renderer read it; the
// analysis uploads it as it is, so its bytes are part of the cloud contract.
#pragma once

#include <string>
#include <vector>

#include "base/json_fields.h"
#include "base/result.h"

namespace korvel::project {

// One logged event. "t" is on the recording clock (pauses excluded), in
// seconds rounded to hundredths; x and y are relative to the captured area.
struct InputEvent {
  double t = 0;
  std::string type;
  int x = 0;
  int y = 0;
  std::string button;
  std::string key;
  std::string window_title;
  std::string process_name;

  KORVEL_JSON_RECORD(InputEvent);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("t", s.t);
    v("type", s.type);
    v.omitEmpty("x", s.x);
    v.omitEmpty("y", s.y);
    v.omitEmpty("button", s.button);
    v.omitEmpty("key", s.key);
    v.omitEmpty("window_title", s.window_title);
    v.omitEmpty("process_name", s.process_name);
  }
};

struct EventLog {
  int screen_width = 0;
  int screen_height = 0;
  int fps = 0;
  std::vector<InputEvent> events;  // written as [] when empty, never null

  KORVEL_JSON_RECORD(EventLog);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("screen_width", s.screen_width);
    v("screen_height", s.screen_height);
    v("fps", s.fps);
    v("events", s.events);
  }
};

// Writes the log (two-space indentation, no final newline, mode 0644),
// replacing any earlier file atomically.
base::Error SaveEventLog(const std::string& path, int screenWidth, int screenHeight, int fps,
                         const std::vector<InputEvent>& events);
// Reads a log; missing keys read as zero or empty. A read error gives an empty
// log and the error; a decoding error gives what was decoded and the error.
base::Result<EventLog> LoadEventLog(const std::string& path);

}  // namespace korvel::project
