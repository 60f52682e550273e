// render/step_pictures.h: how a render's step pictures are made on this
// machine: the share of the machine, the runs of steps it gives, and the
// runs' burn files written into the work folder. The tutorial and its dubbed
// versions make their pictures alike.
#pragma once

#include <optional>
#include <vector>

#include "base/error.h"
#include "render/clip_jobs.h"
#include "render/picture_run.h"
#include "render/render_plan.h"
#include "render/work_folder.h"

namespace korvel::render {

struct StepPictures {
  RenderShare share;
  std::vector<PictureRun> runs;  // one a worker, in playing order
};

// The runs of `plan`'s steps for `share` (this machine's when none is given).
StepPictures PlanStepPictures(const RenderPlan& plan, const std::optional<RenderShare>& share);

// Writes the burn file of every run that has one, and the steps' input
// overlays (ripples, keycaps, the cursor's script).
base::Error WriteRunBurnFiles(const WorkFolder& work, const RenderPlan& plan, const StepPictures& pictures);

}  // namespace korvel::render
