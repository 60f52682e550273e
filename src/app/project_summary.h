// app/project_summary.h: one project as the page lists it, and the reading of
// the click log's count for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace korvel::app {

struct ProjectSummary {
  std::string name;
  std::string title;  // left out when empty
  std::string created_at;
  std::string project_dir;
  std::string raw_video_path;
  std::string proxy_video_path;
  std::string final_video_path;  // left out when empty
  double raw_size_mb = 0;
  double proxy_size_mb = 0;
  bool has_script = false;
  bool has_audio = false;
  bool has_final = false;
  bool has_recipe = false;
  bool has_edu_guide = false;
  bool has_pdf = false;
  bool has_webcam = false;
  bool has_mic_track = false;
  bool has_system_track = false;
  int clicks_count = 0;                    // left out when 0
  std::vector<std::string> dub_languages;  // left out when empty

  base::Json toJson() const;
  static base::Result<ProjectSummary> fromJson(const base::Json& j);
  bool operator==(const ProjectSummary&) const = default;
};

// The number of entries in the "events" list of a click log ("events.json"),
// streamed over the text without building the log: the answer decoding the
// whole log would give, so 0 when the text is not JSON, not an object, or a
// field of the log or of an event has the wrong type.
int countLoggedEvents(std::string_view text);

}  // namespace korvel::app
