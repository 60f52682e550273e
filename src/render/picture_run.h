// render/picture_run.h: the step pictures of a render made in runs. A run is a
// stretch of consecutive steps that one FFmpeg makes into one clip: the
// recording is decoded once from the run's start, each step takes its own
// stretch of it (with its held frame, zoom, outline and bubble, exactly as a
// clip of its own), the steps follow one another, and the watermark and the
// captions are laid over the whole run. One process, one decoder and one
// encoder start-up per run instead of per step. Pure, so each argument can be
// checked exactly.
#pragma once

#include <string>
#include <vector>

#include "render/step_args.h"

namespace korvel::render {

// A step that starts more than this after its predecessor's picture ends (or
// before the predecessor starts, or more than kRunOverlapSec before it ends)
// begins a run of its own: the recording between them would be decoded for
// nothing, or held in memory while the earlier step is made.
inline constexpr double kRunGapSec = 2.0;
inline constexpr double kRunOverlapSec = 0.5;

struct PictureRun {
  size_t first = 0;  // the index of the run's first step
  size_t count = 0;  // how many steps, at least one
  std::string clip_path;  // the picture
  std::string subtitles_path;  // the run's burn file; "" when no step of it has a caption
  bool operator==(const PictureRun&) const = default;
};

// Cuts the steps into about `runs` runs of consecutive steps of about equal
// output length; never a run without steps, and more runs only where a step
// does not follow its predecessor in the recording. A run takes the names of
// its first step's clip and burn file (that one's ".ass" beside the clip when
// only a later step has a caption).
std::vector<PictureRun> PictureRuns(const std::vector<StepClipPlan>& steps, int runs);

// The steps in the first `count` runs: progress reads in steps as runs end.
int StepsDone(const std::vector<PictureRun>& runs, int count);

// Where each step of the run starts in the run's clip: the frame times of the
// steps before it.
std::vector<double> RunStepOffsets(const std::vector<StepClipPlan>& steps, const PictureRun& run);

// The burn file of a run: each step's caption from its first frame to the
// first frame of the next step (times on the hundredth of a second between
// the two steps' frames), so each frame shows the caption of its own step.
std::string RunBurnDocument(const std::vector<StepClipPlan>& steps, const PictureRun& run);

// The run's picture, without sound. `threads` bounds FFmpeg's decoder, filter
// and encoder threads (0 leaves the choice to FFmpeg). A run of one step is
// the step's own command line.
std::vector<std::string> PictureRunArgs(const std::vector<StepClipPlan>& steps, const PictureRun& run, int threads);

}  // namespace korvel::render
