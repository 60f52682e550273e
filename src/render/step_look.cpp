/*
 * Gathers the look shared by a render's steps, then copies it onto one clip plan at a time.
 * FindStepLook does the disk checks and leaves a part empty when its file can't be used;
 * applyStepLook reads just that result, the plan and the step.
 */
#include "render/step_look.h"

#include "base/files.h"
#include "base/text.h"
#include "project/files.h"
#include "render/zoom.h"

namespace korvel::render {

namespace {

// A path that is given is used as it stands, trimmed but not joined to the project folder.
std::string orDefault(const std::string& value, const std::string& projectDir, const char* name) {
  std::string trimmed = base::TrimSpace(value);
  return trimmed.empty() ? base::JoinPath(projectDir, name) : trimmed;
}

}  // namespace

bool nonEmptyFile(const std::string& path) { return base::IsRegularFile(path) && base::FileSize(path) > 0; }

StepLook FindStepLook(const std::string& projectDir, media::Size size, const std::optional<AutoZoomConfig>& zoom,
                      const std::optional<WebcamConfig>& webcam, const std::optional<BrandKitOptions>& brandKit) {
  StepLook look;
  // Integer division drops an odd last pixel: 1921 becomes 1920.
  look.width = size.width / 2 * 2;
  look.height = size.height / 2 * 2;
  look.crop = (size.width % 2 != 0 || size.height % 2 != 0) && look.width > 0 && look.height > 0;
  if (zoom && zoom->enabled) {
    look.zoom = *zoom;
    auto log = project::LoadEventLog(orDefault(zoom->events_path, projectDir, project::kEventsFile));
    // A log that fails to load leaves the zoom on, since a step's highlight box can still give a
    // focus.
    if (log.ok()) look.clicks = log.value();
  }
  if (webcam) look.webcam_config = *webcam;
  if (webcam && webcam->enabled) {
    std::string path = orDefault(webcam->video_path, projectDir, project::kWebcamFile);
    if (nonEmptyFile(path)) look.webcam = path;
  }
  look.kit = brandKit.value_or(BrandKitOptions{});
  if (brandKit && brandKit->enabled && look.kit.watermark_enabled && !base::TrimSpace(look.kit.logo_path).empty() &&
      base::PathExists(look.kit.logo_path)) {
    look.watermark = look.kit.logo_path;
  }
  return look;
}

void applyStepLook(StepClipPlan& plan, const StepLook& look, const SegmentInput& step) {
  if (look.crop) {
    plan.even_crop_width = look.width;
    plan.even_crop_height = look.height;
  }
  if (look.zoom) {
    // Without a highlight box or a counted click the plan's zoom filter is left alone.
    Focus focus = ResolveSegmentFocus(step, look.clicks);
    if (focus.found) {
      plan.zoom_filter = BuildAutoZoomFilter(look.width, look.height, *look.zoom, plan.output_sec, focus.x, focus.y);
    }
  }
  plan.webcam = look.webcam;
  plan.webcam_config = look.webcam_config;
  plan.watermark_logo = look.watermark;
  plan.frame_width = look.width;
  plan.brand_kit = look.kit;
}

}  // namespace korvel::render
