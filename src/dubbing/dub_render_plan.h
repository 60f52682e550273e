// dubbing/dub_render_plan.h: everything a dubbed render makes, planned without
// touching the disk: the brand cards and the step clips in playing order, with
// the same look as the project's last tutorial render (its zoom, webcam bubble,
// watermark, intro and outro), the dub's own timing (held frames, faster
// voices), its captions burned in when asked, and the subtitle cues over the
// joined video (after the intro). The runner (render_dub.cpp) only measures,
// writes and runs what this names.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dubbing/dub_args.h"
#include "dubbing/dub_plan.h"
#include "render/assembler.h"
#include "render/segment.h"
#include "render/step_args.h"
#include "render/step_look.h"

namespace korvel::dubbing {

// One brand card of the dub: made from `source` (drawn when that is not a
// video on disk) into `card`, then split into `picture` and `sound`.
struct DubCard {
  std::string source;
  double length_sec = 0;  // asked length (a drawn card's, see render::cardLength)
  render::CardWords words;
  std::string card, picture, sound;
  bool operator==(const DubCard&) const = default;
};

struct DubCards {
  std::optional<DubCard> intro, outro;
  bool operator==(const DubCards&) const = default;
};

// The intro's title: the dub's translated title, else the one the tutorial's
// intro showed, else the script's.
std::string dubIntroTitle(const std::string& dubTitle, const std::string& renderedTitle,
                          const std::string& scriptTitle);

// The cards of an enabled brand kit that asks for them, named in `workDir`.
DubCards planDubCards(const render::BrandKitOptions& kit, const std::string& introTitle, const std::string& workDir);

struct DubRenderInputs {
  DubPlan timing;                               // planDub's, voices already found on disk
  std::string raw_video;
  std::string work_dir;
  render::StepLook look;                        // the tutorial's look (empty: plain steps)
  std::map<int, render::HighlightBox> boxes;    // the script's highlight boxes by step id
  bool burn_subtitles = false;
  bool mix_original = false;
  double original_volume = 0;
  double intro_sec = 0;                         // the intro's length; 0 without one
};

struct DubStepClip {
  render::StepClipPlan picture;  // render::stepClipArgs
  DubSoundPlan sound;            // dubSoundArgs
  std::string burn_document;     // written at picture.subtitles_path; "" when nothing is burned
};

struct DubRenderPlan {
  std::vector<DubStepClip> steps;
  std::vector<std::string> pictures;  // the join's pictures in playing order (cards included)
  std::vector<std::string> sounds;    // and their sounds
  std::vector<render::TimelineEntry> cues;  // the subtitle files' cues, after the intro
};

DubRenderPlan planDubRender(const DubRenderInputs& in, const DubCards& cards);

}  // namespace korvel::dubbing
