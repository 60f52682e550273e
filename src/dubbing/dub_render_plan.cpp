#include "dubbing/dub_render_plan.h"

#include <fmt/printf.h>

#include "base/files.h"
#include "base/text.h"
#include "render/burn_captions.h"
#include "render/timeline.h"

namespace korvel::dubbing {

std::string dubIntroTitle(const std::string& dubTitle, const std::string& renderedTitle,
                          const std::string& scriptTitle) {
  for (const std::string* title : {&dubTitle, &renderedTitle, &scriptTitle}) {
    std::string trimmed = base::TrimSpace(*title);
    if (!trimmed.empty()) return trimmed;
  }
  return "";
}

DubCards planDubCards(const render::BrandKitOptions& kit, const std::string& introTitle, const std::string& workDir) {
  DubCards cards;
  if (!kit.enabled) return cards;
  auto card = [&](const std::string& stem, const std::string& source, double lengthSec, render::CardWords words) {
    return DubCard{source,
                   lengthSec,
                   std::move(words),
                   base::JoinPath(workDir, stem + "_card.mp4"),
                   base::JoinPath(workDir, stem + ".mp4"),
                   base::JoinPath(workDir, stem + ".wav")};
  };
  if (kit.intro_enabled) {
    cards.intro = card("brand_intro", kit.intro_video_path, kit.intro_duration_sec,
                       render::introCardWords(introTitle, kit));
  }
  if (kit.outro_enabled) {
    cards.outro = card("brand_outro", kit.outro_video_path, kit.outro_duration_sec, render::outroCardWords(kit));
  }
  return cards;
}

DubRenderPlan planDubRender(const DubRenderInputs& in, const DubCards& cards) {
  DubRenderPlan plan;
  if (cards.intro) {
    plan.pictures.push_back(cards.intro->picture);
    plan.sounds.push_back(cards.intro->sound);
  }
  const int n = static_cast<int>(in.timing.steps.size());
  for (int m = 0; m < n; ++m) {
    const segPlan& step = in.timing.steps[m];
    const std::string stem = base::JoinPath(in.work_dir, fmt::sprintf("part_%03d", m + 1));
    DubStepClip clip;

    render::StepClipPlan& picture = clip.picture;
    picture.raw_video = in.raw_video;
    picture.start_sec = step.seg.start_sec;
    picture.picture_sec = step.visualDur;
    picture.output_sec = step.targetDur;
    picture.freeze_sec = step.freezeSec;
    picture.clip_path = stem + ".mp4";
    render::SegmentInput shown;
    shown.id = step.seg.id;
    shown.start_sec = step.seg.start_sec;
    shown.end_sec = step.seg.end_sec;
    if (auto box = in.boxes.find(step.seg.id); box != in.boxes.end()) shown.highlight_box = box->second;
    render::applyStepLook(picture, in.look, shown);
    // Each step burns its own cue, timed from the start of its clip.
    const render::TimelineEntry& entry = in.timing.entries[m];
    if (in.burn_subtitles && !base::TrimSpace(entry.Text).empty()) {
      picture.subtitles_path = stem + ".ass";
      clip.burn_document = render::stepBurnDocument(entry, step.targetDur);
    }

    DubSoundPlan& sound = clip.sound;
    sound.raw_video = in.raw_video;
    sound.start_sec = step.seg.start_sec;
    sound.picture_sec = step.visualDur;
    sound.target_sec = step.targetDur;
    sound.tempo = step.speedFactor;
    sound.voice = step.seg.audio_path;
    sound.mix_original = in.mix_original;
    sound.original_volume = in.original_volume;
    sound.sound_path = stem + ".wav";

    plan.pictures.push_back(picture.clip_path);
    plan.sounds.push_back(sound.sound_path);
    plan.steps.push_back(std::move(clip));
  }
  if (cards.outro) {
    plan.pictures.push_back(cards.outro->picture);
    plan.sounds.push_back(cards.outro->sound);
  }
  plan.cues = render::shiftEntries(in.timing.entries, in.intro_sec);
  return plan;
}

}  // namespace korvel::dubbing
