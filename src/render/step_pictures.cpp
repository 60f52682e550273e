/*
 * Splits a plan's steps into runs for the workers of the machine share, then writes the runs' burn
 * files and the plan's overlays into the work folder.
 */
#include "render/step_pictures.h"

#include "base/files.h"

namespace korvel::render {

StepPictures PlanStepPictures(const RenderPlan& plan, const std::optional<RenderShare>& share) {
  StepPictures out;
  out.share = share ? *share : MachineRenderShare(plan.width, plan.height, static_cast<int>(plan.steps.size()));
  out.runs = PictureRuns(plan.steps, out.share.workers);
  return out;
}

base::Error WriteRunBurnFiles(const WorkFolder& work, const RenderPlan& plan, const StepPictures& pictures) {
  for (const PictureRun& run : pictures.runs) {
    if (run.subtitles_path.empty()) continue;
    // Taking the base name puts the file directly in the work folder; the first failed write
    // returns at once.
    RETURN_IF_ERROR(work.write(base::BaseName(run.subtitles_path), RunBurnDocument(plan.steps, run)).error());
  }
  for (const auto& [name, text] : plan.overlay_files) RETURN_IF_ERROR(work.write(name, text).error());
  return base::Error();
}

}  // namespace korvel::render
