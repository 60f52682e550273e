/*
 * Checks PlanRender, which turns a request and the inputs found for it into a plan without running
 * FFmpeg: the step clips, the clips to join, the text files to write and the names of the effects
 * used. Each test starts from the same request and inputs, changes a few fields and compares the
 * resulting plan. The project paths are only names here, so no media has to exist. The last test
 * covers the shift of subtitle cues past an intro.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "render/input_overlay.h"
#include "render/render_plan.h"

namespace korvel::render {
namespace {

using Strings = std::vector<std::string>;

// One step of 2 s with a box; what the job would have found on disk.
RenderInputs found() {
  // The timeline is built from the step as it stands here. Tests that later change the step's box
  // or cuts do not rebuild it.
  RenderInputs in;
  SegmentInput s;
  s.id = 1;
  s.end_sec = 2;
  s.caption = "Pulsa Guardar";
  s.highlight_box = HighlightBox{0.25, 0.25, 0.5, 0.5};
  in.steps = {s};
  in.timeline = BuildTimeline(in.steps);
  in.raw_width = 1280;
  in.raw_height = 720;
  return in;
}

AssembleRequest asked() {
  AssembleRequest req;
  req.project_dir = "/p";
  req.raw_video_path = "/p/raw_capture.mp4";
  // The request carries its own copy of the steps, separate from the one in RenderInputs, so a
  // test that edits one leaves the other as it was.
  req.segments = found().steps;
  return req;
}

TEST(PlanRender, TheOutlineOnlyWhenAskedAndInTheBrandsColourWhenTheBrandIsOn) {
  const Rgb studio{0x25, 0x63, 0xeb}, orange{0xff, 0x88, 0x00};
  const struct {
    const char* what;
    bool highlight, brand;
    double boxWidth;
    std::optional<Rgb> colour;
  } cases[] = {
      {"asked, no brand kit", true, false, 0.5, studio},
      {"asked, with the brand on", true, true, 0.5, orange},
      {"not asked", false, true, 0.5, std::nullopt},
      {"asked, a box without width", true, true, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    AssembleRequest req = asked();
    req.highlight_areas = c.highlight;
    BrandKitOptions kit;
    // The kit and its colour are present in every case; only the enabled flag decides between
    // orange and the studio blue.
    kit.enabled = c.brand;
    kit.primary_color = "#FF8800";
    req.brand_kit = kit;
    RenderInputs in = found();
    // Only the step in the inputs changes, while the request's copy keeps a width of 0.5. The case
    // without width therefore also shows that the outline is taken from the inputs.
    in.steps[0].highlight_box->w = c.boxWidth;
    RenderPlan plan = PlanRender(req, in, "/p/render_tmp-x");
    ASSERT_EQ(plan.steps.size(), 1u);
    // This has to be an ASSERT: the colour check below dereferences the highlight, which must not
    // happen when it is absent.
    ASSERT_EQ(plan.steps[0].highlight.has_value(), c.colour.has_value()) << c.what;
    EXPECT_EQ(plan.effects, c.colour ? Strings{"Resaltado de áreas"} : Strings{}) << c.what;
    if (c.colour) {
      EXPECT_EQ(plan.steps[0].highlight->color, *c.colour) << c.what;
    }
  }
}

TEST(PlanRender, EveryEffectInItsListedOrderAndEveryClipInPlayingOrder) {
  AssembleRequest req = asked();
  req.highlight_areas = true;
  req.burn_subtitles = true;
  req.auto_zoom = AutoZoomConfig{true, 1.4, 0.5, ""};
  req.webcam = WebcamConfig{true, "", "", 200, ""};
  req.audio_mix = AudioMixConfig{true, 1, true, 0.85, true, 0.45, true, 0.22};
  BrandKitOptions kit;
  kit.enabled = kit.intro_enabled = kit.outro_enabled = true;
  kit.brand_name = "Acme";
  req.brand_kit = kit;
  RenderInputs in = found();
  in.clicks = project::EventLog{};  // no clicks: the box is the focus
  in.webcam = "/p/webcam_raw.mp4";
  in.mic = "/p/track_mic.m4a";
  in.watermark = "/p/logo.png";

  RenderPlan plan = PlanRender(req, in, "/p/render_tmp-x");
  // The order is fixed by the plan, not by the order in which the request's fields are set. Burned
  // subtitles are on as well but add no name to the list.
  EXPECT_EQ(plan.effects, (Strings{"Auto-Zoom", "Resaltado de áreas", "Webcam", "Audio Multipista", "Marca de agua",
                                   "Intro de marca", "Outro de marca"}));
  EXPECT_EQ(plan.video_path, "/p/tutorial_final.mp4");
  ASSERT_TRUE(plan.intro && plan.outro);
  // Only the brand name is set here, and it fills both lines of the card.
  EXPECT_EQ(plan.intro->words, (CardWords{"Acme", "Acme"}));
  EXPECT_EQ(plan.intro->card, "/p/render_tmp-x/brand_intro_card.mp4");
  Strings pictures;
  // The card is an intermediate file: the list to join names brand_intro.mp4, not
  // brand_intro_card.mp4.
  for (const JoinClip& c : plan.clips) pictures.push_back(c.picture);
  EXPECT_EQ(pictures, (Strings{"/p/render_tmp-x/brand_intro.mp4", "/p/render_tmp-x/part_001.mp4",
                               "/p/render_tmp-x/brand_outro.mp4"}));
  const StepClipPlan& step = plan.steps[0];
  EXPECT_FALSE(step.zoom_filter.empty());
  EXPECT_TRUE(step.highlight);
  EXPECT_EQ(step.subtitles_path, "/p/render_tmp-x/part_001.ass");
  ASSERT_EQ(plan.burn_files.size(), 1u);
  // Burn files are listed by bare name, while the step holds the full path inside the work folder.
  EXPECT_EQ(plan.burn_files[0].first, "part_001.ass");
}

TEST(PlanRender, CleanSoundDenoisesTheMicrophoneOnlyWhenOneIsMixed) {
  const struct {
    const char* what;
    bool clean, denoise, mic;
    bool cleaned;
  } cases[] = {
      {"asked, with a microphone", true, true, true, true},
      {"asked, no microphone track", true, true, false, false},
      {"normalised only", true, false, true, false},
      {"clean sound off", false, true, true, false},
  };
  for (const auto& c : cases) {
    AssembleRequest req = asked();
    req.clean_sound = CleanSoundConfig{c.clean, c.denoise};
    RenderInputs in = found();
    if (c.mic) in.mic = "/p/track_mic.m4a";
    // The gain is set in every case, even without a microphone, so that the plan itself has to
    // drop it.
    in.mic_gain_db = 7.5;
    const RenderPlan plan = PlanRender(req, in, "/p/render_tmp-x");
    EXPECT_EQ(plan.normalize_loudness, c.clean) << c.what;
    EXPECT_EQ(plan.steps[0].mic_cleanup.denoise, c.cleaned) << c.what;
    // The gain does not depend on denoising: "normalised only" still gets 7.5 dB. It falls to 0
    // without a microphone or with clean sound off.
    EXPECT_DOUBLE_EQ(plan.steps[0].mic_cleanup.gain_db, c.clean && c.mic ? 7.5 : 0) << c.what;
    const bool named = std::find(plan.effects.begin(), plan.effects.end(), "Reducción de ruido") != plan.effects.end();
    EXPECT_EQ(named, c.cleaned) << c.what;
  }
}

// The input log draws what it has and what the request leaves on; a
// recording whose picture holds its pointer (or without a track) gets no
// cursor of ours. Each effect is named only when some step draws it.
TEST(PlanRender, InputOverlaysOnlyWhereTheLogHasThemAndTheRequestLeavesThemOn) {
  project::InputTrack track;
  track.width = 1280;
  track.height = 720;
  track.fps = 30;
  track.cursor_in_picture = false;
  track.cursors = {{"cursor_01.pam", 12, 16, 0, 0}};
  track.pointer = {{0.2, 100, 100, 0}, {0.5, 300, 200, 0}};
  // The step ends at 2 s, so the shortcut at 5 s must not reach its keycaps.
  track.keys = {{1.0, "Ctrl+S"}, {5.0, "Ctrl+Z"}};  // the second after the step
  const struct {
    const char* what;
    bool hasTrack, cursorInPicture;
    std::optional<InputOverlayConfig> config;
    Strings effects;
  } cases[] = {
      {"defaults, a track without the pointer in the picture",
       true,
       false,
       std::nullopt,
       {"Resaltado de áreas", "Cursor suavizado", "Clics resaltados", "Atajos de teclado"}},
      {"the pointer already in the picture",
       true,
       true,
       std::nullopt,
       {"Resaltado de áreas", "Clics resaltados", "Atajos de teclado"}},
      {"a recording from before the track", false, false, std::nullopt, {"Resaltado de áreas", "Clics resaltados"}},
      {"all turned off", true, false, InputOverlayConfig{false, 1.5, false, false}, {"Resaltado de áreas"}},
  };
  for (const auto& c : cases) {
    AssembleRequest req = asked();
    // The outline is on throughout, which is why its name leads every expected list.
    req.highlight_areas = true;
    req.input_overlay = c.config;
    RenderInputs in = found();
    // Clicks come from their own log, not from the input track, so a recording without a track
    // still gets ripples.
    in.input_clicks.events = {{0.5, "click", 300, 200, "left", "", "", ""},
                              {0.7, "rightclick", 1, 1, "right", "", "", ""}};
    if (c.hasTrack) {
      in.input_track = track;
      in.input_track->cursor_in_picture = c.cursorInPicture;
      in.cursor_pictures = {"/p/cursor_01.pam"};
    }
    const RenderPlan plan = PlanRender(req, in, "/p/render_tmp-x");
    ASSERT_EQ(plan.steps.size(), 1u);
    const StepClipPlan& s = plan.steps[0];
    EXPECT_EQ(plan.effects, c.effects) << c.what;
    // The expectations here and below treat any config as "everything off", which holds because
    // the only config in the table turns all three overlays off. A case with a partial config
    // would need its own expected values.
    const bool cursor = c.hasTrack && !c.cursorInPicture && !c.config;
    EXPECT_EQ(s.cursor_commands, cursor ? "/p/render_tmp-x/part_001_cursor.cmd" : "") << c.what;
    EXPECT_EQ(s.cursor_pictures, cursor ? Strings{"/p/cursor_01.pam"} : Strings{}) << c.what;
    if (cursor) {
      EXPECT_DOUBLE_EQ(s.cursor_scale, 1.5);
      EXPECT_EQ(s.cursor_suffix, "_1");
    }
    EXPECT_EQ(s.ripples_path.empty(), !!c.config) << c.what;
    EXPECT_EQ(s.keycaps_path.empty(), !c.hasTrack || c.config) << c.what;
    // Every file a step names is among the files the runner writes.
    for (const std::string& named : {s.ripples_path, s.keycaps_path, s.cursor_commands}) {
      // An empty path means the step does not draw that overlay, so there is no file to look for.
      if (named.empty()) continue;
      EXPECT_TRUE(std::any_of(plan.overlay_files.begin(), plan.overlay_files.end(),
                              [&](const auto& f) { return "/p/render_tmp-x/" + f.first == named; }))
          << c.what << ": " << named;
    }
  }
  // The ripple is the left click's alone, the keycap the step's shortcut alone.
  AssembleRequest req = asked();
  RenderInputs in = found();
  in.input_clicks.events = {{0.5, "click", 300, 200, "left", "", "", ""}};
  in.input_track = track;
  const RenderPlan plan = PlanRender(req, in, "/p/render_tmp-x");
  // No cursor pictures are given this time, so no cursor command file joins the two. Ripples come
  // first, then keycaps.
  ASSERT_EQ(plan.overlay_files.size(), 2u);
  EXPECT_EQ(plan.overlay_files[0].second, RipplesASS({{0.5, 300, 200}}, 1280, 720));
  EXPECT_EQ(plan.overlay_files[1].second, KeycapsASS({{1.0, "Ctrl+S"}}, 1280, 720));
  // A cut before them moves both earlier by its length, as it moves the frames.
  in.steps[0].cuts = {{0.2, 0.4}};
  // The cut from 0.2 to 0.4 s removes 0.2 s, so the click moves from 0.5 to 0.3 s and the shortcut
  // from 1.0 to 0.8 s.
  const RenderPlan cut = PlanRender(req, in, "/p/render_tmp-x");
  ASSERT_EQ(cut.overlay_files.size(), 2u);
  EXPECT_EQ(cut.overlay_files[0].second, RipplesASS({{0.3, 300, 200}}, 1280, 720));
  EXPECT_EQ(cut.overlay_files[1].second, KeycapsASS({{0.8, "Ctrl+S"}}, 1280, 720));
}

TEST(SubtitleCues, StartAfterTheIntro) {
  std::vector<TimelineEntry> entries = {{1, 0, 2, "a", 0}, {2, 2, 3.5, "b", 0.5}};
  // Starts and ends both move by the intro's 2.5 s: the first cue starts at 0 + 2.5 and the second
  // ends at 3.5 + 2.5 = 6. With no intro the times stay as they are.
  auto cues = SubtitleCues(entries, 2.5);
  EXPECT_DOUBLE_EQ(cues[0].StartSec, 2.5);
  EXPECT_DOUBLE_EQ(cues[1].EndSec, 6);
  EXPECT_DOUBLE_EQ(SubtitleCues(entries, 0)[1].StartSec, 2);
}

}  // namespace
}  // namespace korvel::render
