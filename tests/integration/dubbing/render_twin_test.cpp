// A dubbed render is a twin of the project's tutorial ("tutorial_final.mp4"):
// the same intro and outro cards, watermark and zoom, with the dub's own
// voices and timing, whatever was rendered to other names since. A project
// whose tutorial was never rendered (or with a damaged settings file) is
// dubbed plain, as before.
#include <gmock/gmock.h>

#include "base/files.h"
#include "base/process.h"
#include "dub_fixture.h"
#include "media/probe.h"
#include "project/click_log.h"
#include "project/dub_folders.h"
#include "project/files.h"
#include "render/assembler.h"
#include "render/render_settings.h"
#include "support/media_check.h"

namespace korvel::dubbing::testing {
namespace {

namespace check = korvel::testing::check;
constexpr int kW = 320, kH = 180;

double frameDiff(const std::string& a, double ta, const std::string& b, double tb) {
  return check::MeanDiff(check::GreyFrame(a, ta, kW, kH), check::GreyFrame(b, tb, kW, kH));
}

class RenderTwinTest : public DubCloudTest {
 protected:
  void SetUp() override {
    DubCloudTest::SetUp();
    writeRecording(6, /*withAudio=*/true);
    check::MakeLogo(file("logo.png"), 64, 32);
    // One click inside step 3 (4-6 s), at three quarters across, a quarter down.
    project::EventLog log;
    log.screen_width = kW;
    log.screen_height = kH;
    project::InputEvent click;
    click.t = 5;
    click.type = "click";
    click.x = 240;
    click.y = 45;
    log.events.push_back(click);
    ASSERT_FALSE(base::WriteJsonFile(file("events.json"), log.toJson()));

    const std::string audio = project::dubAudioDir(project(), "fr");
    ASSERT_FALSE(base::MkdirAll(audio));
    // Step 1's voice outlasts its picture: it holds its last frame 0.55 s.
    korvel::testing::MakeTestWav(base::JoinPath(audio, "seg_001.wav"), 2.4);
    DubProject dub;
    dub.project_dir = project();
    dub.target_language = "fr";
    dub.sync_mode = "freeze";
    dub.segments.push_back({1, 0, 2, "", "", "Bonjour", "Salut", "", 0});
    dub.segments.push_back({2, 2, 4, "", "", "Menu", "Menu", "", 0});
    dub.segments.push_back({3, 4, 6, "", "", "Fin", "Fin", "", 0});
    ASSERT_FALSE(service_->SaveDub(dub));
  }

  // The tutorial render: 2 s intro, three 2 s steps with the same captions as
  // the dub's steps 2 and 3, the watermark, the zoom, a 1.5 s outro. Without
  // `branded`, the same steps plain.
  render::AssembleResult renderTutorial(const std::string& output = "", bool branded = true) {
    render::AssembleRequest req;
    req.project_dir = project();
    req.raw_video_path = file("raw_capture.mp4");
    req.output_file_name = output;
    req.video_title = "Mi tutorial";
    req.burn_subtitles = true;
    for (int i = 0; i < 3; ++i) {
      render::SegmentInput s;
      s.id = i + 1;
      s.start_sec = 2.0 * i;
      s.end_sec = 2.0 * i + 2;
      s.caption = std::vector<std::string>{"Abre", "Menu", "Fin"}[i];
      req.segments.push_back(s);
    }
    req.auto_zoom = render::AutoZoomConfig{true, 1.8, 0.3, ""};
    render::BrandKitOptions kit;
    kit.enabled = true;
    kit.brand_name = "Acme";
    kit.tagline = "Hecho fácil";
    kit.logo_path = file("logo.png");
    kit.watermark_enabled = true;
    kit.watermark_position = "top-right";
    kit.watermark_scale = 0.35;
    kit.watermark_opacity = 1;
    kit.intro_enabled = true;
    kit.intro_duration_sec = 2;
    kit.outro_enabled = true;
    kit.outro_duration_sec = 1.5;
    if (branded) {
      req.brand_kit = kit;
    } else {
      req.auto_zoom.reset();
    }
    req.clean_sound = render::CleanSoundConfig{true, false};
    auto r = render::Assembler().AssembleSegments(base::Context::Background(), req);
    EXPECT_TRUE(r.ok()) << r.error().text();
    return r.ok() ? *r : render::AssembleResult{};
  }

  // Renders the French dub and keeps a copy of its video under `copy`.
  RenderResult dubTo(const std::string& copy) {
    RenderRequest req;
    req.project_dir = project();
    req.target_language = "fr";
    req.sync_mode = "freeze";
    req.burn_subtitles = true;
    auto r = service_->RenderDub(base::Context::Background(), req, nullptr);
    EXPECT_TRUE(r.ok()) << r.error().text();
    if (!r.ok()) return {};
    korvel::testing::RunFFmpeg({"-i", r->video_path, "-c", "copy", file(copy)});
    RenderResult kept = *r;
    kept.video_path = file(copy);
    return kept;
  }
};

TEST_F(RenderTwinTest, TheDubCarriesTheTutorialsCardsWatermarkAndZoom) {
  // Never rendered: the dub is plain, its steps only.
  const RenderResult plain = dubTo("plain_dub.mp4");
  EXPECT_NEAR(plain.total_duration_sec, 6.55, 1e-9);
  EXPECT_NEAR(check::Duration(plain.video_path), 6.55, 0.1);

  const render::AssembleResult tutorial = renderTutorial();
  ASSERT_DOUBLE_EQ(tutorial.total_duration_sec, 9.5);
  ASSERT_TRUE(base::PathExists(file(project::kRenderSettingsFile)));

  const RenderResult twin = dubTo("twin_dub.mp4");
  // Intro 2 s + steps 6.55 s + outro 1.5 s.
  EXPECT_NEAR(twin.total_duration_sec, 10.05, 1e-9);
  EXPECT_NEAR(check::Duration(twin.video_path), 10.05, 0.1);
  auto langs = base::RunCombined(
      base::Context::Background(), "ffprobe",
      {"-v", "error", "-show_entries", "stream=codec_type:stream_tags=language", "-of", "csv=p=0", twin.video_path});
  // The third track carries the chapters.
  EXPECT_EQ(langs.ok() ? *langs : langs.error().text(), "video,und\naudio,fra\ndata,eng\n");
  EXPECT_EQ(check::DecodeErrors(twin.video_path), "");

  // The cards are the tutorial's: the intro (the dub has no title of its
  // own, so it shows the tutorial's) from 0 s, the outro for the last 1.5 s.
  for (double t : {0.3, 1.0, 1.9}) EXPECT_LT(frameDiff(twin.video_path, t, tutorial.video_path, t), 1.0) << t;
  for (double t : {0.3, 0.8, 1.4}) {
    EXPECT_LT(frameDiff(twin.video_path, 8.55 + t, tutorial.video_path, 8.0 + t), 1.0) << "outro at " << t;
  }
  // The intro is not simply any card: the steps differ from it.
  EXPECT_GT(frameDiff(twin.video_path, 1.0, tutorial.video_path, 3.0), 5.0);

  // Step 2 (no zoom) and step 3 (zoomed towards the click) look as in the
  // tutorial, watermark included; the plain dub's same frames lack it.
  const struct {
    const char* what;
    double twin, tutorial, plain;
  } steps[] = {
      {"step 2", 2 + 2.55 + 1.0, 2 + 2 + 1.0, 2.55 + 1.0},
      {"step 3", 2 + 4.55 + 1.0, 2 + 4 + 1.0, 4.55 + 1.0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_LT(frameDiff(twin.video_path, s.twin, tutorial.video_path, s.tutorial), 2.0);
    EXPECT_GT(frameDiff(twin.video_path, s.twin, plain.video_path, s.plain), 4.0);
  }

  // The dub's chapters carry its own step titles at its own step times (step
  // 1 holds its last frame 0.55 s longer than in the tutorial).
  const auto chapters = check::Chapters(twin.video_path);
  ASSERT_EQ(chapters.size(), 4u);
  const struct {
    const char* title;
    double start;
  } expected[] = {{"Introducción", 0}, {"Salut", 2}, {"Menu", 4.55}, {"Fin", 6.55}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(chapters[i].title, expected[i].title);
    EXPECT_NEAR(chapters[i].start, expected[i].start, 1 / 30.0) << expected[i].title;
  }
  EXPECT_TRUE(base::PathExists(base::JoinPath(base::DirName(twin.subtitles_srt_path), "chapters.vtt")));

  // Its sound is normalised as the tutorial's: the plain dub's voice stays as it came.
  const check::Loudness loud = check::MeasureLoudness(twin.video_path);
  EXPECT_NEAR(loud.integrated, -16, 1);
  EXPECT_LE(loud.true_peak, -1.5);
  EXPECT_LT(check::MeasureLoudness(plain.video_path).integrated, -17);

  // The subtitle files play over the joined video: they start after the intro.
  const std::string srt = korvel::testing::ReadFileOrEmpty(twin.subtitles_srt_path);
  const std::string vtt = korvel::testing::ReadFileOrEmpty(twin.subtitles_vtt_path);
  EXPECT_EQ(srt.rfind("1\n00:00:02,000 --> 00:00:04,550\nSalut\n", 0), 0u) << srt;
  EXPECT_EQ(vtt.rfind("WEBVTT\n\n1\n00:00:02.000 --> 00:00:04.550\nSalut\n", 0), 0u) << vtt;
}

// The dub's look is the tutorial's, not the last render's: a branded render
// to another name leaves the dub plain, and a plain test render to another
// name after the branded tutorial leaves the dub the tutorial's twin.
TEST_F(RenderTwinTest, ARenderToAnotherNameDoesNotChangeTheDubsLook) {
  ASSERT_DOUBLE_EQ(renderTutorial("mix.mp4", true).total_duration_sec, 9.5);
  const RenderResult plain = dubTo("plain_dub.mp4");
  EXPECT_NEAR(plain.total_duration_sec, 6.55, 1e-9);
  EXPECT_NEAR(check::Duration(plain.video_path), 6.55, 0.1);

  ASSERT_DOUBLE_EQ(renderTutorial(project::kFinalVideoFile, true).total_duration_sec, 9.5);
  ASSERT_DOUBLE_EQ(renderTutorial("mix.mp4", false).total_duration_sec, 6.0);
  const RenderResult twin = dubTo("twin_dub.mp4");
  EXPECT_NEAR(twin.total_duration_sec, 10.05, 1e-9);
  EXPECT_NEAR(check::Duration(twin.video_path), 10.05, 0.1);
  // Its intro is the tutorial's card.
  EXPECT_LT(frameDiff(twin.video_path, 1.0, file(project::kFinalVideoFile), 1.0), 1.0);
}

TEST_F(RenderTwinTest, ADamagedSettingsFileDubsPlain) {
  korvel::testing::WriteFile(file(project::kRenderSettingsFile), "{\"brand_kit\": {\"enabled\": tr");
  const RenderResult dub = dubTo("dub.mp4");
  EXPECT_NEAR(dub.total_duration_sec, 6.55, 1e-9);
  EXPECT_NEAR(check::Duration(dub.video_path), 6.55, 0.1);
}

// A settings file planted in the project (it is only a file there) that names
// a "webcam" video, a logo and an intro clip elsewhere on the disk: the dub
// reads none of them. The same files inside the project are the dub's look.
TEST_F(RenderTwinTest, APlantedSettingsFileReadsNothingOutsideTheProject) {
  korvel::testing::TempDir elsewhere;
  auto redClip = [](const std::string& path) {
    korvel::testing::RunFFmpeg({"-f", "lavfi", "-i", "color=c=red:s=320x180:r=30:d=8", "-pix_fmt", "yuv420p", path});
  };
  for (const std::string& dir : {elsewhere.path(), project()}) {
    redClip(base::JoinPath(dir, "private.mp4"));
    check::MakeLogo(base::JoinPath(dir, "private.png"), 64, 32);
  }
  auto plant = [&](const std::string& dir) {
    render::RenderSettings planted;
    planted.webcam = render::WebcamConfig{true, base::JoinPath(dir, "private.mp4"), "top-left", 120, ""};
    render::BrandKitOptions kit;
    kit.enabled = true;
    kit.logo_path = base::JoinPath(dir, "private.png");
    kit.watermark_enabled = true;
    kit.watermark_position = "bottom-right";
    kit.watermark_scale = 0.35;
    kit.watermark_opacity = 1;
    kit.intro_enabled = true;
    kit.intro_video_path = base::JoinPath(dir, "private.mp4");
    kit.intro_duration_sec = 2;
    planted.brand_kit = kit;
    ASSERT_FALSE(render::SaveRenderSettings(project(), project::kFinalVideoFile, planted));
  };
  const RenderResult plain = dubTo("plain_dub.mp4");
  plant(elsewhere.path());
  const RenderResult outside = dubTo("outside_dub.mp4");
  plant(project());
  const RenderResult inside = dubTo("inside_dub.mp4");

  const check::Rgb red{255, 0, 0};
  auto intro = [&](const RenderResult& dub) {
    return check::PixelAt(check::RgbFrame(dub.video_path, 1.0, kW, kH), kW, kW / 2, kH / 2);
  };
  // The intro is the generated card, not the clip named outside.
  EXPECT_GT(check::ColourDistance(intro(outside), red), 100);
  EXPECT_LT(check::ColourDistance(intro(inside), red), 40);
  // Step 2 has neither the bubble nor the watermark: it is the plain dub's.
  EXPECT_LT(frameDiff(outside.video_path, 2 + 2.55 + 1.0, plain.video_path, 2.55 + 1.0), 1.0);
  EXPECT_GT(frameDiff(inside.video_path, 2 + 2.55 + 1.0, plain.video_path, 2.55 + 1.0), 3.0);
}

// A dub file planted in the project that names a "voice" elsewhere on the
// disk: the dub does not play it, and the step keeps its picture's length.
TEST_F(RenderTwinTest, APlantedDubFileReadsNoVoiceOutsideTheProject) {
  korvel::testing::TempDir elsewhere;
  korvel::testing::MakeTestWav(elsewhere.file("private.wav"), 3.4);
  auto loaded = service_->LoadDub(project(), "fr");
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  DubProject planted = *loaded;
  planted.segments[1].audio_path = elsewhere.file("private.wav");  // step 2 (2-4 s)
  ASSERT_FALSE(service_->SaveDub(planted));
  const RenderResult dub = dubTo("dub.mp4");
  // Step 1's own voice holds 0.55 s; a 3.4 s voice on step 2 would hold 1.4 s more.
  EXPECT_NEAR(dub.total_duration_sec, 6.55, 1e-9);
  EXPECT_NEAR(check::Duration(dub.video_path), 6.55, 0.1);
}

}  // namespace
}  // namespace korvel::dubbing::testing
