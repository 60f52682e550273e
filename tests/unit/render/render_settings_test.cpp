// The last render's settings file: what it keeps, and how a missing or damaged
// one reads (as no effects, never as an error).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/files.h"
#include "project/files.h"
#include "render/render_settings.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

AssembleRequest fullRequest() {
  AssembleRequest req;
  req.project_dir = "/p";
  req.raw_video_path = "/p/raw_capture.mp4";
  req.video_title = "Cómo pagar \"rápido\"";
  req.burn_subtitles = true;
  req.highlight_areas = true;
  req.segments.push_back({});
  req.auto_zoom = AutoZoomConfig{true, 1.6, 0.5, ""};
  req.webcam = WebcamConfig{true, "", "top-left", 220, "#fff"};
  BrandKitOptions kit;
  kit.enabled = true;
  kit.brand_name = "Acme";
  kit.tagline = "Hecho fácil";
  kit.primary_color = "#2563eb";
  kit.secondary_color = "#0f172a";
  kit.text_color = "#ffffff";
  kit.logo_path = "/brand/logo.png";
  kit.watermark_enabled = true;
  kit.watermark_position = "top-right";
  kit.watermark_opacity = 0.5;
  kit.watermark_scale = 0.2;
  kit.intro_enabled = true;
  kit.intro_duration_sec = 3;
  kit.outro_enabled = true;
  kit.outro_video_path = "/brand/outro.mp4";
  kit.outro_duration_sec = 2.5;
  req.brand_kit = kit;
  req.audio_mix = AudioMixConfig{true, 1, true, 0.8, false, 0, false, 0};
  return req;
}

TEST(RenderSettings, KeepEveryEffectOfTheRequestButTheSound) {
  const AssembleRequest req = fullRequest();
  const RenderSettings s = renderSettingsOf(req);
  EXPECT_EQ(s.video_title, req.video_title);
  EXPECT_TRUE(s.burn_subtitles);
  EXPECT_TRUE(s.highlight_areas);
  EXPECT_EQ(s.auto_zoom, req.auto_zoom);
  EXPECT_EQ(s.webcam, req.webcam);
  EXPECT_EQ(s.brand_kit, req.brand_kit);
  EXPECT_FALSE(s.toJson().contains("audio_mix"));
  EXPECT_FALSE(s.toJson().contains("segments"));
}

TEST(RenderSettings, FileRoundTrip) {
  korvel::testing::TempDir dir;
  const struct {
    const char* name;
    RenderSettings settings;
  } cases[] = {
      {"every effect", renderSettingsOf(fullRequest())},
      {"none", RenderSettings{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(SaveRenderSettings(dir.path(), c.settings));
    EXPECT_EQ(LoadRenderSettings(dir.path()), c.settings);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file(project::kRenderSettingsFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
  }
  // Only the finished file is there: no temporary file beside it.
  EXPECT_EQ(korvel::testing::EntriesStartingWith(dir.path(), ""),
            std::vector<std::string>{project::kRenderSettingsFile});
}

TEST(RenderSettings, MissingOrDamagedFilesReadAsNoEffects) {
  korvel::testing::TempDir dir;
  EXPECT_EQ(LoadRenderSettings(dir.path()), RenderSettings{});
  const char* damaged[] = {
      "{\"burn_subtitles\": true, \"brand_kit\": {\"enabled\": tru",  // cut short
      "[1, 2]",  // not an object
      "{\"burn_subtitles\": true, \"brand_kit\": {\"enabled\": \"yes\"}}",  // a key of the wrong type
      "",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    korvel::testing::WriteFile(dir.file(project::kRenderSettingsFile), text);
    EXPECT_EQ(LoadRenderSettings(dir.path()), RenderSettings{});
  }
  // A folder where the file should be cannot be read either.
  ASSERT_FALSE(base::RemoveAll(dir.file(project::kRenderSettingsFile)));
  ASSERT_FALSE(base::MkdirAll(dir.file(project::kRenderSettingsFile)));
  EXPECT_EQ(LoadRenderSettings(dir.path()), RenderSettings{});
}

}  // namespace
}  // namespace korvel::render
