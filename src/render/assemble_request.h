// render/assemble_request.h: what the page asks of a render and what it answers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json_fields.h"
#include "base/text.h"
#include "render/effect_config.h"
#include "render/segment.h"

namespace korvel::render {

struct AssembleRequest {
  std::string project_dir;
  std::string raw_video_path;
  std::string output_file_name;  // blank means "tutorial_final.mp4"
  std::string video_title;  // intro card title
  bool burn_subtitles = false;
  bool highlight_areas = false;  // outline each step's highlight box (the box also focuses the zoom)
  std::vector<SegmentInput> segments;
  std::optional<AutoZoomConfig> auto_zoom;  // absent means off, like each optional below
  std::optional<WebcamConfig> webcam;
  std::optional<BrandKitOptions> brand_kit;
  std::optional<AudioMixConfig> audio_mix;
  std::optional<CleanSoundConfig> clean_sound;

  KORVEL_JSON_RECORD(AssembleRequest);
  // The nested records clean their own values.
  void normalize() {
    base::TrimEach(output_file_name, video_title);
    base::ClearEachIfBlank(project_dir, raw_video_path);
  }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("project_dir", s.project_dir);
    v("raw_video_path", s.raw_video_path);
    v.omitEmpty("output_file_name", s.output_file_name);
    v.omitEmpty("video_title", s.video_title);
    v("burn_subtitles", s.burn_subtitles);
    v("highlight_areas", s.highlight_areas);
    v("segments", s.segments);
    v.omitEmpty("auto_zoom", s.auto_zoom);
    v.omitEmpty("webcam", s.webcam);
    v.omitEmpty("brand_kit", s.brand_kit);
    v.omitEmpty("audio_mix", s.audio_mix);
    v.omitEmpty("clean_sound", s.clean_sound);
  }
};

struct AssembleResult {
  std::string video_path;
  std::string subtitles_path;
  double total_duration_sec = 0;  // steps plus brand cards, in hundredths
  double freeze_added_sec = 0;
  int segments_count = 0;
  std::vector<std::string> applied_effects;
  std::string chapters_description;  // "00:00 Introducción" a line, for the video's description

  KORVEL_JSON_RECORD(AssembleResult);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("video_path", s.video_path);
    v("subtitles_path", s.subtitles_path);
    v("total_duration_sec", s.total_duration_sec);
    v("freeze_added_sec", s.freeze_added_sec);
    v("segments_count", s.segments_count);
    v.omitEmpty("applied_effects", s.applied_effects);
    v.omitEmpty("chapters_description", s.chapters_description);
  }
};

}  // namespace korvel::render
