// The render settings file: what it keeps of each video, and how a missing or
// damaged one reads (as no effects, never as an error).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
  req.input_overlay = InputOverlayConfig{true, 2, false, true};
  return req;
}

TEST(RenderSettings, KeepEveryEffectOfTheRequestButTheSound) {
  const AssembleRequest req = fullRequest();
  const RenderSettings s = RenderSettingsOf(req);
  EXPECT_EQ(s.video_title, req.video_title);
  EXPECT_TRUE(s.burn_subtitles);
  EXPECT_TRUE(s.highlight_areas);
  EXPECT_EQ(s.auto_zoom, req.auto_zoom);
  EXPECT_EQ(s.webcam, req.webcam);
  EXPECT_EQ(s.brand_kit, req.brand_kit);
  EXPECT_EQ(s.input_overlay, req.input_overlay);  // the dubs draw the cursor, clicks and keys alike
  EXPECT_FALSE(s.toJson().contains("audio_mix"));
  EXPECT_FALSE(s.toJson().contains("segments"));
}

TEST(RenderSettings, FileRoundTrip) {
  korvel::testing::TempDir dir;
  const struct {
    const char* name;
    RenderSettings settings;
  } cases[] = {
      {"every effect", RenderSettingsOf(fullRequest())},
      {"none", RenderSettings{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(SaveRenderSettings(dir.path(), project::kFinalVideoFile, c.settings));
    EXPECT_EQ(LoadRenderSettings(dir.path(), project::kFinalVideoFile), c.settings);
    EXPECT_EQ(LatestRenderSettings(dir.path()), c.settings);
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
  EXPECT_EQ(LoadRenderSettings(dir.path(), project::kFinalVideoFile), RenderSettings{});
  EXPECT_EQ(LatestRenderSettings(dir.path()), RenderSettings{});
  const char* damaged[] = {
      "{\"burn_subtitles\": true, \"brand_kit\": {\"enabled\": tru",  // cut short
      "[1, 2]",  // not an object
      "{\"burn_subtitles\": true, \"brand_kit\": {\"enabled\": \"yes\"}}",  // a key of the wrong type
      "",
      "{\"renders\": [{\"output\": \"tutorial_final.mp4\", \"settings\": {\"burn_subtitles\": \"yes\"}}]}",
      "{\"renders\": {\"output\": \"tutorial_final.mp4\"}}",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    korvel::testing::WriteFile(dir.file(project::kRenderSettingsFile), text);
    EXPECT_EQ(LoadRenderSettings(dir.path(), project::kFinalVideoFile), RenderSettings{});
    EXPECT_EQ(LatestRenderSettings(dir.path()), RenderSettings{});
  }
  // A folder where the file should be cannot be read either.
  ASSERT_FALSE(base::RemoveAll(dir.file(project::kRenderSettingsFile)));
  ASSERT_FALSE(base::MkdirAll(dir.file(project::kRenderSettingsFile)));
  EXPECT_EQ(LoadRenderSettings(dir.path(), project::kFinalVideoFile), RenderSettings{});
}

// Each video keeps the settings it was rendered with: a render to another
// name leaves the tutorial's as they were, and the latest is the last saved.
TEST(RenderSettings, EachVideoKeepsItsOwn) {
  korvel::testing::TempDir dir;
  RenderSettings tutorial = RenderSettingsOf(fullRequest());
  RenderSettings mix;
  mix.burn_subtitles = true;
  ASSERT_FALSE(SaveRenderSettings(dir.path(), project::kFinalVideoFile, tutorial));
  ASSERT_FALSE(SaveRenderSettings(dir.path(), "mix.mp4", mix));
  EXPECT_EQ(LoadRenderSettings(dir.path(), project::kFinalVideoFile), tutorial);
  EXPECT_EQ(LoadRenderSettings(dir.path(), "mix.mp4"), mix);
  EXPECT_EQ(LoadRenderSettings(dir.path(), "never.mp4"), RenderSettings{});
  EXPECT_EQ(LatestRenderSettings(dir.path()), mix);

  // Rendered again, the tutorial's settings are replaced, not added, and are the latest.
  tutorial.video_title = "Otra vez";
  ASSERT_FALSE(SaveRenderSettings(dir.path(), project::kFinalVideoFile, tutorial));
  EXPECT_EQ(LoadRenderSettings(dir.path(), project::kFinalVideoFile), tutorial);
  EXPECT_EQ(LoadRenderSettings(dir.path(), "mix.mp4"), mix);
  EXPECT_EQ(LatestRenderSettings(dir.path()), tutorial);
  auto file = base::ReadJsonFile(dir.file(project::kRenderSettingsFile));
  ASSERT_TRUE(file.ok()) << file.error().text();
  ASSERT_EQ((*file)["renders"].size(), 2u);
  EXPECT_EQ((*file)["renders"][0]["output"], "mix.mp4");
  EXPECT_EQ((*file)["renders"][1]["output"], project::kFinalVideoFile);
}

// A file of one record, written before each video had its own, is the
// tutorial's; a render to another name then adds its own beside it.
TEST(RenderSettings, AFileOfOneRecordIsTheTutorials) {
  korvel::testing::TempDir dir;
  RenderSettings old;
  old.highlight_areas = true;
  old.video_title = "Antes";
  ASSERT_FALSE(base::WriteJsonFile(dir.file(project::kRenderSettingsFile), old.toJson()));
  EXPECT_EQ(LoadRenderSettings(dir.path(), project::kFinalVideoFile), old);
  EXPECT_EQ(LoadRenderSettings(dir.path(), "mix.mp4"), RenderSettings{});
  EXPECT_EQ(LatestRenderSettings(dir.path()), old);

  RenderSettings mix;
  mix.burn_subtitles = true;
  ASSERT_FALSE(SaveRenderSettings(dir.path(), "mix.mp4", mix));
  EXPECT_EQ(LoadRenderSettings(dir.path(), project::kFinalVideoFile), old);
  EXPECT_EQ(LoadRenderSettings(dir.path(), "mix.mp4"), mix);
}

TEST(ContainedSettings, EachRefusedFileTurnsOffOnlyWhatNeedsIt) {
  // Files under /outside are refused; the others come back as "resolved" and
  // note whether they were asked about as brand files.
  auto check = [](const std::string& path, bool brandFile) -> base::Result<std::string> {
    if (path.rfind("/outside", 0) == 0) return base::Error("fuera");
    return (brandFile ? "brand:" : "file:") + path;
  };
  RenderSettings s = RenderSettingsOf(fullRequest());
  s.auto_zoom->events_path = "/outside/events.json";
  s.webcam->video_path = "/p/cam.mp4";
  s.brand_kit->logo_path = "/outside/logo.png";
  s.brand_kit->intro_video_path = "/brand/intro.mp4";
  s.brand_kit->outro_video_path = "/outside/outro.mp4";

  const RenderSettings held = ContainedSettings(s, check);
  EXPECT_EQ(held.auto_zoom, std::nullopt);
  ASSERT_TRUE(held.webcam);
  EXPECT_EQ(held.webcam->video_path, "file:/p/cam.mp4");
  ASSERT_TRUE(held.brand_kit);
  EXPECT_EQ(held.brand_kit->logo_path, "");
  EXPECT_EQ(held.brand_kit->intro_video_path, "brand:/brand/intro.mp4");
  EXPECT_EQ(held.brand_kit->outro_video_path, "");
  // The rest of the look stays as it was.
  EXPECT_TRUE(held.brand_kit->watermark_enabled);
  EXPECT_EQ(held.brand_kit->brand_name, "Acme");
  EXPECT_EQ(held.video_title, s.video_title);

  s.webcam->video_path = "/outside/cam.mp4";
  s.auto_zoom->events_path = "";  // the project's own click log: not asked about
  const RenderSettings again = ContainedSettings(s, check);
  EXPECT_EQ(again.webcam, std::nullopt);
  ASSERT_TRUE(again.auto_zoom);
  EXPECT_EQ(again.auto_zoom->events_path, "");
  EXPECT_EQ(ContainedSettings(RenderSettings{}, check), RenderSettings{});
}

TEST(ContainedSettings, ProjectFilesOnlyResolvesLinksOutOfTheProject) {
  korvel::testing::TempDir dir;
  korvel::testing::TempDir elsewhere;
  const std::string project = dir.file("project");
  ASSERT_FALSE(base::MkdirAll(project));
  korvel::testing::WriteFile(base::JoinPath(project, "cam.mp4"), "video");
  korvel::testing::WriteFile(elsewhere.file("secret.mp4"), "secreto");
  ASSERT_EQ(::symlink(elsewhere.file("secret.mp4").c_str(), base::JoinPath(project, "link.mp4").c_str()), 0);
  const RenderFileCheck inProject = ProjectFilesOnly(project);
  const struct {
    std::string path;
    bool allowed;
  } cases[] = {
      {base::JoinPath(project, "cam.mp4"), true},
      {base::JoinPath(project, "sub/../cam.mp4"), true},
      {elsewhere.file("secret.mp4"), false},
      {base::JoinPath(project, "link.mp4"), false},
      {base::JoinPath(project, "../project-other/cam.mp4"), false},
      {project, false},
      {"/etc/passwd", false},
  };
  for (const auto& c : cases) {
    auto r = inProject(c.path, false);
    EXPECT_EQ(r.ok(), c.allowed) << c.path;
    if (!c.allowed) {
      EXPECT_EQ(r.error().text(), "ruta fuera de la carpeta del proyecto") << c.path;
    }
  }
  EXPECT_EQ(inProject(base::JoinPath(project, "sub/../cam.mp4"), true).value(),
            base::ResolvePath(base::JoinPath(project, "cam.mp4")));
}

}  // namespace
}  // namespace korvel::render
