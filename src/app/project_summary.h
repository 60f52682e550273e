// app/project_summary.h: one project as the page lists it, and the reading of
// the click log's count for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json_fields.h"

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
  int clicks_count = 0;  // left out when 0
  std::vector<std::string> dub_languages;  // left out when empty
  // A recording that ended but is not joined yet (the disk was full): its
  // segments wait to be finished (left out when false).
  bool interrupted = false;

  KORVEL_JSON_RECORD(ProjectSummary);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("name", s.name);
    v.omitEmpty("title", s.title);
    v("created_at", s.created_at);
    v("project_dir", s.project_dir);
    v("raw_video_path", s.raw_video_path);
    v("proxy_video_path", s.proxy_video_path);
    v.omitEmpty("final_video_path", s.final_video_path);
    v("raw_size_mb", s.raw_size_mb);
    v("proxy_size_mb", s.proxy_size_mb);
    v("has_script", s.has_script);
    v("has_audio", s.has_audio);
    v("has_final", s.has_final);
    v("has_recipe", s.has_recipe);
    v("has_edu_guide", s.has_edu_guide);
    v("has_pdf", s.has_pdf);
    v("has_webcam", s.has_webcam);
    v("has_mic_track", s.has_mic_track);
    v("has_system_track", s.has_system_track);
    v.omitEmpty("clicks_count", s.clicks_count);
    v.omitEmpty("dub_languages", s.dub_languages);
    v.omitEmpty("interrupted", s.interrupted);
  }
};

// The number of entries in the "events" list of a click log ("events.json"),
// streamed over the text without building the log: the answer decoding the
// whole log would give, so 0 when the text is not JSON, not an object, or a
// field of the log or of an event has the wrong type.
int CountLoggedEvents(std::string_view text);

}  // namespace korvel::app
