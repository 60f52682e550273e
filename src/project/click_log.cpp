/*
 * Turns the click log into its JSON file and back through the EventLog record.
 */
#include "project/click_log.h"

#include "base/files.h"

namespace korvel::project {

base::Error SaveEventLog(const std::string& path, int screenWidth, int screenHeight, int fps,
                         const std::vector<InputEvent>& events) {
  // Filled by position: reordering the three ints in EventLog would still compile and swap their
  // values.
  EventLog log{screenWidth, screenHeight, fps, events};
  return base::WriteJsonFile(path, log.toJson(), 0644);
}

base::Result<EventLog> LoadEventLog(const std::string& path) {
  auto text = base::ReadFile(path);
  if (!text.ok()) return {EventLog{}, text.error()};
  return base::DecodeRecord<EventLog>(*text);
}

}  // namespace korvel::project
