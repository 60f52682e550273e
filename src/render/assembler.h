// render/assembler.h: turns a project's raw recording, script and voice clips
// into the finished tutorial video. Each step's picture (held last frame while
// the voice speaks, optional outline of the marked area, zoom, webcam bubble,
// the watermark and the step's own caption burned in) made in runs of
// consecutive steps (render/picture_run.h), its sound apart, optional brand
// cards, the clips made side by side, and one join that copies the
// pictures and encodes the joined sound once. The plan of it all comes first
// (render/render_plan.h); the runner is the one the dubs share
// (render/pipeline.h). The settings are recorded for the video made
// (render/render_settings.h), so its dubs look alike. Everything lives in the
// project folder; the job's own work folder ("render_tmp-XXXXXX") is removed
// on every way out, and the video takes its final name only when whole.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/context.h"
#include "base/progress.h"
#include "base/result.h"
#include "render/assemble_request.h"
#include "render/clip_jobs.h"
#include "render/render_plan.h"

namespace korvel::render {

// (title, detail, whole percent 0..100); may be empty.
using ProgressFunc = base::ProgressFunc;

class Assembler {
 public:
  using Locator = std::function<std::string()>;
  Assembler();
  // The FFmpeg locator given, so a machine without FFmpeg can be stood for.
  explicit Assembler(Locator locateFFmpeg);
  // The pictures made with `share` instead of this machine's (to compare the
  // ways a render can be shared out).
  Assembler(Locator locateFFmpeg, RenderShare share);

  base::Result<AssembleResult> AssembleSegments(const base::Context& ctx, const AssembleRequest& req,
                                                const ProgressFunc& progress = nullptr) const;
  std::string DetectFFmpeg() const;

 private:
  Locator locate_;
  std::optional<RenderShare> share_;
};

// The detail text of a step's progress report.
std::string StepProgressDetail(int index, int count, double startSec, double endSec, double freezeSec);

}  // namespace korvel::render
