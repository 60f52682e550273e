// render/step_look.h: what every step clip of a render shares besides its own
// stretch and sound: the even frame, the click zoom, the webcam bubble and the
// watermark. Found once per render (the files it needs are looked at here),
// then laid on each step's clip plan by a pure function, so the main render and
// the dubbed render draw their steps alike.
#pragma once

#include <optional>
#include <string>

#include "media/probe.h"
#include "project/click_log.h"
#include "render/effect_config.h"
#include "render/segment.h"
#include "render/step_args.h"

namespace korvel::render {

// A regular file with something in it.
bool nonEmptyFile(const std::string& path);

struct StepLook {
  int width = 0;  // the recording's frame, made even
  int height = 0;
  bool crop = false;  // the recording is of odd width or height
  std::optional<AutoZoomConfig> zoom;      // set with the click log when the zoom is on
  project::EventLog clicks;               // empty when the log is missing
  std::string webcam;                      // the bubble's video; "" without a bubble
  WebcamConfig webcam_config;
  std::string watermark;                   // the logo; "" without a watermark
  BrandKitOptions kit;                     // the whole brand kit (disabled when none)
};

// The look of a project's steps: the recording's `size`, the zoom (the click
// log at its path, else "events.json"), the bubble (its video at its path, else
// "webcam_raw.mp4", when not empty) and the watermark (an enabled brand kit's
// existing logo), each only when turned on.
StepLook FindStepLook(const std::string& projectDir, media::Size size, const std::optional<AutoZoomConfig>& zoom,
                      const std::optional<WebcamConfig>& webcam, const std::optional<BrandKitOptions>& brandKit);

// Lays the look on one step's clip plan, whose `output_sec` is already set:
// the even crop, the zoom towards the step's focus, the bubble and the
// watermark.
void applyStepLook(StepClipPlan& plan, const StepLook& look, const SegmentInput& step);

}  // namespace korvel::render
