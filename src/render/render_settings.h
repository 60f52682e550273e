// render/render_settings.h: the effect settings of each video a project's
// renders made (project::kRenderSettingsFile in the project folder, one record
// a video by its file name), so the dubbed versions look like the video they
// are made from: the click zoom, the webcam bubble, the brand kit (cards,
// watermark, logo, colours), the highlight boxes and burned captions, the
// intro card's title, whether the sound is normalised, and the cursor, click
// ripples and keycaps drawn from the input log. The sound mix is left out: a
// dub brings its own sound.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json_fields.h"
#include "base/result.h"
#include "base/text.h"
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
  std::optional<CleanSoundConfig> clean_sound;  // omit; the dubs' sound is normalised alike
  std::optional<InputOverlayConfig> input_overlay;  // omit; absent means the defaults (on)

  KORVEL_JSON_RECORD(RenderSettings);
  void normalize() { base::TrimEach(video_title); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.omitEmpty("video_title", s.video_title);
    v("burn_subtitles", s.burn_subtitles);
    v("highlight_areas", s.highlight_areas);
    v.omitEmpty("auto_zoom", s.auto_zoom);
    v.omitEmpty("webcam", s.webcam);
    v.omitEmpty("brand_kit", s.brand_kit);
    v.omitEmpty("clean_sound", s.clean_sound);
    v.omitEmpty("input_overlay", s.input_overlay);
  }
};

// The settings a render request carries.
RenderSettings RenderSettingsOf(const AssembleRequest& req);

// The settings of one video, by its file name in the project folder.
struct VideoRenderSettings {
  std::string output;
  RenderSettings settings;

  KORVEL_JSON_RECORD(VideoRenderSettings);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("output", s.output);
    v("settings", s.settings);
  }
};

// The file: every video's settings, the one rendered last at the end.
struct RenderSettingsFile {
  std::vector<VideoRenderSettings> renders;

  KORVEL_JSON_RECORD(RenderSettingsFile);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("renders", s.renders);
  }
};

// Records `settings` as those of the video `output` (a file name in
// `projectDir`), in place of its earlier ones, beside those of the other
// videos; written atomically (0644).
base::Error SaveRenderSettings(const std::string& projectDir, const std::string& output,
                               const RenderSettings& settings);

// The settings the video `output` was last rendered with. A video never
// rendered, a missing file and a damaged one (after a diagnostics line) give
// the defaults (no effects): it never stops the caller. A file of one record
// without video names (written before the videos had their own) counts as
// "tutorial_final.mp4"'s. The paths in it are as found: hold them with
// ContainedSettings.
RenderSettings LoadRenderSettings(const std::string& projectDir, const std::string& output);

// The settings of the video rendered last, whatever its name; the defaults as above.
RenderSettings LatestRenderSettings(const std::string& projectDir);

// Whether a render may read a file that settings name: the path resolved, or
// the refusal. `brandFile` marks the brand kit's files (logo, intro and outro
// clips), which the user's saved brand kit may vouch for.
using RenderFileCheck = std::function<base::Result<std::string>(const std::string& path, bool brandFile)>;

// Files of the project folder only (links resolved): what a caller that knows
// no wider rule lets settings name.
RenderFileCheck ProjectFilesOnly(const std::string& projectDir);

// The settings with their paths resolved and every file `check` refuses left
// out, with what needs it: the zoom without its click log, the bubble without
// its video, the logo (and so the watermark), an intro or outro clip (the
// generated card takes its place). Each refusal is a diagnostics line. Blank
// paths name the project's own files and are kept.
RenderSettings ContainedSettings(RenderSettings settings, const RenderFileCheck& check);

}  // namespace korvel::render
