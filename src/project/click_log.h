// project/click_log.h: the click log "events.json" of a project. The recorder
// and the import write it; the project list and the renderer read it; the
// analysis uploads it as it is, so its bytes are part of the cloud contract.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"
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

  base::Json toJson() const;
  static base::Result<InputEvent> fromJson(const base::Json& j);
};

struct EventLog {
  int screen_width = 0;
  int screen_height = 0;
  int fps = 0;
  std::vector<InputEvent> events;  // written as [] when empty, never null

  base::Json toJson() const;
  static base::Result<EventLog> fromJson(const base::Json& j);
};

// Writes the log (two-space indentation, no final newline, mode 0644),
// replacing any earlier file atomically.
base::Error SaveEventLog(const std::string& path, int screenWidth, int screenHeight, int fps,
                         const std::vector<InputEvent>& events);
// Reads a log; missing keys read as zero or empty. A read error gives an empty
// log and the error; a decoding error gives what was decoded and the error.
base::Result<EventLog> LoadEventLog(const std::string& path);

}  // namespace korvel::project
