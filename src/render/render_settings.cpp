#include "render/render_settings.h"

#include "base/files.h"
#include "base/log.h"
#include "project/files.h"

namespace korvel::render {

using base::Json;
using base::put;
using base::putOmitEmpty;

Json RenderSettings::toJson() const {
  Json j = Json::object();
  putOmitEmpty(j, "video_title", video_title);
  put(j, "burn_subtitles", burn_subtitles);
  put(j, "highlight_areas", highlight_areas);
  putOmitEmpty(j, "auto_zoom", auto_zoom);
  putOmitEmpty(j, "webcam", webcam);
  putOmitEmpty(j, "brand_kit", brand_kit);
  return j;
}

base::Result<RenderSettings> RenderSettings::fromJson(const Json& j) {
  RenderSettings s;
  base::ObjectReader r(j);
  r.read("video_title", s.video_title);
  r.read("burn_subtitles", s.burn_subtitles);
  r.read("highlight_areas", s.highlight_areas);
  r.read("auto_zoom", s.auto_zoom);
  r.read("webcam", s.webcam);
  r.read("brand_kit", s.brand_kit);
  return base::Result<RenderSettings>(s, r.error());
}

RenderSettings renderSettingsOf(const AssembleRequest& req) {
  RenderSettings s;
  s.video_title = req.video_title;
  s.burn_subtitles = req.burn_subtitles;
  s.highlight_areas = req.highlight_areas;
  s.auto_zoom = req.auto_zoom;
  s.webcam = req.webcam;
  s.brand_kit = req.brand_kit;
  return s;
}

base::Error SaveRenderSettings(const std::string& projectDir, const RenderSettings& settings) {
  return base::WriteJsonFile(base::JoinPath(projectDir, project::kRenderSettingsFile), settings.toJson(), 0644);
}

RenderSettings LoadRenderSettings(const std::string& projectDir) {
  const std::string path = base::JoinPath(projectDir, project::kRenderSettingsFile);
  if (!base::PathExists(path)) return {};
  auto text = base::ReadFile(path);
  if (!text.ok()) {
    base::LogLine("render_settings.json unreadable, rendering without its effects: " + text.error().text());
    return {};
  }
  auto decoded = base::DecodeRecord<RenderSettings>(*text);
  if (!decoded.ok()) {
    base::LogLine("render_settings.json damaged, rendering without its effects: " + decoded.error().text());
    return {};
  }
  return std::move(decoded).value();
}

}  // namespace korvel::render
