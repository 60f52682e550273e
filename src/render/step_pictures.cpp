#include "render/step_pictures.h"

#include "base/files.h"

namespace korvel::render {

StepPictures planStepPictures(const RenderPlan& plan, const std::optional<RenderShare>& share) {
  StepPictures out;
  out.share = share ? *share : machineRenderShare(plan.width, plan.height, static_cast<int>(plan.steps.size()));
  out.runs = pictureRuns(plan.steps, out.share.workers);
  return out;
}

base::Error writeRunBurnFiles(const WorkFolder& work, const RenderPlan& plan, const StepPictures& pictures) {
  for (const PictureRun& run : pictures.runs) {
    if (run.subtitles_path.empty()) continue;
    RETURN_IF_ERROR(work.write(base::BaseName(run.subtitles_path), runBurnDocument(plan.steps, run)).error());
  }
  return base::Error();
}

}  // namespace korvel::render
