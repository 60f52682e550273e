// render/assemble_request.h: what the page asks of a render and what it answers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "render/effect_config.h"
#include "render/segment.h"

namespace korvel::render {

struct AssembleRequest {
  std::string project_dir;
  std::string raw_video_path;
  std::string output_file_name;  // blank means "tutorial_final.mp4"
  std::string video_title;       // intro card title
  bool burn_subtitles = false;
  bool highlight_areas = false;  // outline each step's highlight box (the box also focuses the zoom)
  std::vector<SegmentInput> segments;
  std::optional<AutoZoomConfig> auto_zoom;  // absent means off, like each optional below
  std::optional<WebcamConfig> webcam;
  std::optional<BrandKitOptions> brand_kit;
  std::optional<AudioMixConfig> audio_mix;

  base::Json toJson() const;
  static base::Result<AssembleRequest> fromJson(const base::Json& j);
};

struct AssembleResult {
  std::string video_path;
  std::string subtitles_path;
  double total_duration_sec = 0;  // steps plus brand cards, in hundredths
  double freeze_added_sec = 0;
  int segments_count = 0;
  std::vector<std::string> applied_effects;

  base::Json toJson() const;
  static base::Result<AssembleResult> fromJson(const base::Json& j);
};

}  // namespace korvel::render
