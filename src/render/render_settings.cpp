#include "render/render_settings.h"

#include "base/files.h"
#include "base/log.h"
#include "project/files.h"

namespace korvel::render {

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
