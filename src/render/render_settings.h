// render/render_settings.h: the effect settings of a project's last finished
// render (project::kRenderSettingsFile in the project folder), so the dubbed
// versions look like the main video: the click zoom, the webcam bubble, the
// brand kit (cards, watermark, logo, colours), the highlight boxes and burned
// captions, and the intro card's title. The sound mix is left out: a dub
// brings its own sound.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"
#include "render/assemble_request.h"
#include "render/effect_config.h"

namespace korvel::render {

struct RenderSettings {
  std::string video_title;  // omit; the intro card's title
  bool burn_subtitles = false;
  bool highlight_areas = false;
  std::optional<AutoZoomConfig> auto_zoom;  // omit; absent means off, like each optional below
  std::optional<WebcamConfig> webcam;       // omit
  std::optional<BrandKitOptions> brand_kit;  // omit

  base::Json toJson() const;
  static base::Result<RenderSettings> fromJson(const base::Json& j);
  bool operator==(const RenderSettings&) const = default;
};

// The settings a render request carries.
RenderSettings renderSettingsOf(const AssembleRequest& req);

// Writes "render_settings.json" into `projectDir` atomically (0644).
base::Error SaveRenderSettings(const std::string& projectDir, const RenderSettings& settings);

// The project's last render settings. A missing file gives the defaults (no
// effects); so does a damaged one, after a diagnostics line: it never stops
// the caller.
RenderSettings LoadRenderSettings(const std::string& projectDir);

}  // namespace korvel::render
