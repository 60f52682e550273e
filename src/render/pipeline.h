// render/pipeline.h: the one way a render's clips are made and joined, for
// the tutorial and its dubbed versions alike. A pipeline is a render plan
// (render/render_plan.h: brand cards, step pictures, burn files, the join's
// order) with the sound of each step, the subtitle files the render writes
// and the words of its failures. The tutorial's steps sound their narration
// (TutorialPipeline); a dub's sound its voices (dubbing/dub_render_plan.h).
// RunPipeline makes the cards and the sounds, writes the subtitle files,
// makes the step pictures (render/step_pictures.h) while the sounds are
// joined, and joins both into the video, which takes its name only when whole.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "render/assemble_request.h"
#include "render/chapters.h"
#include "render/clip_jobs.h"
#include "render/render_plan.h"
#include "render/timeline.h"
#include "render/work_folder.h"

namespace korvel::render {

// A subtitle file the render writes: the timeline's cues (after the intro)
// in the file's own format.
struct SubtitleFile {
  using Format = std::string (*)(const std::vector<TimelineEntry>&);
  std::string path;
  Format format = nullptr;
  bool operator==(const SubtitleFile&) const = default;
};

// The words of a render's failures, each with "%w" for the cause.
struct PipelineTexts {
  std::string step_failed;  // "%d" is the number of the clip's first step
  std::string join_failed;  // the sounds' join and the final join
  std::string canceled;  // when set, a cancelled render ends with it before each clip
  bool operator==(const PipelineTexts&) const = default;
};

struct PipelinePlan {
  RenderPlan render;  // its video_path is the video made
  // Step i's sound: one FFmpeg command line writing render.steps[i].sound_path.
  std::vector<std::vector<std::string>> sounds;
  Timeline timeline;  // of the steps; the subtitles' cues start after the intro
  std::vector<SubtitleFile> subtitles;  // written in this order
  std::string sound_language;  // ISO 639-2 tag of the sound track; "" leaves it undetermined
  // Each step's chapter title (render/chapters.h), in the video's language.
  std::vector<std::string> chapter_titles;
  PipelineTexts texts;
};

// What a finished pipeline made beside the video.
struct PipelineResult {
  double total_sec = 0;  // the video's length: the steps and the cards
  bool normalized = false;  // the sound was brought to the loudness target
  std::vector<Chapter> chapters;  // carried by the video and its "chapters.vtt"
};

// The tutorial's pipeline: each step sounds its narration (StepSoundArgs), the
// subtitles go to the plan's SRT file.
PipelinePlan TutorialPipeline(const AssembleRequest& req, const RenderInputs& in, const std::string& workFolder);

// What a render tells along the way; any may be empty.
struct PipelineProgress {
  std::function<void()> intro;  // before the intro card is made
  std::function<void(int step)> step;  // step (from 0) is being made, once each, in order
  std::function<void()> outro;  // after the pictures, when there is an outro card
  std::function<void(double totalSec)> join;  // before the final join, with the video's length
  std::function<void()> joined;  // after the final join, before the video takes its name
};

// Makes `plan` in `work` with FFmpeg at `ffmpeg`, the pictures shared out as
// `share` says (this machine's share when none), the sound brought to the
// loudness target when the plan asks, one chapter a step in the video.
base::Result<PipelineResult> RunPipeline(const base::Context& ctx, const std::string& ffmpeg, const WorkFolder& work,
                                         const PipelinePlan& plan, const std::optional<RenderShare>& share,
                                         const PipelineProgress& progress);

}  // namespace korvel::render
