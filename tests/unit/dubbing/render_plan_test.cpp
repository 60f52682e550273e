// The dub render's plan, tempo chains, WebVTT and command lines.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "base/files.h"
#include "dubbing/dub_args.h"
#include "dubbing/dub_plan.h"
#include "dubbing/dub_render_plan.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "dubbing/vtt.h"
#include "project/click_log.h"
#include "render/burn_captions.h"
#include "render/picture_run.h"
#include "render/pipeline.h"
#include "render/step_args.h"
#include "render/zoom.h"
#include "render/zoom_path.h"
#include "support/decoded.h"
#include "support/test_support.h"

namespace korvel::dubbing {
namespace {

using Args = std::vector<std::string>;

// A dubbed step as the dub file holds it.
DubSegment step(double start, double end, std::string caption = "Cap", std::string narration = "Nar") {
  return testing::Decoded<DubSegment>(
      {{"start_sec", start}, {"end_sec", end}, {"caption", caption}, {"narration", narration}});
}

TEST(PlanStep, FitSpeedFreezeAndSlack) {
  const struct {
    double voice;
    const char* mode;
    double tempo, freeze, target;
    bool adjusted;
  } cases[] = {
      {6, "fit_speed", 1.2, 0, 5, true},
      {10, "fit_speed", 1.32, 10 / 1.32 - 5 + 0.12, 5 + 10 / 1.32 - 5 + 0.12, true},
      {5.04, "fit_speed", 1, 0, 5, false},
      {5.04, "freeze", 1, 0, 5, false},
      {6, "freeze", 1, 1.15, 6.15, false},
      {6, "something else", 1, 1.15, 6.15, false},
      {3, "fit_speed", 1, 0, 5, false},
  };
  for (const auto& c : cases) {
    segPlan p = PlanStep(step(10, 15), c.voice, c.mode);
    EXPECT_NEAR(p.speedFactor, c.tempo, 1e-9) << c.voice << " " << c.mode;
    EXPECT_NEAR(p.freezeSec, c.freeze, 1e-9) << c.voice << " " << c.mode;
    EXPECT_NEAR(p.targetDur, c.target, 1e-9) << c.voice << " " << c.mode;
    EXPECT_EQ(p.speedAdjusted, c.adjusted) << c.voice << " " << c.mode;
  }
  EXPECT_NEAR(PlanStep(step(0, 5), 10, "fit_speed").freezeSec, 2.696, 0.001);
  EXPECT_DOUBLE_EQ(PlanStep(step(3, 3.1), 0, "freeze").visualDur, 0.25);
}

TEST(PlanDub, TimelineRunsOverTargetLengths) {
  DubPlan plan =
      PlanDub({step(0, 5, "  First ", ""), step(5, 7, " ", " Spoken "), step(7, 9, "", " ")}, {6, 4, 0}, "freeze");
  ASSERT_EQ(plan.entries.size(), 3u);
  EXPECT_EQ(plan.entries[0].Index, 1);
  EXPECT_EQ(plan.entries[0].Text, "First");
  EXPECT_NEAR(plan.entries[0].EndSec, 6.15, 1e-9);
  EXPECT_NEAR(plan.entries[1].StartSec, 6.15, 1e-9);
  EXPECT_EQ(plan.entries[1].Text, "Spoken");
  EXPECT_NEAR(plan.entries[1].FreezeSec, 2.15, 1e-9);
  EXPECT_EQ(plan.entries[2].Text, "");
  EXPECT_NEAR(plan.totalSec, 6.15 + 4.15 + 2, 1e-9);
  EXPECT_NEAR(plan.freezeSec, 1.15 + 2.15, 1e-9);
  EXPECT_EQ(plan.speedAdjusted, 0);
  EXPECT_EQ(PlanDub({step(0, 5), step(5, 10)}, {6, 10}, "fit_speed").speedAdjusted, 2);
}

TEST(BuildAtempoFilter, StagesWithinFFmpegLimits) {
  const struct {
    double in;
    const char* out;
  } cases[] = {
      {1.32, "atempo=1.320"},
      {5, "atempo=2.000,atempo=2.000,atempo=1.250"},
      {0.2, "atempo=0.500,atempo=0.500,atempo=0.800"},
      {0, "atempo=1.000"},
      {-1, "atempo=1.000"},
      {std::numeric_limits<double>::quiet_NaN(), "atempo=1.000"},
      {std::numeric_limits<double>::infinity(), "atempo=1.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildAtempoFilter(c.in), c.out) << c.in;
}

TEST(ResolveSyncMode, RequestThenRecordThenFitSpeed) {
  const struct {
    const char* requested;
    const char* stored;
    const char* mode;
  } cases[] = {
      {"freeze", "fit_speed", "freeze"}, {"fit_speed", "freeze", "fit_speed"}, {"auto", "", "fit_speed"},
      {"auto", "freeze", "freeze"},      {"odd", "strange", "strange"},        {"", "", "fit_speed"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveSyncMode(c.requested, c.stored), c.mode) << c.requested;
  // An unknown stored mode plans as "freeze" and reads as the tempo mode.
  EXPECT_NEAR(PlanStep(step(0, 5), 6, ResolveSyncMode("odd", "strange")).freezeSec, 1.15, 1e-9);
}

TEST(MixesOriginalAudio, AskedAudibleAndPresent) {
  EXPECT_TRUE(MixesOriginalAudio(true, 1, true));
  EXPECT_TRUE(MixesOriginalAudio(true, 0.006, true));
  EXPECT_FALSE(MixesOriginalAudio(true, 0.004, true));
  EXPECT_FALSE(MixesOriginalAudio(true, 1, false));
  EXPECT_FALSE(MixesOriginalAudio(false, 1, true));
}

TEST(SyncModeLabel, OnlyFreezeIsThePauseMode) {
  EXPECT_EQ(SyncModeLabel("freeze"), "Pausa suave inteligente");
  EXPECT_EQ(SyncModeLabel("fit_speed"), "Ajuste automático de ritmo (atempo)");
  EXPECT_EQ(SyncModeLabel("odd"), "Ajuste automático de ritmo (atempo)");
}

TEST(FormatVTT, HeaderCuesAndGaps) {
  EXPECT_EQ(FormatVTT({}), "WEBVTT\n\n");
  // The blank second entry is dropped without renumbering, so cue numbers follow the plan's Index
  // and jump from 1 to 3.
  EXPECT_EQ(FormatVTT({{1, 0, 6.15, " Hola ", 1.15}, {2, 6.15, 8, "  ", 0}, {3, 8, 3661.2505, "Fin", 0}}),
            "WEBVTT\n\n1\n00:00:00.000 --> 00:00:06.150\nHola\n\n3\n00:00:08.000 --> 01:01:01.251\nFin\n\n");
}

// Captions name buttons in angle brackets; a player must show them, not take
// them for tags, and an arrow or an empty line must not end the cue.
TEST(FormatVTT, CueTextIsLiteral) {
  const struct {
    const char* text;
    const char* cue;
  } cases[] = {
      {"Pulsa <Guardar> {ahora} --> fin", "Pulsa &lt;Guardar&gt; {ahora} --&gt; fin"},
      {"Ventas & Compras", "Ventas &amp; Compras"},
      {"<b>negrita</b> &amp;", "&lt;b&gt;negrita&lt;/b&gt; &amp;amp;"},
      {"Línea uno\n\nLínea dos", "Línea uno\nLínea dos"},
      {"a\r\nb", "a\nb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatVTT({{1, 0, 2, c.text, 0}}),
              fmt::format("WEBVTT\n\n1\n00:00:00.000 --> 00:00:02.000\n{}\n\n", c.cue))
        << c.text;
  }
}

TEST(FormatVTTTime, RoundsAndPrintsHours) {
  const struct {
    double in;
    const char* out;
  } cases[] = {{0, "00:00:00.000"},         {-3, "00:00:00.000"},
               {12.3456, "00:00:12.346"},   {59.9996, "00:01:00.000"},
               {360000.5, "100:00:00.500"}, {std::numeric_limits<double>::infinity(), "00:00:00.000"}};
  for (const auto& c : cases) EXPECT_EQ(formatVTTTime(c.in), c.out) << c.in;
}

DubSoundPlan clip() {
  DubSoundPlan p;
  p.raw_video = "/p/raw_capture.mp4";
  p.start_sec = 10;
  p.picture_sec = 5;
  p.target_sec = 5;
  p.sound_path = "/p/w/part_001.wav";
  return p;
}

// The sound's inputs and filters, then its output cut to the picture's frames.
Args sound(Args head, const std::string& soundSec) {
  head.insert(head.end(), {"-t", soundSec, "-c:a", "pcm_s16le", "-ar", "24000", "-ac", "1", "/p/w/part_001.wav"});
  return head;
}

TEST(DubSoundArgs, VoiceSpedUpWithoutOriginalSound) {
  DubSoundPlan p = clip();
  p.voice = "/p/audio/seg_001.wav";
  p.tempo = 1.2;
  EXPECT_EQ(DubSoundArgs(p),
            sound({"-y", "-i", "/p/audio/seg_001.wav", "-map", "0:a:0", "-af", "atempo=1.200,apad=whole_dur=5.000"},
                  "5.000000"));
}

TEST(DubSoundArgs, FrozenVoiceMixedOverTheOriginal) {
  DubSoundPlan p = clip();
  p.voice = "/p/audio/seg_001.wav";
  p.target_sec = 6.15;  // 185 frames: 6.166667 s of sound
  p.mix_original = true;
  p.original_volume = 0.3;
  EXPECT_EQ(DubSoundArgs(p), sound({"-y", "-ss", "10.000", "-t", "5.000", "-i", "/p/raw_capture.mp4", "-i",
                                    "/p/audio/seg_001.wav", "-filter_complex",
                                    "[0:a]volume=0.300,apad=whole_dur=6.167[orig];[1:a]apad=whole_dur=6.167[dub];"
                                    "[orig][dub]amix=inputs=2:duration=longest:normalize=0[aout]",
                                    "-map", "[aout]"},
                                   "6.166667"));
}

TEST(DubSoundArgs, SoundWithoutAVoice) {
  DubSoundPlan p = clip();
  p.mix_original = true;
  p.original_volume = 1;
  EXPECT_EQ(DubSoundArgs(p), sound({"-y", "-ss", "10.000", "-t", "5.000", "-i", "/p/raw_capture.mp4", "-map", "0:a:0",
                                    "-af", "volume=1.000,apad=whole_dur=5.000"},
                                   "5.000000"));
  p.mix_original = false;
  EXPECT_EQ(DubSoundArgs(p),
            sound({"-y", "-f", "lavfi", "-i", "anullsrc=channel_layout=mono:sample_rate=24000", "-map", "0:a:0"},
                  "5.000000"));
}

// Two dubbed steps in freeze mode: step 1 (id 7, 10-15 s) with a 6 s voice,
// step 2 (id 8, 15-17 s) silent and without text.
DubPlan twoSteps() {
  DubSegment first = step(10, 15, "Salut", "Bonjour");
  first.id = 7;
  first.audio_path = "/p/audio/seg_007.wav";
  DubSegment second = step(15, 17, "", "");
  second.id = 8;
  return PlanDub({first, second}, {6, 0}, kSyncFreeze);
}

DubRenderInputs inputs(const render::RenderSettings& settings, bool burn,
                       const std::map<int, render::HighlightBox>& boxes = {}) {
  DubRenderInputs in;
  in.timing = twoSteps();
  std::map<int, project::ScriptStep> steps;
  for (const auto& [id, box] : boxes) steps[id].highlight_box = box;
  in.look = DubLookRequest(settings, "/p", "/p/raw_capture.mp4", in.timing, steps, "Mi tutorial", burn);
  in.found.raw_width = 1280;
  in.found.raw_height = 720;
  return in;
}

render::BrandKitOptions brandKit() {
  render::BrandKitOptions kit;
  kit.enabled = true;
  kit.brand_name = "Acme";
  kit.tagline = "Hecho fácil";
  kit.primary_color = "#ff8800";
  kit.intro_enabled = true;
  kit.intro_duration_sec = 2;
  kit.outro_enabled = true;
  kit.logo_path = "/brand/logo.png";
  kit.watermark_enabled = true;
  return kit;
}

// Without the tutorial's settings a dub is as it always was: its steps
// plain and joined alone, each burning its own caption.
const DubFiles kFiles{"/p/dubs/fr/tutorial_dub_fr.mp4", "/p/dubs/fr/subtitles_fr.srt", "/p/dubs/fr/subtitles_fr.vtt",
                      "fra"};

TEST(PlanDubRender, WithoutSettingsTheStepsArePlain) {
  const DubRenderInputs in = inputs({}, true);
  const render::PipelinePlan plan = PlanDubRender(in, kFiles, "/p/w");
  const render::RenderPlan& r = plan.render;
  EXPECT_FALSE(r.intro);
  EXPECT_FALSE(r.outro);
  ASSERT_EQ(r.clips.size(), 2u);
  EXPECT_EQ(r.clips[0].picture, "/p/w/part_001.mp4");
  EXPECT_EQ(r.clips[1].sound, "/p/w/part_002.wav");
  // Step 1: the dub's timing (5 s of picture, 1.15 s held) and its own cue.
  ASSERT_EQ(r.steps.size(), 2u);
  EXPECT_EQ(render::StepClipArgs(r.steps[0]),
            (Args{"-y",
                  "-ss",
                  "10.000",
                  "-t",
                  "5.000",
                  "-i",
                  "/p/raw_capture.mp4",
                  "-filter_complex",
                  "[0:v]setpts=PTS-STARTPTS,fps=30,tpad=stop_mode=clone:stop_duration=1.150,format=yuv420p[v_base];"
                  "[v_base]" +
                      render::SubtitlesFilter("/p/w/part_001.ass") + ",format=yuv420p[v_final]",
                  "-map",
                  "[v_final]",
                  "-t",
                  "6.150",
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-crf",
                  "16",
                  "-r",
                  "30",
                  "-video_track_timescale",
                  "15360",
                  "/p/w/part_001.mp4"}));
  ASSERT_EQ(r.burn_files.size(), 1u);  // step 2 has no text: nothing burned
  EXPECT_EQ(r.burn_files[0].first, "part_001.ass");
  EXPECT_EQ(r.burn_files[0].second, render::StepBurnDocument(in.timing.entries[0], 6.15));
  EXPECT_TRUE(r.steps[1].subtitles_path.empty());
  // Its sound: the voice at its own pace, to the held frame's end.
  ASSERT_EQ(plan.sounds.size(), 2u);
  DubSoundPlan sound = clip();
  sound.voice = "/p/audio/seg_007.wav";
  sound.target_sec = 6.15;
  EXPECT_EQ(DubSounds(in, r)[0], sound);
  EXPECT_EQ(plan.sounds[0], DubSoundArgs(sound));
  EXPECT_TRUE(r.effects.empty());
}

// With the tutorial's brand kit, zoom and highlight areas: intro first, outro
// last, every step with the watermark, the zoom and the outline at the
// script's highlight box (step 7), the zoom at the clicks (step 8).
// The tutorial's look: its brand kit, zoom (with a click in step 8) and
// highlight areas (a box on step 7), its watermark found.
DubRenderInputs lookInputs(bool burn) {
  render::RenderSettings settings;
  settings.video_title = "Tutorial";
  settings.highlight_areas = true;
  settings.brand_kit = brandKit();
  settings.auto_zoom = render::AutoZoomConfig{true, 1.5, 0.3, ""};
  DubRenderInputs in = inputs(settings, burn, {{7, render::HighlightBox{0.6, 0.6, 0.2, 0.2}}});
  project::EventLog clicks;
  project::InputEvent click;
  click.t = 16;
  click.type = "click";
  click.x = 384;  // of 1920x1080
  click.y = 324;
  clicks.events.push_back(click);
  in.found.clicks = clicks;
  in.found.watermark = "/brand/logo.png";
  return in;
}

TEST(PlanDubRender, TheTutorialsLookAndCards) {
  const DubRenderInputs in = lookInputs(false);
  const render::AutoZoomConfig zoom = *in.look.auto_zoom;
  const render::PipelinePlan plan = PlanDubRender(in, kFiles, "/p/w");
  const render::RenderPlan& r = plan.render;
  ASSERT_TRUE(r.intro && r.outro);
  EXPECT_EQ(r.intro->words, (render::CardWords{"Mi tutorial", "Acme"}));
  EXPECT_EQ(r.outro->words, (render::CardWords{"Acme", "Hecho fácil"}));
  EXPECT_DOUBLE_EQ(r.intro->length_sec, 2);
  ASSERT_EQ(r.clips.size(), 4u);
  EXPECT_EQ(r.clips.front().picture, "/p/w/brand_intro.mp4");
  EXPECT_EQ(r.clips.back().picture, "/p/w/brand_outro.mp4");
  EXPECT_EQ(DubSounds(in, r)[1].sound_path, "/p/w/part_002.wav");
  EXPECT_EQ(plan.sounds[1].back(), "/p/w/part_002.wav");

  const struct {
    int index;
    double x, y, length;
    bool outline;
  } steps[] = {{0, 0.7, 0.7, 6.15, true}, {1, 0.2, 0.3, 2, false}};
  // The dub's steps follow one camera path at the dub's own timing.
  const std::vector<render::Focus> foci = {{true, 0.7, 0.7}, {true, 0.2, 0.3}};
  const render::ZoomPath path = render::PlanZoomPath(foci, {6.15, 2}, zoom);
  for (const auto& c : steps) {
    SCOPED_TRACE(c.index);
    const render::StepClipPlan& p = r.steps[c.index];
    EXPECT_EQ(p.zoom_filter, render::StepZoomFilter(path, c.index, 1280, 720, zoom, c.length, foci[c.index]));
    EXPECT_NE(p.zoom_filter, "");
    EXPECT_EQ(p.highlight.has_value(), c.outline);
    EXPECT_EQ(p.watermark_logo, "/brand/logo.png");
    EXPECT_EQ(p.frame_width, 1280);
    EXPECT_DOUBLE_EQ(p.output_sec, c.length);
  }
}

// Everything of a render plan but its sounds, as FFmpeg is told it: each
// step's picture, the runs of pictures for two workers, the join's lists, the
// burn files, the cards, the frame and the effects.
std::vector<std::string> picturesAndJoin(const render::RenderPlan& r) {
  std::vector<std::string> out;
  auto add = [&](const std::vector<std::string>& more) { out.insert(out.end(), more.begin(), more.end()); };
  for (const render::StepClipPlan& step : r.steps) add(render::StepClipArgs(step));
  const std::vector<render::PictureRun> runs = render::PictureRuns(r.steps, 2);
  for (const render::PictureRun& run : runs) add(render::PictureRunArgs(r.steps, run, 1));
  add(render::JoinPictureLines(r, runs));
  for (const render::JoinClip& clip : r.clips) add({clip.picture, clip.sound});
  for (const auto& [name, text] : r.burn_files) add({name, text});
  for (const std::optional<render::CardPlan>* card : {&r.intro, &r.outro}) {
    if (*card) {
      const render::CardPlan& c = **card;
      add({c.card, c.source_video, fmt::format("{}", c.length_sec), c.words.title, c.words.second_line});
    }
  }
  add({fmt::format("{}x{}", r.width, r.height), r.kit.toJson().dump()});
  add(r.effects);
  return out;
}

// A dub is the tutorial's pipeline for its steps: a tutorial render of the
// same steps, timed as the dub times them, makes the same pictures, cards,
// burn files and join. Only the sounds (the dub's voices in place of the
// narration), the files it writes and its words are the dub's own.
TEST(PlanDubRender, IsTheTutorialsPipelineButForItsSounds) {
  for (bool burn : {false, true}) {
    SCOPED_TRACE(burn);
    const DubRenderInputs in = lookInputs(burn);
    const render::PipelinePlan dub = PlanDubRender(in, kFiles, "/p/w");
    render::RenderInputs asTimed = in.found;
    asTimed.steps = in.look.segments;
    asTimed.timeline = DubTimeline(in.timing);
    const render::PipelinePlan tutorial = render::TutorialPipeline(in.look, asTimed, "/p/w");

    EXPECT_EQ(picturesAndJoin(dub.render), picturesAndJoin(tutorial.render));
    EXPECT_EQ(render::FormatSRT(dub.timeline.entries), render::FormatSRT(tutorial.timeline.entries));
    EXPECT_DOUBLE_EQ(dub.timeline.total_sec, 8.15);
    EXPECT_DOUBLE_EQ(tutorial.timeline.total_sec, 8.15);

    // The same sound files, made from the dub's voices: step 1 speaks its
    // voice where the tutorial's step (which has no narration clip) is silent.
    ASSERT_EQ(dub.sounds.size(), 2u);
    ASSERT_EQ(tutorial.sounds.size(), 2u);
    const std::vector<DubSoundPlan> voices = DubSounds(in, dub.render);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(dub.sounds[i], DubSoundArgs(voices[i]));
      EXPECT_EQ(dub.sounds[i].back(), tutorial.sounds[i].back());
    }
    EXPECT_NE(dub.sounds[0], tutorial.sounds[0]);

    // Its own files and words.
    EXPECT_EQ(dub.render.video_path, kFiles.video);
    EXPECT_EQ(tutorial.render.video_path, "/p/tutorial_final.mp4");
    EXPECT_EQ(dub.subtitles,
              (std::vector<render::SubtitleFile>{{kFiles.srt, render::FormatSRT}, {kFiles.vtt, FormatVTT}}));
    EXPECT_EQ(tutorial.subtitles, (std::vector<render::SubtitleFile>{{"/p/subtitles.srt", render::FormatSRT}}));
    EXPECT_EQ(dub.sound_language, "fra");
    EXPECT_EQ(tutorial.sound_language, "");
    EXPECT_EQ(dub.texts, (render::PipelineTexts{kDubStepFailedFmt, kDubJoinFailedFmt, kRenderCanceled}));
    EXPECT_EQ(tutorial.texts.canceled, "");
  }
}

TEST(DubIntroTitle, TranslatedThenRenderedThenScript) {
  const struct {
    const char* dub;
    const char* rendered;
    const char* script;
    const char* want;
  } cases[] = {
      {"  How to pay ", "Cómo pagar", "Guion", "How to pay"},
      {" ", "Cómo pagar", "Guion", "Cómo pagar"},
      {"", "", "Guion", "Guion"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DubIntroTitle(c.dub, c.rendered, c.script), c.want) << c.dub;
}

TEST(RenderDub, PreparationFailures) {
  korvel::testing::TempDir dir;
  Service service{nullptr, std::make_shared<render::Assembler>([] { return std::string(); })};
  RenderRequest req;
  req.project_dir = dir.path();
  req.target_language = "fr";
  EXPECT_EQ(service.RenderDub(base::Context::Background(), req).error().text(), kFFmpegMissing);

  Service withFFmpeg{nullptr, std::make_shared<render::Assembler>([] { return std::string("/usr/bin/ffmpeg"); })};
  EXPECT_EQ(withFFmpeg.RenderDub(base::Context::Background(), req)
                .error()
                .text()
                .rfind("no se encontró el doblaje para fr: ", 0),
            0u);
  DubProject dub;
  dub.project_dir = dir.path();
  dub.target_language = "fr";
  ASSERT_FALSE(withFFmpeg.SaveDub(dub));
  EXPECT_EQ(withFFmpeg.RenderDub(base::Context::Background(), req).error().text(), kNoSegmentsToRender);
  dub.segments.push_back(step(0, 1));
  ASSERT_FALSE(withFFmpeg.SaveDub(dub));
  EXPECT_EQ(withFFmpeg.RenderDub(base::Context::Background(), req).error().text(), kNoRawCapture);
}

}  // namespace
}  // namespace korvel::dubbing
