// render/render_settings.h: the effect settings of a project's last finished
// render (project::kRenderSettingsFile in the project folder), so the dubbed
// versions look like the main video: the click zoom, the webcam bubble, the
// brand kit (cards, watermark, logo, colours), the highlight boxes and burned
// captions, and the intro card's title. The sound mix is left out: a dub
// brings its own sound.
#pragma once

#include <optional>
#include <string>

#include "base/json_fields.h"
#include "render/assemble_request.h"
#include "render/effect_config.h"

namespace korvel::render {

struct RenderSettings {
  std::string video_title;  // omit; the intro card's title
  bool burn_subtitles = false;
  bool highlight_areas = false;
  std::optional<AutoZoomConfig> auto_zoom;  // omit; absent means off, like each optional below
  std::optional<WebcamConfig> webcam;  // omit
  std::optional<BrandKitOptions> brand_kit;  // omit

  KORVEL_JSON_RECORD(RenderSettings);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.omitEmpty("video_title", s.video_title);
    v("burn_subtitles", s.burn_subtitles);
    v("highlight_areas", s.highlight_areas);
    v.omitEmpty("auto_zoom", s.auto_zoom);
    v.omitEmpty("webcam", s.webcam);
    v.omitEmpty("brand_kit", s.brand_kit);
  }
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
