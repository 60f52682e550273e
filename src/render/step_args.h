// render/step_args.h: the FFmpeg command lines of a render that are not brand
// cards: one step clip, the concat list line and the final pass. Pure, so each
// argument can be checked exactly.
#pragma once

#include <string>
#include <vector>

#include "render/effect_config.h"

namespace korvel::render {

// Everything one step clip's command line depends on. Empty paths mean the
// input is absent.
struct StepClipPlan {
  std::string raw_video;
  double start_sec = 0;    // in the recording
  double picture_sec = 0;  // stretch of the recording, at least 0.25
  double output_sec = 0;   // picture plus held frame
  double freeze_sec = 0;
  std::string voice;   // only when the file exists
  std::string webcam;  // only when the bubble is used
  WebcamConfig webcam_config;
  bool multitrack = false;
  std::string mic;     // only with multitrack
  std::string system;  // only with multitrack
  AudioMixConfig mix;
  std::string zoom_filter;  // "" when the step has no zoom focus
  // The even frame a recording of odd width or height is cropped to (0 when
  // both are even): libx264 cannot encode 4:2:0 pictures of odd size, and the
  // brand cards are made at the even size.
  int even_crop_width = 0;
  int even_crop_height = 0;
  std::string clip_path;
};

std::vector<std::string> stepClipArgs(const StepClipPlan& plan);

struct FinalPassPlan {
  std::string concat_list;
  std::string subtitles_path;
  bool burn_subtitles = false;
  std::string watermark_logo;  // "" without watermark
  int frame_width = 1920;      // even
  BrandKitOptions brand_kit;
  std::string output_path;
};

std::vector<std::string> finalPassArgs(const FinalPassPlan& plan);

// subtitles='<path>':force_style='<house style>' with the path made safe.
std::string subtitlesFilter(const std::string& subtitlesPath);

// One line of the concat list: file '<path>' in the demuxer's quoting.
std::string concatLine(const std::string& clipPath);

}  // namespace korvel::render
