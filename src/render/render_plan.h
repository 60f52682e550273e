// render/render_plan.h: a render worked out before anything runs. What the job
// finds on disk (voice lengths, the recording's size and length, the click
// log, which optional files exist) is gathered first; every clip's command
// line, the effects list and the files of the join then follow from it alone,
// so the assembler only runs what the plan says.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/context.h"
#include "project/click_log.h"
#include "project/input_track.h"
#include "render/assemble_request.h"
#include "render/picture_run.h"
#include "render/step_args.h"
#include "render/timeline.h"

namespace korvel::render {

// What a render found on disk. Missing optional inputs are left empty.
struct RenderInputs {
  std::vector<SegmentInput> steps;  // voice lengths measured, fitted to the recording
  Timeline timeline;  // of those steps
  int raw_width = 0, raw_height = 0;  // the recording as probed (0 when unknown)
  std::optional<project::EventLog> clicks;  // with auto-zoom on; empty when unreadable
  std::string webcam;  // each "" when not used
  std::string mic, system;
  std::string watermark;
  double mic_gain_db = 0;  // brings the microphone track to the loudness target (clean sound)
  // The input log's overlays: the clicks (for the ripples, with or without
  // the zoom) and the pointer's track, when the project has one.
  project::EventLog input_clicks;
  std::optional<project::InputTrack> input_track;
  std::vector<std::string> cursor_pictures;  // the track's pictures, all present; else empty (no cursor)
};
// How the steps of the request are taken: measured (voice lengths from their
// files, times fitted to the recording's length), or as given by a caller that
// has timed them already.
enum class StepTiming { Measure, AsGiven };
// Measures and looks for what the plan needs. Never fails.
RenderInputs GatherRenderInputs(const base::Context& ctx, const AssembleRequest& req,
                                StepTiming timing = StepTiming::Measure);

// What a brand card says: a title and a second line.
struct CardWords {
  std::string title;
  std::string second_line;
  bool operator==(const CardWords&) const = default;
};
// The intro: the video's title over the brand name, or the brand name on both lines.
CardWords IntroCardWords(const std::string& videoTitle, const BrandKitOptions& kit);
// The outro: the brand name over its tagline, or "Gracias por ver" without a brand name.
CardWords OutroCardWords(const BrandKitOptions& kit);

// One clip of the join: its picture and its sound, both in the work folder.
struct JoinClip {
  std::string picture, sound;
};

// A brand card: drawn (or re-encoded from the user's video) into `card`, then
// split into the join's picture and sound.
struct CardPlan {
  std::string card;
  std::string source_video;
  double length_sec = 0;  // as configured
  CardWords words;
  JoinClip clip;
};

struct RenderPlan {
  std::string video_path;
  std::string subtitles_path;
  int width = 0, height = 0;  // the recording's frame made even
  BrandKitOptions kit;  // the request's, or an empty one
  std::optional<CardPlan> intro, outro;
  std::vector<StepClipPlan> steps;
  // The steps' own caption files, (name in the work folder, text); the step
  // plans already name them.
  std::vector<std::pair<std::string, std::string>> burn_files;
  std::vector<JoinClip> clips;  // in playing order: intro, steps, outro
  std::vector<std::string> effects;  // the applied effects, in the order they are listed
  bool normalize_loudness = false;  // the joined sound is brought to the loudness target
  // The input overlays' files of the steps, (name in the work folder, text);
  // the step plans already name them.
  std::vector<std::pair<std::string, std::string>> overlay_files;
};
// The name of the video in the project folder: the request's, or
// "tutorial_final.mp4" when it names none.
std::string OutputFileName(const AssembleRequest& req);

// The plan of a render whose work folder is `workFolder`. REQUIRES: the
// request has at least one step.
RenderPlan PlanRender(const AssembleRequest& req, const RenderInputs& in, const std::string& workFolder);

// The concat lines of the join's pictures: the intro card, the runs of the
// steps, the outro card.
std::vector<std::string> JoinPictureLines(const RenderPlan& plan, const std::vector<PictureRun>& runs);

// The subtitles file plays over the joined video: its cues start after the intro.
std::vector<TimelineEntry> SubtitleCues(std::vector<TimelineEntry> entries, double introSec);

}  // namespace korvel::render
