// The long jobs of a project as the page runs them: one render, dub render,
// guide export or analysis per project at a time, CancelJob stopping a render,
// an analysis waiting on a stalled cloud, a narration and a PDF export, each
// ending "cancelado por el usuario" with nothing left behind (no file, no
// temporary, no work folder, no child process), and a new studio removing
// what a killed one left.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "api/endpoints.h"
#include "api/records.h"
#include "app/leftovers.h"
#include "app/workspace.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "config/folders.h"
#include "eduguide/generator.h"
#include "eduguide/pdf_print.h"
#include "flows_fixture.h"
#include "media/probe.h"
#include "platform/token_safe.h"
#include "project/click_log.h"
#include "project/files.h"
#include "support/descendants.h"

namespace korvel::app {
namespace {

using ::testing::IsEmpty;
using ::testing::StartsWith;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using korvel::testing::Eventually;

// Every name under `dir` that a job may leave by mistake: atomic-write and
// program temporaries, and render work folders.
std::vector<std::string> leftoversIn(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (base::IsAtomicTempName(name) || base::StartsWith(name, "render_tmp") ||
        name.find(".partial") != std::string::npos) {
      found.push_back(it->path().string());
    }
  }
  return found;
}

std::vector<std::string> pdfProfilesOfThisProcess() {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& name : base::ListDir(fs::temp_directory_path(ec).string())) {
    if (base::StartsWith(name, eduguide::PdfProfilePrefix())) found.push_back(name);
  }
  return found;
}

// Two-second steps over the project's recording, captions burned in.
render::AssembleRequest renderRequestFor(const std::string& project, int steps) {
  render::AssembleRequest req;
  req.project_dir = project;
  req.raw_video_path = base::JoinPath(project, project::kRawCaptureFile);
  req.burn_subtitles = true;
  for (int i = 0; i < steps; ++i) {
    render::SegmentInput s;
    s.id = i + 1;
    s.start_sec = 2.0 * i;
    s.end_sec = 2.0 * i + 2.0;
    s.caption = "Paso " + std::to_string(i + 1);
    req.segments.push_back(s);
  }
  return req;
}

class JobsTest : public FlowsFixture {
 protected:
  void SetUp() override {
    FlowsFixture::SetUp();
    connect();
    recordProject(4.0, true);
    testing::MakeTestVideo(file(project::kProxyFile), 1.0, 64, 36);
    servers = testing::LivingDescendants();  // the development cloud
    shell.clearEvents();
  }
  void TearDown() override {
    shell.setOnEvent(nullptr);
    FlowsFixture::TearDown();
  }
  render::AssembleRequest renderRequest() const { return renderRequestFor(project, 2); }

  // Nothing of a cancelled job: no temporaries, no work folders, no child.
  void expectNothingLeft(const std::string& what) {
    EXPECT_THAT(leftoversIn(project), IsEmpty()) << what;
    EXPECT_THAT(testing::WaitNoDescendantsBut(servers, 10s), IsEmpty()) << what << ": a child outlived the job";
  }

  std::set<int> servers;
};

TEST_F(JobsTest, ASecondRenderOfTheSameProjectIsRefusedAtOnce) {
  std::optional<base::Result<render::AssembleResult>> second;
  shell.setOnEvent([&](const std::string& name, const base::Json&) {
    if (name != kEventProgress || second) return;
    // The first render is under way: its project is busy.
    second = app->production->RenderSegmentedVideo(renderRequest());
  });
  auto first = app->production->RenderSegmentedVideo(renderRequest());
  shell.setOnEvent(nullptr);
  ASSERT_TRUE(first.ok()) << first.error().text();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->error().text(), BusyProjectMessage(kJobRender));

  // The one render's file is whole and as long as it says.
  const double length = media::ProbeVideoDuration(base::Context::Background(), first->video_path);
  EXPECT_NEAR(length, first->total_duration_sec, 0.1);
  EXPECT_THAT(leftoversIn(project), IsEmpty());

  // Another job kind of the same project is refused too; once the render is
  // over, the project takes a new job.
  std::optional<base::Result<project::Script>> analysis;
  shell.setOnEvent([&](const std::string& name, const base::Json&) {
    if (name == kEventProgress && !analysis)
      analysis = app->production->AnalyzeRecording(project, "es", "amigable", "");
  });
  auto again = app->production->RenderSegmentedVideo(renderRequest());
  shell.setOnEvent(nullptr);
  EXPECT_TRUE(again.ok()) << again.error().text();
  ASSERT_TRUE(analysis.has_value());
  EXPECT_EQ(analysis->error().text(), BusyProjectMessage(kJobRender));
}

TEST_F(JobsTest, CancelJobStopsARenderWhileFFmpegRuns) {
  app->CancelJob();  // nothing runs: nothing happens
  std::thread canceller;
  std::atomic<bool> sawChild{false};
  shell.setOnEvent([&](const std::string& name, const base::Json&) {
    if (name != kEventProgress || canceller.joinable()) return;
    canceller = std::thread([&] {
      // Cancelled once an FFmpeg child of the render is running.
      sawChild = Eventually([&] { return !testing::WaitNoDescendantsBut(servers, 0ms).empty(); }, 20s);
      app->CancelJob();
    });
  });
  auto result = app->production->RenderSegmentedVideo(renderRequest());
  shell.setOnEvent(nullptr);
  if (canceller.joinable()) canceller.join();
  EXPECT_TRUE(sawChild) << "FFmpeg never ran";
  EXPECT_EQ(result.error().text(), kRenderCanceled);
  EXPECT_TRUE(result.error().isCanceled());
  EXPECT_FALSE(base::PathExists(file(project::kFinalVideoFile)));
  expectNothingLeft("render");
  auto listed = ListProjectsIn(projects);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_FALSE(listed->front().has_final);
}

TEST_F(JobsTest, CancelJobStopsAnAnalysisWaitingOnAStalledCloud) {
  testing::CloudDevFault(cloud.url(), "/api/studio/analyze", 0, "", 1, 60000);
  auto running =
      std::async(std::launch::async, [&] { return app->production->AnalyzeRecording(project, "es", "amigable", ""); });
  ASSERT_TRUE(Eventually([&] { return received("/api/studio/analyze").size() == 1; }, 30s)) << "the upload never came";
  const auto cancelledAt = std::chrono::steady_clock::now();
  app->CancelJob();
  ASSERT_EQ(running.wait_for(30s), std::future_status::ready) << "the stalled request kept the analysis";
  EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, 30s);
  auto result = running.get();
  EXPECT_EQ(result.error().text(), kAnalysisCanceled);
  EXPECT_FALSE(base::PathExists(file(project::kScriptFile)));
  EXPECT_THAT(shell.percents(), ::testing::ElementsAre(15, 55)) << "no success was reported";
  expectNothingLeft("analysis");
}

// Every call that waits on the cloud ends "cancelada por el usuario" as soon
// as CancelJob comes, however long the cloud would stall, and keeps nothing of
// the stopped work.
TEST_F(JobsTest, CancelJobStopsEveryCallWaitingOnAStalledCloud) {
  testing::MakeTestVideo(file(project::kFinalVideoFile), 1.0, 64, 36);
  const std::string guideFile = base::JoinPath(file(project::kGuideFolder), project::kEduGuideFile);
  const struct {
    const char* what;
    const char* path;
    std::function<base::Error()> run;
    const char* message;
  } cases[] = {
      {"publicación", api::kPublishPath,
       [&] {
         api::PublishRequest req;
         req.video_path = file(project::kFinalVideoFile);
         req.title = "Tutorial";
         return app->production->PublishToKorvel(req).error();
       },
       kPublishCanceled},
      {"guía", api::kGuidePath,
       [&] {
         eduguide::GenerateRequest req;
         req.project_dir = project;
         req.use_ai = true;
         return app->guides->GenerateEduGuide(req).error();
       },
       kGuideGenerationCanceled},
      {"cuenta", api::kMePath, [&] { return app->account->GetAccountInfo().error(); }, kAccountInfoCanceled},
      {"kit de marca", api::kMePath, [&] { return app->brandKit->SyncBrandKitFromCloud().error(); },
       kBrandSyncCanceled},
      {"inicio de sesión", api::kPairingCodePath,
       [&] { return app->account->ConnectWithCode(testing::CloudDevServer::kPairingCode, cloud.url()).error(); },
       kLoginCanceled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = received(c.path).size();
    testing::CloudDevFault(cloud.url(), c.path, 0, "", 1, 400000);
    auto running = std::async(std::launch::async, c.run);
    ASSERT_TRUE(Eventually([&] { return received(c.path).size() == before + 1; }, 30s)) << "the call never came";
    const auto cancelledAt = std::chrono::steady_clock::now();
    app->CancelJob();
    ASSERT_EQ(running.wait_for(30s), std::future_status::ready) << "the stalled request kept the call";
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cancelledAt);
    RecordProperty(std::string("cancel_ms ") + c.what, static_cast<int>(took.count()));
    const base::Error err = running.get();
    EXPECT_EQ(err.text(), c.message);
    EXPECT_TRUE(err.isCanceled());
  }
  EXPECT_FALSE(base::PathExists(guideFile)) << "a cancelled generation saved a guide";
  EXPECT_FALSE(app->brandKit->GetBrandKit().synced_from_cloud) << "a cancelled sync saved the kit";
  EXPECT_TRUE(app->GetStatus().connected) << "a cancelled log-in dropped the session";
  // The cloud answers again: the studio is not left cancelled.
  auto me = app->account->GetAccountInfo();
  EXPECT_TRUE(me.ok()) << me.error().text();
  expectNothingLeft("cloud calls");
}

TEST_F(JobsTest, CancelJobStopsANarrationAndTakesBackItsClips) {
  const std::vector<api::TTSSegmentInput> steps{{1, "Abrimos el menú"}, {2, "Guardamos el archivo"}};
  // The first step is voiced; the second waits on a stalled cloud.
  shell.setOnEvent([&](const std::string& name, const base::Json&) {
    if (name == kEventProgress && shell.count(kEventProgress) == 2) {
      testing::CloudDevFault(cloud.url(), "/api/studio/tts", 0, "", 1, 60000);
    }
  });
  auto running =
      std::async(std::launch::async, [&] { return app->production->GenerateNarration(project, "Kore", "", steps); });
  ASSERT_TRUE(Eventually([&] { return received("/api/studio/tts").size() == 2; }, 30s));
  app->CancelJob();
  ASSERT_EQ(running.wait_for(30s), std::future_status::ready);
  auto result = running.get();
  shell.setOnEvent(nullptr);
  EXPECT_EQ(result.error().text(), kNarrationCanceled);
  EXPECT_THAT(result->clips, IsEmpty());
  EXPECT_FALSE(base::PathExists(file(project::kAudioFolder))) << "the first step's clip stayed";
  expectNothingLeft("narration");
}

TEST_F(JobsTest, CancelJobStopsAPdfExportAndKeepsThePreviousPackage) {
  eduguide::EduGuide guide;
  guide.title = "Guía de prueba";
  guide.language = "es";
  eduguide::GuideStep step;
  step.id = 1;
  step.title = "Abrir el menú";
  guide.steps.push_back(step);
  ASSERT_FALSE(app->guides->SaveEduGuide(project, guide));
  const std::string guideDir = file(project::kGuideFolder);
  const auto before = base::ListDir(guideDir);

  std::thread canceller;
  std::atomic<bool> sawBrowser{false};
  shell.setOnEvent([&](const std::string& name, const base::Json&) {
    if (name != kEventProgress || canceller.joinable() || shell.percents().back() != 75) return;
    canceller = std::thread([&] {
      // Cancelled once the printing browser runs.
      sawBrowser = Eventually([&] { return !testing::WaitNoDescendantsBut(servers, 0ms).empty(); }, 20s);
      app->CancelJob();
    });
  });
  eduguide::ExportRequest req;
  req.project_dir = project;
  req.guide = guide;
  auto result = app->guides->ExportEduGuide(req);
  shell.setOnEvent(nullptr);
  if (canceller.joinable()) canceller.join();
  EXPECT_TRUE(sawBrowser) << "the browser never ran";
  EXPECT_EQ(result.error().text(), kGuideExportCanceled);
  EXPECT_EQ(base::ListDir(guideDir), before) << "a part of the cancelled package stayed";
  EXPECT_THAT(pdfProfilesOfThisProcess(), IsEmpty());
  expectNothingLeft("export");
}

TEST_F(JobsTest, ANewStudioRemovesWhatAKilledOneLeft) {
  // What a studio killed in the middle of a render, a save and a print leaves.
  const std::string settings = config::AppConfigDir();
  const std::vector<std::string> leftovers = {
      file("render_tmp/part_001.mp4"),
      file("render_tmp-3f9a2c/concat.txt"),
      file(".tutorial_final.mp4.tmp-0a1b2c3d4e5f.mp4"),
      file(".script.json.tmp-0a1b2c3d4e5f"),
      file("dubs/en/render_tmp/merged_no_subs.mp4"),
      file("dubs/en/.dub_script.json.tmp-0a1b2c3d4e5f"),
      file("guide/.guia_paso_a_paso.html.tmp-0a1b2c3d4e5f.html"),
      file("guide/frames/.step_001.png.tmp-0a1b2c3d4e5f.png"),
      base::JoinPath(settings, ".config.json.tmp-0a1b2c3d4e5f"),
  };
  for (const auto& path : leftovers) testing::WriteFile(path, "partial");
  // What must stay: the project's own files, and a recording's segments.
  const std::vector<std::string> kept = {file(project::kRawCaptureFile), file("capture_seg_001.mp4"),
                                         file("dubs/en/dub_script.json"), file("guide/frames/step_001.png")};
  for (const auto& path : kept) {
    if (!base::PathExists(path)) testing::WriteFile(path, "whole");
  }

  // Print profiles: one of a studio that died an hour ago, one of a studio
  // still running (this process), one newer than the studio that starts.
  std::error_code ec;
  const std::string temp = fs::temp_directory_path(ec).string();
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  int status = 0;
  ::waitpid(dead, &status, 0);
  auto profile = [&](long pid) {
    auto made = base::MakeTempDir(fmt::format("{}{}-", eduguide::kPdfProfilePrefix, pid));
    EXPECT_TRUE(made.ok());
    return made.value();
  };
  auto touch = [](const std::string& path, int secondsFromNow) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) + secondsFromNow;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  };
  const std::string deadProfile = profile(dead);
  const std::string liveProfile = profile(::getpid());
  const std::string newProfile = profile(dead);
  touch(deadProfile, -3600);
  touch(liveProfile, -3600);
  // Newer than every studio running now, also those of tests running beside this one.
  touch(newProfile, 3600);

  // The studio restarts over the same folders.
  app.reset();
  app = AppBuilder().client(client).shell(&shell).start();

  for (const auto& path : leftovers) EXPECT_FALSE(base::PathExists(path)) << path;
  EXPECT_FALSE(base::PathExists(file("render_tmp")));
  EXPECT_FALSE(base::PathExists(file("render_tmp-3f9a2c")));
  EXPECT_FALSE(base::PathExists(file("dubs/en/render_tmp")));
  for (const auto& path : kept) EXPECT_TRUE(base::PathExists(path)) << path;
  EXPECT_FALSE(base::PathExists(deadProfile));
  EXPECT_TRUE(base::PathExists(liveProfile)) << "the profile of a live studio was removed";
  EXPECT_TRUE(base::PathExists(newProfile)) << "a profile newer than this studio was removed";
  (void)base::RemoveAll(liveProfile);
  (void)base::RemoveAll(newProfile);

  // A second studio running beside it leaves the folders alone.
  testing::WriteFile(file(".script.json.tmp-ffffffffffff"), "partial");
  testing::TestApp beside(
      AppServices::Wire(platform::NewSettingsStore(), client, std::make_shared<recorder::Service>(), nullptr),
      AppEffects{});
  beside.startup(base::Context::Background());
  EXPECT_TRUE(base::PathExists(file(".script.json.tmp-ffffffffffff")));
}

// The studio that ARestartAfterAKillMidRenderRemovesWhatItLeft kills: a
// render in the home folder it is given, in a process of its own.
constexpr const char* kKilledRenderHome = "KORVEL_KILLED_RENDER_PROJECT";

TEST(KilledRender, RendersUntilKilled) {
  const char* project = std::getenv(kKilledRenderHome);
  if (!project) GTEST_SKIP() << "started and killed by JobsTest.ARestartAfterAKillMidRenderRemovesWhatItLeft";
  testing::TestApp app(AppServices::Wire(platform::NewSettingsStore(), std::make_shared<api::Client>(),
                                         std::make_shared<recorder::Service>(), nullptr),
                       AppEffects{});
  app.startup(base::Context::Background());
  (void)app.production->RenderSegmentedVideo(renderRequestFor(project, 12));
}

TEST_F(JobsTest, ARestartAfterAKillMidRenderRemovesWhatItLeft) {
  testing::MakeTestVideo(file(project::kRawCaptureFile), 24.0, 160, 90, true);
  // Orphans of the killed studio come back to this process, so the test can
  // wait for them (a studio's children dying with it is the process runner's).
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  base::ProcessOptions opts;
  opts.capture_output = false;
  opts.extra_env = {std::string(kKilledRenderHome) + "=" + project};
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  auto studio =
      base::Process::Start(base::Context::Background(), self, {"--gtest_filter=KilledRender.RendersUntilKilled"}, opts);
  ASSERT_TRUE(studio.ok()) << studio.error().text();
  // The job's own work folder, once its clips are being written.
  std::string work;
  ASSERT_TRUE(Eventually(
      [&] {
        auto folders = testing::EntriesStartingWith(project, "render_tmp");
        if (folders.empty()) return false;
        work = base::JoinPath(project, folders.front());
        int clips = 0;
        for (const auto& name : base::ListDir(work)) clips += base::EndsWith(name, ".mp4") ? 1 : 0;
        return clips >= 2;
      },
      120s))
      << "the render never got under way";
  ::kill((*studio)->pid(), SIGKILL);
  (void)(*studio)->Wait();
  EXPECT_TRUE(base::PathExists(work)) << "killed in the middle of the render";
  EXPECT_THAT(testing::WaitNoDescendantsBut(servers, 60s), IsEmpty());

  app.reset();
  app = AppBuilder().client(client).start();
  EXPECT_FALSE(base::PathExists(work));
  EXPECT_THAT(leftoversIn(project), IsEmpty());
  EXPECT_FALSE(base::PathExists(file(project::kFinalVideoFile)));
  auto listed = ListProjectsIn(projects);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_FALSE(listed->front().has_final);
}

}  // namespace
}  // namespace korvel::app
