/*
 * Maps the render request and its answer to and from JSON. Writer and reader name the same keys,
 * so a key changed in one must be changed in the other. Each reader fills a default-built struct
 * through one ObjectReader and looks at the error once, after the last field.
 */
#include "render/assemble_request.h"

namespace korvel::render {

using base::Json;
using base::put;
using base::putOmitEmpty;

// The optional names and effect settings go through putOmitEmpty, while paths, flags and segments
// go through put even when blank, false or empty.
Json AssembleRequest::toJson() const {
  Json j = Json::object();
  put(j, "project_dir", project_dir);
  put(j, "raw_video_path", raw_video_path);
  putOmitEmpty(j, "output_file_name", output_file_name);
  putOmitEmpty(j, "video_title", video_title);
  put(j, "burn_subtitles", burn_subtitles);
  put(j, "highlight_areas", highlight_areas);
  put(j, "segments", segments);
  putOmitEmpty(j, "auto_zoom", auto_zoom);
  putOmitEmpty(j, "webcam", webcam);
  putOmitEmpty(j, "brand_kit", brand_kit);
  putOmitEmpty(j, "audio_mix", audio_mix);
  return j;
}

// A failed read does not stop the reads after it. The struct travels together with r.error(), so a
// caller must check the result before using the fields.
base::Result<AssembleRequest> AssembleRequest::fromJson(const Json& j) {
  AssembleRequest q;
  base::ObjectReader r(j);
  r.read("project_dir", q.project_dir);
  r.read("raw_video_path", q.raw_video_path);
  r.read("output_file_name", q.output_file_name);
  r.read("video_title", q.video_title);
  r.read("burn_subtitles", q.burn_subtitles);
  r.read("highlight_areas", q.highlight_areas);
  r.read("segments", q.segments);
  r.read("auto_zoom", q.auto_zoom);
  r.read("webcam", q.webcam);
  r.read("brand_kit", q.brand_kit);
  r.read("audio_mix", q.audio_mix);
  return base::Result<AssembleRequest>(q, r.error());
}

Json AssembleResult::toJson() const {
  Json j = Json::object();
  put(j, "video_path", video_path);
  put(j, "subtitles_path", subtitles_path);
  put(j, "total_duration_sec", total_duration_sec);
  put(j, "freeze_added_sec", freeze_added_sec);
  put(j, "segments_count", segments_count);
  // Unlike the paths and numbers above, the effects list goes through putOmitEmpty.
  putOmitEmpty(j, "applied_effects", applied_effects);
  return j;
}

base::Result<AssembleResult> AssembleResult::fromJson(const Json& j) {
  AssembleResult a;
  base::ObjectReader r(j);
  r.read("video_path", a.video_path);
  r.read("subtitles_path", a.subtitles_path);
  r.read("total_duration_sec", a.total_duration_sec);
  r.read("freeze_added_sec", a.freeze_added_sec);
  r.read("segments_count", a.segments_count);
  r.read("applied_effects", a.applied_effects);
  return base::Result<AssembleResult>(a, r.error());
}

}  // namespace korvel::render
