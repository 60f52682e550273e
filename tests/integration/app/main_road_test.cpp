// The whole road of a tutorial from the application object, as the page walks
// it: connect with the pairing code, import a video, analyse it, voice every
// step, save the script with its clips, sync the brand kit, render with
// subtitles, watermark, intro card and click zoom, and publish.
#include <gmock/gmock.h>

#include "app/workspace.h"
#include "base/files.h"
#include "config/folders.h"
#include "flows_fixture.h"
#include "media/probe.h"
#include "media/wav.h"
#include "project/click_log.h"
#include "project/files.h"

namespace korvel::app {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

// The percents reported between the first report titled `first` and the
// report after it titled `end` (both included).
std::vector<int> phase(const std::vector<Progress>& all, size_t& at, const std::string& endTitle) {
  std::vector<int> out;
  while (at < all.size()) {
    out.push_back(all[at].percent);
    if (all[at++].title == endTitle) break;
  }
  return out;
}

// The render's brand options, filled from the saved kit as the page does.
render::BrandKitOptions brandOptions(const config::BrandKit& k) {
  render::BrandKitOptions o;
  o.enabled = k.enabled;
  o.brand_name = k.brand_name;
  o.tagline = k.tagline;
  o.primary_color = k.primary_color;
  o.secondary_color = k.secondary_color;
  o.text_color = k.text_color;
  o.logo_path = k.logo_path;
  o.watermark_enabled = k.watermark_enabled;
  o.watermark_position = k.watermark_position;
  o.watermark_opacity = k.watermark_opacity;
  o.watermark_scale = k.watermark_scale;
  o.intro_enabled = k.intro_enabled;
  o.intro_video_path = k.intro_video_path;
  o.intro_duration_sec = k.intro_duration_sec;
  o.outro_enabled = k.outro_enabled;
  o.outro_video_path = k.outro_video_path;
  o.outro_duration_sec = k.outro_duration_sec;
  return o;
}

class MainRoadTest : public FlowsFixture {};

TEST_F(MainRoadTest, FromImportToPublication) {
  const base::Context ctx = base::Context::Background();
  connect();

  // Import.
  const std::string source = home.file("demo.mp4");
  testing::MakeTestVideo(source, 4.0, 320, 180, true);
  shell.chosen = source;
  auto imported = app->workspace->ImportVideoFile();
  ASSERT_TRUE(imported.ok()) << imported.error().text();
  const std::string project = imported->project_dir;
  // Two clicks far apart, as a recording would have logged them: two steps.
  project::InputEvent a, b;
  a.t = 0.8, a.type = "click", a.x = 80, a.y = 60, a.button = "left";
  b.t = 2.6, b.type = "click", b.x = 240, b.y = 120, b.button = "left";
  ASSERT_FALSE(project::SaveEventLog(base::JoinPath(project, project::kEventsFile), 320, 180, 30, {a, b}));

  // Analysis (the import made the proxy).
  auto script = app->production->AnalyzeRecording(project, "es", "profesional", "demo del flujo completo");
  ASSERT_TRUE(script.ok()) << script.error().text();
  ASSERT_EQ(script->segments.size(), 2u);

  // Narration of every step, then the script saved with the clips as the page does.
  std::vector<api::TTSSegmentInput> inputs;
  for (const auto& s : script->segments) inputs.push_back({s.id, s.narration});
  auto voices = app->production->GenerateNarration(project, "Aoede", "", inputs);
  ASSERT_TRUE(voices.ok()) << voices.error().text();
  ASSERT_EQ(voices->clips.size(), 2u);
  project::Script voiced = script.value();
  for (auto& s : voiced.segments) {
    for (const auto& c : voices->clips) {
      if (c.id != s.id) continue;
      s.audio_path = c.local_path;
      s.audio_dur_sec = c.duration_sec;
    }
    ASSERT_FALSE(s.audio_path.empty()) << "no clip for step " << s.id;
    ASSERT_GT(media::MeasureWavDuration(s.audio_path), 0.2) << s.audio_path;
  }
  ASSERT_FALSE(app->workspace->SaveScript(project, voiced));
  auto reloaded = app->workspace->LoadProjectScript(project);
  ASSERT_TRUE(reloaded.ok()) << reloaded.error().text();
  EXPECT_EQ(reloaded->segments[1].audio_path, voiced.segments[1].audio_path);

  // Brand kit from the cloud, switched on with a generated intro card.
  auto synced = app->brandKit->SyncBrandKitFromCloud();
  ASSERT_TRUE(synced.ok()) << synced.error().text();
  ASSERT_EQ(synced->logo_path, base::JoinPath(config::BrandAssetsDir(), "tenant_logo.png"));
  config::BrandKit kit = synced.value();
  kit.enabled = true;
  kit.intro_enabled = true;
  kit.intro_duration_sec = 1;
  ASSERT_TRUE(app->brandKit->SaveBrandKit(kit).ok());

  // Render.
  render::AssembleRequest req;
  req.project_dir = project;
  req.raw_video_path = imported->raw_video_path;
  req.video_title = voiced.title;
  req.burn_subtitles = true;
  for (const auto& s : reloaded->segments) {
    render::SegmentInput in;
    in.id = s.id;
    in.start_sec = s.start_sec;
    in.end_sec = s.end_sec;
    in.narration = s.narration;
    in.caption = s.caption;
    in.highlight_box = s.highlight_box;
    in.audio_path = s.audio_path;
    in.audio_dur_sec = s.audio_dur_sec;
    req.segments.push_back(in);
  }
  req.auto_zoom = render::AutoZoomConfig{true, 1.5, 0.3, ""};
  req.brand_kit = brandOptions(app->brandKit->GetBrandKit());
  auto rendered = app->production->RenderSegmentedVideo(req);
  ASSERT_TRUE(rendered.ok()) << rendered.error().text();
  const std::string final = base::JoinPath(project, project::kFinalVideoFile);
  EXPECT_EQ(rendered->video_path, final);
  EXPECT_EQ(rendered->segments_count, 2);
  EXPECT_THAT(rendered->applied_effects, IsSupersetOf({"Auto-Zoom", "Marca de agua", "Intro de marca"}));
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(project, "subtitles.srt")));
  EXPECT_NEAR(media::ProbeVideoDuration(ctx, final), rendered->total_duration_sec, 0.5);
  EXPECT_EQ(media::ProbeVideoDimensions(ctx, final).width, 320);

  // The project list shows the finished video.
  auto listed = app->workspace->ListProjects();
  ASSERT_TRUE(listed.ok()) << listed.error().text();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_TRUE(listed->front().has_final);
  EXPECT_EQ(listed->front().final_video_path, final);
  EXPECT_TRUE(listed->front().has_script);
  EXPECT_TRUE(listed->front().has_audio);
  EXPECT_EQ(listed->front().clicks_count, 2);

  // Publication: the cloud keeps exactly the final file.
  api::PublishRequest pub;
  pub.video_path = final;
  pub.title = "Demo del flujo";
  pub.description = "Publicado desde la prueba";
  pub.tags = {"demo"};
  pub.channel_account_ids = {101};
  pub.mode = "now";
  auto published = app->production->PublishToKorvel(pub);
  ASSERT_TRUE(published.ok()) << published.error().text();
  EXPECT_EQ(published->status, "published");
  auto upload = testing::CloudDevCall(cloud.url(), "GET", "/dev/uploads/" + std::to_string(published->asset_id));
  EXPECT_EQ(upload.status, 200);
  EXPECT_TRUE(upload.body == testing::ReadFileOrEmpty(final)) << "the upload differs from the final video";

  // Every report reached the page through one event name, phase by phase, in order.
  for (const auto& [name, payload] : shell.events) EXPECT_EQ(name, kEventProgress);
  const auto all = shell.progress();
  size_t at = 0;
  EXPECT_THAT(phase(all, at, "¡Video importado!"), ElementsAre(20, 65, 100));
  EXPECT_THAT(phase(all, at, "¡Guion recibido!"), ElementsAre(15, 55, 100));
  EXPECT_THAT(phase(all, at, "¡Voces listas!"), ElementsAre(0, 50, 100));
  std::vector<int> render = phase(all, at, "¡Video HD listo!");
  ASSERT_GE(render.size(), 4u);
  EXPECT_EQ(render.front(), 5);
  EXPECT_EQ(render.back(), 100);
  EXPECT_TRUE(std::is_sorted(render.begin(), render.end())) << ::testing::PrintToString(render);
  EXPECT_THAT(phase(all, at, "¡Publicado en KORVEL Cloud!"), ElementsAre(50, 100));
  EXPECT_EQ(at, all.size());
  EXPECT_EQ(all[all.size() - 2].detail,
            fmt::sprintf("Transfiriendo %.1f MB al banco de medios de tu tenant", media::fileSizeMB(final)));
}

}  // namespace
}  // namespace korvel::app
