// dubbing/dub_render_plan.h: everything a dubbed render makes, planned without
// running anything: a plan of the tutorial render's own pipeline
// (render/pipeline.h) for the dub's steps, with the settings the tutorial
// ("tutorial_final.mp4") was rendered with (zoom, highlight boxes, webcam
// bubble, watermark, intro and outro) and the dub's own timing (held frames,
// faster voices); the dub's captions are burned in when asked. Only the sounds
// are the dub's own: each step's is its voice. Its subtitles are SRT and
// WebVTT, its video and its words its own.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dubbing/dub_args.h"
#include "dubbing/dub_plan.h"
#include "render/pipeline.h"
#include "render/render_plan.h"
#include "render/render_settings.h"

namespace korvel::dubbing {

// The intro's title: the dub's translated title, else the one the tutorial's
// intro showed, else the script's.
std::string DubIntroTitle(const std::string& dubTitle, const std::string& renderedTitle,
                          const std::string& scriptTitle);

// The request a tutorial render of the dub's steps would get with the
// tutorial's settings: the steps (with the script's highlight boxes, cuts and
// solid boxes, by step id, and the dub's captions), the intro's title and the
// dub's choice of burned captions. The sound mix stays off: the dub brings its
// own sound.
render::AssembleRequest DubLookRequest(const render::RenderSettings& settings, const std::string& projectDir,
                                       const std::string& rawVideo, const DubPlan& timing,
                                       const std::map<int, project::ScriptStep>& scriptSteps,
                                       const std::string& introTitle, bool burnSubtitles);

// The dub's timeline as the render plan takes it.
render::Timeline DubTimeline(const DubPlan& timing);

struct DubRenderInputs {
  DubPlan timing;  // PlanDub's, voices already found on disk
  render::AssembleRequest look;  // DubLookRequest
  render::RenderInputs found;  // render::GatherRenderInputs of `look`
  bool mix_original = false;
  double original_volume = 0;
};

// Where a dub's files go.
struct DubFiles {
  std::string video, srt, vtt;
  std::string sound_language;  // ISO 639-2 tag of the sound track
};

// Each step's sound, at its picture's sound path in `render`.
std::vector<DubSoundPlan> DubSounds(const DubRenderInputs& in, const render::RenderPlan& render);

// The dub's pipeline, its work folder `workDir`.
render::PipelinePlan PlanDubRender(const DubRenderInputs& in, const DubFiles& files, const std::string& workDir);

}  // namespace korvel::dubbing
