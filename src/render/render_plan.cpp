/*
 * Turns a render request into a plan in two stages. GatherRenderInputs probes the recording, loads
 * the project's logs and tracks, and notes which optional files are there; PlanRender then derives
 * each step's paths, lengths, filters and marks, and the brand cards. Neither writes a file: burn
 * and overlay texts travel in the plan as pairs of name and content, and have to be in the work
 * folder before FFmpeg opens the paths that name them. The zoom is planned after the steps, since
 * one camera path spans them all, and the effect names come last, read off the finished steps.
 * SubtitleCues and JoinPictureLines serve the later join, when the intro's length and the picture
 * runs are known.
 */
#include "render/render_plan.h"

#include <fmt/printf.h>

#include <algorithm>

#include "base/files.h"
#include "media/probe.h"
#include "media/wav.h"
#include "project/files.h"
#include "render/burn_captions.h"
#include "render/highlight.h"
#include "render/input_overlay.h"
#include "render/zoom.h"
#include "render/zoom_path.h"

namespace korvel::render {

namespace {

// Names added to plan.effects at the end of PlanRender, each at most once and only when at least
// one step carries the effect.
constexpr const char* kHighlightEffect = "Resaltado de áreas";
constexpr const char* kNoiseReductionEffect = "Reducción de ruido";
constexpr const char* kCursorEffect = "Cursor suavizado";
constexpr const char* kRipplesEffect = "Clics resaltados";
constexpr const char* kKeycapsEffect = "Atajos de teclado";

// An empty file counts as absent, so a track that was created but never filled does not become an
// FFmpeg input.
bool nonEmptyFile(const std::string& path) { return base::IsRegularFile(path) && base::FileSize(path) > 0; }

// A path that is set is used as it stands, not joined to the project folder; only the default name
// is looked up there.
std::string orDefault(const std::string& value, const std::string& projectDir, const char* name) {
  return value.empty() ? base::JoinPath(projectDir, name) : value;
}

// The click zoom of every step: its slice of one camera path over the video.
void planZoom(const AutoZoomConfig& config, const std::vector<SegmentInput>& steps, const project::EventLog& clicks,
              RenderPlan& plan) {
  // `foci` and `lengths` share the step index. The lengths are output lengths, held frames
  // included, so the camera path runs on the video's clock and not on the recording's.
  std::vector<Focus> foci;
  std::vector<double> lengths;
  for (size_t i = 0; i < plan.steps.size() && i < steps.size(); ++i) {
    foci.push_back(ResolveSegmentFocus(steps[i], clicks));
    lengths.push_back(plan.steps[i].output_sec);
  }
  // The whole path is planned before any filter is made, because a step's filter is a slice of it.
  const ZoomPath path = PlanZoomPath(foci, lengths, config);
  for (size_t i = 0; i < foci.size(); ++i) {
    plan.steps[i].zoom_filter = StepZoomFilter(path, i, plan.width, plan.height, config, lengths[i], foci[i]);
  }
}

// What the input log draws on step `i`: its files go to `plan.overlay_files`.
void planInputOverlay(const InputOverlayConfig& config, const RenderInputs& in, size_t i, const std::string& workFolder,
                      StepClipPlan& s, RenderPlan& plan) {
  const project::InputTrack noTrack;
  const project::InputTrack& track = in.input_track ? *in.input_track : noTrack;
  // The stretches the step's picture shows: its range minus its cuts.
  std::vector<PictureSpan> spans;
  // Cuts count frames at 30 a second from the step's start, and this walk relies on them being in
  // ascending order without overlap. A step from 10 s with 6 s of picture and a cut from frame 30
  // to 60 gives the spans 10 to 11 and 12 to 16. Without cuts the single span is the whole
  // picture.
  double from = s.start_sec;
  for (const FrameCut& cut : s.cuts) {
    spans.push_back({from, s.start_sec + cut.from / 30.0});
    from = s.start_sec + cut.to / 30.0;
  }
  spans.push_back({from, s.start_sec + s.picture_sec});
  const StepInputMarks marks = stepInputMarks(in.input_clicks, track, spans);
  // Records the text under its name and answers the path it will have in the work folder: for the
  // first step, "part_001_ripples.ass".
  auto add = [&](const char* suffix, std::string text) {
    const std::string name = fmt::sprintf("part_%03d_%s", i + 1, suffix);
    plan.overlay_files.emplace_back(name, std::move(text));
    return base::JoinPath(workFolder, name);
  };
  // The marks are laid out for the frame size, so nothing is drawn when the size is 0.
  if (config.click_ripples && !marks.clicks.empty() && plan.width > 0 && plan.height > 0) {
    s.ripples_path = add("ripples.ass", RipplesASS(marks.clicks, plan.width, plan.height));
  }
  if (config.keycaps && !marks.keys.empty() && plan.width > 0 && plan.height > 0) {
    s.keycaps_path = add("keys.ass", KeycapsASS(marks.keys, plan.width, plan.height));
  }
  // A recording that already shows the cursor gets no second one. Empty `cursor_pictures` also
  // turns the cursor off, while key caps still use the track.
  if (config.cursor && in.input_track && !track.cursor_in_picture && !in.cursor_pictures.empty()) {
    // Scales outside 1 to 3 are pulled to the nearer end: 0.5 becomes 1, and 5 becomes 3. The step
    // keeps this clamped value, so the frames and the overlay agree.
    const CursorLook look{std::clamp(config.cursor_scale, 1.0, 3.0)};
    const std::vector<CursorFrame> frames = PlanCursorFrames(track, spans, 30, look);
    // With no visible frame the step's `cursor_commands` stay empty, which keeps the cursor
    // overlay out of its filter chain. The return skips whatever follows, so a new kind of mark
    // belongs above this block.
    const bool shows = std::any_of(frames.begin(), frames.end(), [](const CursorFrame& f) { return f.visible; });
    if (!shows) return;
    // The same suffix goes into the command file and into the step, so that the commands and the
    // overlay chain use one set of names. It counts steps of the whole video from 1, which keeps
    // it unique when several steps share a graph.
    const std::string suffix = fmt::sprintf("_%d", static_cast<int>(i + 1));
    s.cursor_commands =
        add("cursor.cmd", CursorCommands(frames, 30, static_cast<int>(in.cursor_pictures.size()), suffix));
    s.cursor_pictures = in.cursor_pictures;
    s.cursor_scale = look.scale;
    s.cursor_suffix = suffix;
  }
}

}  // namespace

// Optional inputs that cannot be loaded are left out and do not stop the render.
RenderInputs GatherRenderInputs(const base::Context& ctx, const AssembleRequest& req, StepTiming timing) {
  const std::string& dir = req.project_dir;
  RenderInputs in;
  in.steps = req.segments;
  media::Size size = media::ProbeVideoDimensions(ctx, req.raw_video_path);
  in.raw_width = size.width;
  in.raw_height = size.height;
  // Measured voice lengths replace the requested ones before the steps are fitted to the
  // recording. A measurement of 0 keeps the requested length, and a recording length of 0.5 s or
  // less leaves the steps as they were.
  if (timing == StepTiming::Measure) {
    for (auto& s : in.steps) {
      if (s.audio_path.empty()) continue;
      double measured = media::MeasureWavDuration(s.audio_path);
      if (measured > 0) s.audio_dur_sec = measured;
    }
    double rawDuration = media::ProbeVideoDuration(ctx, req.raw_video_path);
    if (rawDuration > 0.5) in.steps = NormalizeSegmentsToVideoDuration(in.steps, rawDuration);
  }

  if (req.auto_zoom && req.auto_zoom->enabled) {
    auto log = project::LoadEventLog(orDefault(req.auto_zoom->events_path, dir, project::kEventsFile));
    // An unreadable log still sets `clicks`, to an empty log: its presence is what makes
    // PlanRender plan the zoom, which can also aim at highlight boxes.
    in.clicks = log.ok() ? log.value() : project::EventLog{};
  }
  const InputOverlayConfig overlay = req.input_overlay.value_or(InputOverlayConfig{});
  if (overlay.click_ripples) {
    // The ripples read the zoom's event file even when the zoom itself is switched off.
    const std::string events = req.auto_zoom ? req.auto_zoom->events_path : "";
    auto log = project::LoadEventLog(orDefault(events, dir, project::kEventsFile));
    if (log.ok()) in.input_clicks = log.value();
  }
  if (overlay.cursor || overlay.keycaps) {
    auto track = project::LoadInputTrack(base::JoinPath(dir, project::kInputTrackFile));
    if (track.ok()) {
      in.input_track = track.value();
      // A picture the track names but the folder lacks: no cursor at all
      // rather than a render that fails.
      for (const auto& c : in.input_track->cursors) {
        // Only the base name counts: the picture is looked for directly in the project folder,
        // whatever folder the track gives.
        const std::string path = base::JoinPath(dir, base::BaseName(c.file));
        if (!nonEmptyFile(path)) {
          in.cursor_pictures.clear();
          break;
        }
        in.cursor_pictures.push_back(path);
      }
    }
  }
  if (req.webcam && req.webcam->enabled) {
    std::string path = orDefault(req.webcam->video_path, dir, project::kWebcamFile);
    if (nonEmptyFile(path)) in.webcam = path;
  }
  if (req.audio_mix && req.audio_mix->enabled) {
    std::string micPath = base::JoinPath(dir, project::kMicTrackFile);
    std::string sysPath = base::JoinPath(dir, project::kSystemTrackFile);
    if (req.audio_mix->include_mic && nonEmptyFile(micPath)) in.mic = micPath;
    if (req.audio_mix->include_system_audio && nonEmptyFile(sysPath)) in.system = sysPath;
  }
  if (req.brand_kit && req.brand_kit->enabled) {
    const BrandKitOptions& kit = *req.brand_kit;
    if (kit.watermark_enabled && !kit.logo_path.empty() && base::PathExists(kit.logo_path)) {
      in.watermark = kit.logo_path;
    }
  }
  // Built last, because measuring and fitting above may change the steps.
  in.timeline = BuildTimeline(in.steps);
  return in;
}

// Without a video title the brand name takes its place.
CardWords IntroCardWords(const std::string& videoTitle, const BrandKitOptions& kit) {
  return {videoTitle.empty() ? kit.brand_name : videoTitle, kit.brand_name};
}

CardWords OutroCardWords(const BrandKitOptions& kit) {
  return {kit.brand_name.empty() ? std::string("Gracias por ver") : kit.brand_name, kit.tagline};
}

// The order must match `plan.clips`, which the sounds are joined by, or sound and picture drift
// apart. The counts may differ: five steps in two runs give two picture lines and five sounds,
// besides the cards.
std::vector<std::string> JoinPictureLines(const RenderPlan& plan, const std::vector<PictureRun>& runs) {
  std::vector<std::string> lines;
  if (plan.intro) lines.push_back(ConcatLine(plan.intro->clip.picture));
  for (const PictureRun& run : runs) lines.push_back(ConcatLine(run.clip_path));
  if (plan.outro) lines.push_back(ConcatLine(plan.outro->clip.picture));
  return lines;
}

// Takes the entries by value, so the caller's timeline stays unshifted. After a 3 s intro, a cue
// from 0 to 4 plays from 3 to 7.
std::vector<TimelineEntry> SubtitleCues(std::vector<TimelineEntry> entries, double introSec) {
  if (introSec > 0) {
    for (auto& e : entries) {
      e.StartSec += introSec;
      e.EndSec += introSec;
    }
  }
  return entries;
}

std::string OutputFileName(const AssembleRequest& req) {
  return req.output_file_name.empty() ? std::string(project::kFinalVideoFile) : req.output_file_name;
}

// Needs one timeline entry per step at the same index, as GatherRenderInputs builds them.
RenderPlan PlanRender(const AssembleRequest& req, const RenderInputs& in, const std::string& workFolder) {
  auto file = [&](const std::string& name) { return base::JoinPath(workFolder, name); };
  auto joinClip = [&](const std::string& stem) { return JoinClip{file(stem + ".mp4"), file(stem + ".wav")}; };
  RenderPlan plan;
  plan.video_path = base::JoinPath(req.project_dir, OutputFileName(req));
  plan.subtitles_path = base::JoinPath(req.project_dir, project::kSubtitlesFile);
  // Rounds down to even, as yuv420p video needs: 1367 becomes 1366.
  plan.width = in.raw_width / 2 * 2;
  plan.height = in.raw_height / 2 * 2;
  const bool brand = req.brand_kit && req.brand_kit->enabled;
  plan.kit = req.brand_kit.value_or(BrandKitOptions{});
  const BrandKitOptions& kit = plan.kit;

  // The whole card goes to "<stem>_card.mp4"; the join uses its separate picture and sound,
  // "<stem>.mp4" and "<stem>.wav".
  auto card = [&](const std::string& stem, const std::string& source, double lengthSec, CardWords words) {
    return CardPlan{file(stem + "_card.mp4"), source, lengthSec, std::move(words), joinClip(stem)};
  };
  if (brand && kit.intro_enabled) {
    plan.intro =
        card("brand_intro", kit.intro_video_path, kit.intro_duration_sec, IntroCardWords(req.video_title, kit));
    plan.clips.push_back(plan.intro->clip);
  }

  const bool multitrack = !in.mic.empty() || !in.system.empty();
  const bool clean = req.clean_sound && req.clean_sound->enabled;
  plan.normalize_loudness = clean;
  // The outline takes the brand's colour when the brand is on for this render.
  const std::string highlightColour = brand ? kit.primary_color : "";
  for (size_t i = 0; i < in.steps.size(); ++i) {
    const SegmentInput& step = in.steps[i];
    const TimelineEntry& entry = in.timeline.entries[i];
    const JoinClip clip = joinClip(fmt::sprintf("part_%03d", i + 1));
    StepClipPlan s;
    s.clip_path = clip.picture;
    s.sound_path = clip.sound;
    s.raw_video = req.raw_video_path;
    s.start_sec = step.start_sec;
    // A step that ends at or before its start still gets this minimum of picture.
    s.picture_sec = std::max(kMinPictureSec, step.end_sec - step.start_sec);
    // The length comes from the timeline, not from the picture: an entry from 4 to 11.5 lasts 7.5
    // s, even over a shorter stretch of recording.
    s.output_sec = entry.EndSec - entry.StartSec;
    s.freeze_sec = entry.FreezeSec;
    s.cuts = StepFrameCuts(step.start_sec, s.picture_sec, step.cuts);
    s.redaction_filter = RedactionFilter(step.start_sec, step.redactions);
    // A voice file that is gone leaves `voice` empty; the step keeps its length from the timeline.
    if (!step.audio_path.empty() && base::PathExists(step.audio_path)) s.voice = step.audio_path;
    s.webcam = in.webcam;
    if (req.webcam) s.webcam_config = *req.webcam;
    s.multitrack = multitrack;
    s.mic = in.mic;
    s.system = in.system;
    if (req.audio_mix) s.mix = *req.audio_mix;
    if (clean && !in.mic.empty()) s.mic_cleanup = MicCleanup{req.clean_sound->mic_noise_reduction, in.mic_gain_db};
    // Either side being odd brings the crop with both sizes, so 1367x768 is cropped to 1366x768;
    // an even recording skips the filter.
    if ((in.raw_width % 2 != 0 || in.raw_height % 2 != 0) && plan.width > 0 && plan.height > 0) {
      s.even_crop_width = plan.width;
      s.even_crop_height = plan.height;
    }
    if (req.highlight_areas) {
      s.highlight = highlightRing(plan.width, plan.height, step.highlight_box, s.output_sec, highlightColour);
    }
    s.watermark_logo = in.watermark;
    s.frame_width = plan.width;
    s.brand_kit = kit;
    if (req.burn_subtitles && !entry.Text.empty()) {
      const std::string name = fmt::sprintf("part_%03d.ass", i + 1);
      plan.burn_files.emplace_back(name, StepBurnDocument(entry, s.output_sec));
      s.subtitles_path = file(name);
      // Set together with the burn file: a run decides by the captions whether it burns any, and
      // builds its cues from them.
      s.caption = entry.Text;
    }
    // Reads the step's start, picture length and cuts, so it comes after those are set and before
    // `s` is moved into the plan.
    planInputOverlay(req.input_overlay.value_or(InputOverlayConfig{}), in, i, workFolder, s, plan);
    plan.steps.push_back(std::move(s));
    plan.clips.push_back(clip);
  }

  // Waits for the loop to finish, since it needs the output length of all steps. `clicks` is
  // gathered only when `auto_zoom` is set, which the dereference relies on.
  if (in.clicks) planZoom(*req.auto_zoom, in.steps, *in.clicks, plan);

  if (brand && kit.outro_enabled) {
    plan.outro = card("brand_outro", kit.outro_video_path, kit.outro_duration_sec, OutroCardWords(kit));
    plan.clips.push_back(plan.outro->clip);
  }

  // The zoom is named only when a step has a focus to zoom to: a video
  // without clicks or highlight boxes is shown as it was recorded. Likewise
  // the outline, only when a step had a box to draw.
  auto& effects = plan.effects;
  auto any = [&](auto pred) { return std::any_of(plan.steps.begin(), plan.steps.end(), pred); };
  if (any([](const StepClipPlan& s) { return !s.zoom_filter.empty(); })) effects.push_back("Auto-Zoom");
  if (any([](const StepClipPlan& s) { return s.highlight.has_value(); })) effects.push_back(kHighlightEffect);
  if (any([](const StepClipPlan& s) { return !s.cursor_commands.empty(); })) effects.push_back(kCursorEffect);
  if (any([](const StepClipPlan& s) { return !s.ripples_path.empty(); })) effects.push_back(kRipplesEffect);
  if (any([](const StepClipPlan& s) { return !s.keycaps_path.empty(); })) effects.push_back(kKeycapsEffect);
  if (!in.webcam.empty()) effects.push_back("Webcam");
  if (multitrack) effects.push_back("Audio Multipista");
  if (!in.watermark.empty()) effects.push_back("Marca de agua");
  if (plan.intro) effects.push_back("Intro de marca");
  if (plan.outro) effects.push_back("Outro de marca");
  if (any([](const StepClipPlan& s) { return s.multitrack && s.mic_cleanup.denoise; })) {
    effects.push_back(kNoiseReductionEffect);
  }
  return plan;
}

}  // namespace korvel::render
