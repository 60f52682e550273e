#include "app/project_summary.h"

namespace korvel::app {

base::Json ProjectSummary::toJson() const {
  base::Json j = base::Json::object();
  base::put(j, "name", name);
  base::putOmitEmpty(j, "title", title);
  base::put(j, "created_at", created_at);
  base::put(j, "project_dir", project_dir);
  base::put(j, "raw_video_path", raw_video_path);
  base::put(j, "proxy_video_path", proxy_video_path);
  base::putOmitEmpty(j, "final_video_path", final_video_path);
  base::put(j, "raw_size_mb", raw_size_mb);
  base::put(j, "proxy_size_mb", proxy_size_mb);
  base::put(j, "has_script", has_script);
  base::put(j, "has_audio", has_audio);
  base::put(j, "has_final", has_final);
  base::put(j, "has_recipe", has_recipe);
  base::put(j, "has_edu_guide", has_edu_guide);
  base::put(j, "has_pdf", has_pdf);
  base::put(j, "has_webcam", has_webcam);
  base::put(j, "has_mic_track", has_mic_track);
  base::put(j, "has_system_track", has_system_track);
  base::putOmitEmpty(j, "clicks_count", clicks_count);
  base::putOmitEmpty(j, "dub_languages", dub_languages);
  return j;
}

base::Result<ProjectSummary> ProjectSummary::fromJson(const base::Json& j) {
  ProjectSummary p;
  base::ObjectReader r(j);
  r.read("name", p.name);
  r.read("title", p.title);
  r.read("created_at", p.created_at);
  r.read("project_dir", p.project_dir);
  r.read("raw_video_path", p.raw_video_path);
  r.read("proxy_video_path", p.proxy_video_path);
  r.read("final_video_path", p.final_video_path);
  r.read("raw_size_mb", p.raw_size_mb);
  r.read("proxy_size_mb", p.proxy_size_mb);
  r.read("has_script", p.has_script);
  r.read("has_audio", p.has_audio);
  r.read("has_final", p.has_final);
  r.read("has_recipe", p.has_recipe);
  r.read("has_edu_guide", p.has_edu_guide);
  r.read("has_pdf", p.has_pdf);
  r.read("has_webcam", p.has_webcam);
  r.read("has_mic_track", p.has_mic_track);
  r.read("has_system_track", p.has_system_track);
  r.read("clicks_count", p.clicks_count);
  r.read("dub_languages", p.dub_languages);
  return base::Result<ProjectSummary>(std::move(p), r.error());
}

}  // namespace korvel::app
