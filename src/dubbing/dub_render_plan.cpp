/*
 * Expresses a dubbed render as a plan for the tutorial's pipeline. The caller first builds the
 * look with DubLookRequest and gathers render inputs for it, then passes both with the timing to
 * PlanDubRender. That has PlanRender plan the pictures and derives the sounds from the resulting
 * steps. Timing, request and render steps are matched by position, so their order must agree;
 * script steps are looked up by id.
 */
#include "dubbing/dub_render_plan.h"

#include "base/text.h"
#include "dubbing/texts.h"
#include "dubbing/vtt.h"

namespace korvel::dubbing {

// A title of spaces only counts as missing. The chosen one is returned trimmed, and the result is
// empty when all three are blank.
std::string DubIntroTitle(const std::string& dubTitle, const std::string& renderedTitle,
                          const std::string& scriptTitle) {
  for (const std::string* title : {&dubTitle, &renderedTitle, &scriptTitle}) {
    std::string trimmed = base::TrimSpace(*title);
    if (!trimmed.empty()) return trimmed;
  }
  return "";
}

render::AssembleRequest DubLookRequest(const render::RenderSettings& settings, const std::string& projectDir,
                                       const std::string& rawVideo, const DubPlan& timing,
                                       const std::map<int, project::ScriptStep>& scriptSteps,
                                       const std::string& introTitle, bool burnSubtitles) {
  render::AssembleRequest req;
  req.project_dir = projectDir;
  req.raw_video_path = rawVideo;
  req.video_title = introTitle;
  req.burn_subtitles = burnSubtitles;
  req.highlight_areas = settings.highlight_areas;
  req.auto_zoom = settings.auto_zoom;
  req.webcam = settings.webcam;
  req.brand_kit = settings.brand_kit;
  req.clean_sound = settings.clean_sound;
  req.input_overlay = settings.input_overlay;
  for (size_t i = 0; i < timing.steps.size(); ++i) {
    const DubSegment& seg = timing.steps[i].seg;
    render::SegmentInput s;
    s.id = seg.id;
    s.start_sec = seg.start_sec;
    s.end_sec = seg.end_sec;
    // PlanDub adds one entry per step, so the index is valid for both lists. Its text is already
    // the narration where the caption was empty.
    s.caption = timing.entries[i].Text;
    // A dubbed step whose id is no longer in the script still renders, just without highlight box,
    // cuts or redactions.
    if (auto step = scriptSteps.find(seg.id); step != scriptSteps.end()) {
      s.highlight_box = step->second.highlight_box;
      s.cuts = step->second.cuts;
      s.redactions = step->second.redactions;
    }
    req.segments.push_back(std::move(s));
  }
  return req;
}

render::Timeline DubTimeline(const DubPlan& timing) {
  return render::Timeline{timing.entries, timing.totalSec, timing.freezeSec};
}

std::vector<DubSoundPlan> DubSounds(const DubRenderInputs& in, const render::RenderPlan& render) {
  std::vector<DubSoundPlan> sounds;
  // Stops at the shorter list, so a sound is planned only where a picture step supplies its path.
  for (size_t m = 0; m < in.timing.steps.size() && m < render.steps.size(); ++m) {
    const segPlan& step = in.timing.steps[m];
    DubSoundPlan sound;
    sound.raw_video = in.look.raw_video_path;
    sound.start_sec = step.seg.start_sec;
    sound.picture_sec = step.visualDur;
    sound.original_cut = render::CutSoundFilter(render.steps[m].cuts);
    // Without cuts this stays 0, and DubSoundArgs reads picture_sec instead.
    if (!sound.original_cut.empty()) sound.range_sec = render.steps[m].picture_sec;
    // Includes the time the last frame is held, so the sound lasts as long as the lengthened
    // picture.
    sound.target_sec = step.targetDur;
    sound.tempo = step.speedFactor;
    sound.voice = step.seg.audio_path;
    sound.mix_original = in.mix_original;
    sound.original_volume = in.original_volume;
    sound.sound_path = render.steps[m].sound_path;
    sounds.push_back(std::move(sound));
  }
  return sounds;
}

render::PipelinePlan PlanDubRender(const DubRenderInputs& in, const DubFiles& files, const std::string& workDir) {
  // The dub keeps its own steps and timing: the recording is not re-fitted.
  render::RenderInputs found = in.found;
  // Both must be replaced before PlanRender reads them, or it would plan with the gathered steps
  // and times instead of the dub's. `found` is a copy, so the caller's inputs stay as they were.
  found.steps = in.look.segments;
  found.timeline = DubTimeline(in.timing);
  render::PipelinePlan p;
  p.render = render::PlanRender(in.look, found, workDir);
  // Set after planning, so the dub's own files replace the output paths PlanRender chose.
  p.render.video_path = files.video;
  p.render.subtitles_path = files.srt;
  // Needs the finished render plan, because DubSounds takes the cuts and sound paths from its
  // steps.
  for (const DubSoundPlan& sound : DubSounds(in, p.render)) p.sounds.push_back(DubSoundArgs(sound));
  p.timeline = found.timeline;
  // Chapters with the dub's own step titles, at its own step times.
  for (size_t i = 0; i < p.render.steps.size() && i < found.steps.size(); ++i) {
    // Step numbers start at 1, as in PlanDub's entries.
    p.chapter_titles.push_back(render::ChapterTitle(found.steps[i].caption, static_cast<int>(i) + 1));
  }
  // Both subtitle files come from the one timeline, so their times agree.
  p.subtitles = {{files.srt, render::FormatSRT}, {files.vtt, FormatVTT}};
  p.sound_language = files.sound_language;
  p.texts = {kDubStepFailedFmt, kDubJoinFailedFmt, kRenderCanceled};
  return p;
}

}  // namespace korvel::dubbing
