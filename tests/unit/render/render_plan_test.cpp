#include <gtest/gtest.h>

#include <algorithm>

#include "render/render_plan.h"

namespace korvel::render {
namespace {

using Strings = std::vector<std::string>;

// One step of 2 s with a box; what the job would have found on disk.
RenderInputs found() {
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
    kit.enabled = c.brand;
    kit.primary_color = "#FF8800";
    req.brand_kit = kit;
    RenderInputs in = found();
    in.steps[0].highlight_box->w = c.boxWidth;
    RenderPlan plan = planRender(req, in, "/p/render_tmp-x");
    ASSERT_EQ(plan.steps.size(), 1u);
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

  RenderPlan plan = planRender(req, in, "/p/render_tmp-x");
  EXPECT_EQ(plan.effects, (Strings{"Auto-Zoom", "Resaltado de áreas", "Webcam", "Audio Multipista", "Marca de agua",
                                   "Intro de marca", "Outro de marca"}));
  EXPECT_EQ(plan.video_path, "/p/tutorial_final.mp4");
  ASSERT_TRUE(plan.intro && plan.outro);
  EXPECT_EQ(plan.intro->words, (CardWords{"Acme", "Acme"}));
  EXPECT_EQ(plan.intro->card, "/p/render_tmp-x/brand_intro_card.mp4");
  Strings pictures;
  for (const JoinClip& c : plan.clips) pictures.push_back(c.picture);
  EXPECT_EQ(pictures, (Strings{"/p/render_tmp-x/brand_intro.mp4", "/p/render_tmp-x/part_001.mp4",
                               "/p/render_tmp-x/brand_outro.mp4"}));
  const StepClipPlan& step = plan.steps[0];
  EXPECT_FALSE(step.zoom_filter.empty());
  EXPECT_TRUE(step.highlight);
  EXPECT_EQ(step.subtitles_path, "/p/render_tmp-x/part_001.ass");
  ASSERT_EQ(plan.burn_files.size(), 1u);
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
    in.mic_gain_db = 7.5;
    const RenderPlan plan = planRender(req, in, "/p/render_tmp-x");
    EXPECT_EQ(plan.normalize_loudness, c.clean) << c.what;
    EXPECT_EQ(plan.steps[0].mic_cleanup.denoise, c.cleaned) << c.what;
    EXPECT_DOUBLE_EQ(plan.steps[0].mic_cleanup.gain_db, c.clean && c.mic ? 7.5 : 0) << c.what;
    const bool named = std::find(plan.effects.begin(), plan.effects.end(), "Reducción de ruido") != plan.effects.end();
    EXPECT_EQ(named, c.cleaned) << c.what;
  }
}

TEST(SubtitleCues, StartAfterTheIntro) {
  std::vector<TimelineEntry> entries = {{1, 0, 2, "a", 0}, {2, 2, 3.5, "b", 0.5}};
  auto cues = subtitleCues(entries, 2.5);
  EXPECT_DOUBLE_EQ(cues[0].StartSec, 2.5);
  EXPECT_DOUBLE_EQ(cues[1].EndSec, 6);
  EXPECT_DOUBLE_EQ(subtitleCues(entries, 0)[1].StartSec, 2);
}

}  // namespace
}  // namespace korvel::render
