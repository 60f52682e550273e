// Every bound method that names a folder or a file, called through the method
// table as the page calls it, with paths outside the projects folder: each is
// refused with its Spanish error and the outside folder stays byte for byte as
// it was (nothing written, read into the studio, deleted, uploaded or opened).
#include <gmock/gmock.h>

#include <filesystem>
#include <map>

#include "api/client.h"
#include "app/app.h"
#include "app/containment.h"
#include "app/texts.h"
#include "base/files.h"
#include "config/folders.h"
#include "dubbing/service.h"
#include "eduguide/generator.h"
#include "platform/token_safe.h"
#include "recorder/service.h"
#include "render/assembler.h"
#include "support/app_builder.h"
#include "support/fake_shell.h"
#include "support/home_fixture.h"

namespace korvel::app {
namespace {

using base::Json;
namespace fs = std::filesystem;

// Every file under `dir` with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  // Keyed by full path, so two snapshots are equal only when the same entries exist with the same
  // contents; a file added, removed or rewritten makes them differ.
  std::map<std::string, std::string> out;
  std::error_code ec;
  // The error-code overloads keep the walk from throwing: a folder that can't be opened gives an
  // empty map. Links to folders are recorded but not followed, which is the iterator's default.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // A folder has no bytes to compare, so it gets a fixed marker. That way a new empty folder,
    // such as a "guide" made before a refusal, still shows up as a difference.
    out[it->path().string()] = it->is_regular_file() ? testing::ReadFileOrEmpty(it->path().string()) : "<dir>";
  }
  return out;
}

// Starts the app on a home folder of its own and lays out three places: a project inside the
// projects folder, a project lookalike outside it, and a sibling folder with a similar name. The
// tests then reach the app through its method table or its brand kit service.
class ContainmentTest : public testing::HomeFixture {
 protected:
  void SetUp() override {
    // Must run before the rest: it prepares the home folder and sets `projects`, which the paths
    // below and the app's start depend on.
    testing::HomeFixture::SetUp();
    AppEffects effects;
    // Replaces the real desktop opener. Each target is recorded in the fake shell as "open
    // <target>", so a test can prove both that something was opened and that nothing was. The
    // default-constructed error means success.
    effects.openWithDesktop = [this](const std::string& target) {
      shell.log("open " + target);
      return base::Error();
    };
    app = testing::AppBuilder().effects(effects).offlineSideServices().shell(&shell).start();
    table = app->Methods();

    // The one legitimate project. Cases that test a single bad field use it for all their other
    // paths, so only that field can be the reason for the refusal.
    inside = makeProject("20250301-101500");
    // Outside: a folder that looks like a project, beside the studio's settings.
    outside = home.file("outside");
    // The outside folder holds a file for each kind of loader: video, script, dub and guide. A
    // refused load is therefore about where the folder is, not about a file that was not found.
    testing::WriteFile(base::JoinPath(outside, "raw_capture.mp4"), "raw");
    testing::WriteFile(base::JoinPath(outside, "script.json"), R"({"title":"ajeno","segments":[]})");
    testing::WriteFile(base::JoinPath(outside, "dubs", "en", "dub_script.json"),
                       R"({"project_dir":"x","target_language":"en","segments":[]})");
    testing::WriteFile(base::JoinPath(outside, "guide", "edu_guide.json"), R"({"title":"ajena","steps":[]})");
    testing::WriteFile(base::JoinPath(outside, "secret.txt"), "token");
    // The hex escape ends at the "P", which is not a hex digit, so this is the byte 0x89 followed
    // by "PNG secret".
    testing::WriteFile(base::JoinPath(outside, "shot.png"), "\x89PNG secret");
    // A link inside the projects folder that leads outside, and a sibling
    // folder whose name starts with the projects folder's.
    fs::create_directory_symlink(outside, base::JoinPath(projects, "20250302-000000"));
    // With projects at ".../KORVEL Studio" this is ".../KORVEL Studio 2". A check that compared
    // only the start of the text would accept it, so the comparison has to stop at a path
    // separator.
    sibling = projects + " 2";
    testing::WriteFile(base::JoinPath(sibling, "raw_capture.mp4"), "raw");
  }

  // Looks the method up by name and runs its handler with the positional arguments. An unknown
  // name answers "missing <name>", which matches neither expected error text, so a renamed method
  // fails its case instead of passing as refused.
  base::Result<Json> call(const std::string& name, const Json& args) {
    for (const auto& m : table) {
      if (m.name == name) return m.handler(args);
    }
    return base::Error("missing " + name);
  }

  // Declared before `app` because members are destroyed in reverse order: the app keeps a pointer
  // to this shell and must go first.
  testing::FakeShell shell;
  std::unique_ptr<testing::TestApp> app;
  platform::MethodTable table;
  std::string inside, outside, sibling;
};

// Runs one table of calls, each with a single path or name that breaks the rule, and checks after
// each call both the error text and the outside folder. To cover a new bound method that takes a
// path, add a row here.
TEST_F(ContainmentTest, PathsOutsideTheProjectsFolderAreRefusedAndTouchNothing) {
  // By its text this path lies inside the projects folder; only resolving the link shows that it
  // leads to `outside`.
  const std::string link = base::JoinPath(projects, "20250302-000000");
  // The first ".." undoes the project folder, the second leaves the projects folder and the third
  // leaves its parent. The text still begins with the projects folder, so it has to be normalized
  // before it is compared.
  const std::string climb = base::JoinPath(projects, "20250301-101500/../../../outside");
  // A segment that names no file, so a render request built with it can be refused only for its
  // folder, video, logo or output name.
  const Json step = {{"id", 1}, {"start_sec", 0}, {"end_sec", 1}, {"narration", "hola"}};
  // Builds a render request in which the folder, the source video and the output name vary
  // separately, so each case can spoil one and keep the other two valid.
  auto render = [&](const std::string& dir, const std::string& raw, const std::string& name) {
    return Json{{"project_dir", dir}, {"raw_video_path", raw}, {"output_file_name", name}, {"segments", {step}}};
  };
  // A guide with one step whose screenshot path is the value under test. Saving or exporting such
  // a guide could pull that file into the project or the exported document.
  auto guideWithShot = [&](const std::string& shot) {
    return Json{{"title", "Guía"}, {"steps", {{{"id", 1}, {"title", "Paso"}, {"screenshot_path", shot}}}}};
  };
  const std::string raw = base::JoinPath(inside, "raw_capture.mp4");
  const std::string secret = base::JoinPath(outside, "secret.txt");

  const Json script = {{"title", "x"}, {"segments", Json::array()}};
  // The project folder passed along with this script is allowed; the forbidden path sits in a
  // segment's audio_path. Checking the folder argument alone would let it through, so nested paths
  // need their own check.
  const Json scriptWithClip = {{"title", "x"}, {"segments", Json::array({Json{{"id", 1}, {"audio_path", secret}}})}};
  const Json clipStep = {{"id", 1}, {"audio_path", secret}};
  const Json dub = {{"project_dir", outside}, {"target_language", "en"}};
  const Json dubWithClip = {{"project_dir", inside}, {"target_language", "en"}, {"segments", Json::array({clipStep})}};
  const Json renderClip = {{"project_dir", inside}, {"raw_video_path", raw}, {"segments", Json::array({clipStep})}};
  // Everything here is valid except the logo of an enabled brand kit, a path that arrives inside
  // the request and not from the saved settings.
  const Json renderLogo = {{"project_dir", inside},
                           {"raw_video_path", raw},
                           {"segments", Json::array({step})},
                           {"brand_kit", {{"enabled", true}, {"logo_path", secret}}}};
  const Json exportOutside = {{"project_dir", outside}, {"guide", {{"title", "x"}}}};
  const Json exportShot = {{"project_dir", inside}, {"guide", guideWithShot(base::JoinPath(outside, "shot.png"))}};
  const Json oneStep = Json::array({Json{{"id", 1}, {"narration", "hola"}}});
  // Turns its arguments into the positional JSON array a handler expects: A(outside, 1, 0.5)
  // becomes ["<outside>", 1, 0.5]. Each value is converted on its own, so an object stays one
  // argument and is not spread out.
  auto A = [](auto... v) { return Json::array({Json(v)...}); };

  const struct {
    const char* what;
    std::string method;
    Json args;
    const char* error;
  } cases[] = {
      // Writes.
      {"save script", "SaveScript", A(outside, script), kErrPathOutsideProjects},
      {"save script via link", "SaveScript", A(link, script), kErrPathOutsideProjects},
      {"save script via ..", "SaveScript", A(climb, script), kErrPathOutsideProjects},
      {"save script in sibling", "SaveScript", A(sibling, script), kErrPathOutsideProjects},
      {"save script with outside clip", "SaveScript", A(inside, scriptWithClip), kErrPathOutsideProjects},
      {"save dub", "SaveProjectDub", A(dub), kErrPathOutsideProjects},
      {"save dub with outside clip", "SaveProjectDub", A(dubWithClip), kErrPathOutsideProjects},
      {"save guide", "SaveEduGuide", A(outside, Json{{"title", "x"}}), kErrPathOutsideProjects},
      {"save guide with outside shot", "SaveEduGuide", A(inside, guideWithShot(secret)), kErrPathOutsideProjects},
      {"recapture frame", "RecaptureGuideFrame", A(outside, 1, 0.5), kErrPathOutsideProjects},
      {"export guide", "ExportEduGuide", A(exportOutside), kErrPathOutsideProjects},
      {"export guide embedding a file", "ExportEduGuide", A(exportShot), kErrPathOutsideProjects},
      {"narration", "GenerateNarration", A(outside, "voz", "estilo", oneStep), kErrPathOutsideProjects},
      {"render", "RenderSegmentedVideo", A(render(outside, raw, "")), kErrPathOutsideProjects},
      {"render reading outside", "RenderSegmentedVideo", A(render(inside, secret, "")), kErrPathOutsideProjects},
      {"render with outside clip", "RenderSegmentedVideo", A(renderClip), kErrPathOutsideProjects},
      {"render with outside logo", "RenderSegmentedVideo", A(renderLogo), kErrPathOutsideProjects},
      {"render name climbing", "RenderSegmentedVideo", A(render(inside, raw, "../../x.mp4")), kErrOutputName},
      {"render name absolute", "RenderSegmentedVideo", A(render(inside, raw, base::JoinPath(outside, "x.mp4"))),
       kErrOutputName},
      {"render name as option", "RenderSegmentedVideo", A(render(inside, raw, "-report")), kErrOutputName},
      {"render name as option .mp4", "RenderSegmentedVideo", A(render(inside, raw, "-y.mp4")), kErrOutputName},
      {"render name not mp4", "RenderSegmentedVideo", A(render(inside, raw, "final.txt")), kErrOutputName},
      {"analysis", "AnalyzeRecording", A(outside, "es", "amigable", ""), kErrPathOutsideProjects},
      {"translate dub", "TranslateProjectDub", A(dub), kErrPathOutsideProjects},
      {"dub voices", "GenerateDubVoices", A(dub), kErrPathOutsideProjects},
      {"dub render", "RenderDubVideo", A(dub), kErrPathOutsideProjects},
      {"guide generation", "GenerateEduGuide", A(Json{{"project_dir", outside}}), kErrPathOutsideProjects},
      // Reads.
      {"load script", "LoadProjectScript", A(outside), kErrPathOutsideProjects},
      {"load dub", "LoadProjectDub", A(outside, "en"), kErrPathOutsideProjects},
      {"list dubs", "ListProjectDubs", A(outside), kErrPathOutsideProjects},
      {"load guide", "LoadEduGuide", A(outside), kErrPathOutsideProjects},
      // Deletes and uploads.
      {"delete dub", "DeleteProjectDub", A(outside, "en"), kErrPathOutsideProjects},
      {"delete dub via link", "DeleteProjectDub", A(link, "en"), kErrPathOutsideProjects},
      {"delete project", "DeleteProject", A(outside), kErrPathOutsideProjects},
      {"delete the projects folder", "DeleteProject", A(projects), kErrPathOutsideProjects},
      {"ask the trash", "CanMoveToTrash", A(outside), kErrPathOutsideProjects},
      {"restore from the trash", "RestoreFromTrash", A(base::JoinPath(outside, "gone")), kErrPathOutsideProjects},
      {"restore via link", "RestoreFromTrash", A(base::JoinPath(link, "gone")), kErrPathOutsideProjects},
      {"restore over the projects folder", "RestoreFromTrash", A(projects), kErrPathOutsideProjects},
      {"publish", "PublishToKorvel", A(Json{{"video_path", secret}, {"title", "x"}}), kErrPathOutsideProjects},
      {"publish via link", "PublishToKorvel", A(Json{{"video_path", base::JoinPath(link, "secret.txt")}}),
       kErrPathOutsideProjects},
      // Opening with the desktop.
      {"open option", "OpenFolder", A("--help"), kErrPathOutsideProjects},
      {"open script address", "PlayVideo", A("javascript:alert(1)"), kErrPathOutsideProjects},
      {"open file address", "OpenLocalFile", A("file:///etc/passwd"), kErrPathOutsideProjects},
      {"open share", "OpenFolder", A("smb://servidor/compartido"), kErrPathOutsideProjects},
      {"open outside file", "OpenLocalFile", A(secret), kErrPathOutsideProjects},
      {"open via link", "PlayVideo", A(base::JoinPath(link, "raw_capture.mp4")), kErrPathOutsideProjects},
      {"open missing", "PlayVideo", A(base::JoinPath(inside, "tutorial_final.mp4")), kErrNothingToOpen},
  };

  // Taken before the first call and kept as the reference for all cases, so a change made by one
  // case can't become the baseline of the next.
  const auto before = snapshot(outside);
  const auto siblingBefore = snapshot(sibling);
  for (const auto& c : cases) {
    auto answer = call(c.method, c.args);
    // The exact text matters: a call that failed for another reason, such as a missing tool or an
    // unreadable file, would otherwise count as a refusal.
    EXPECT_EQ(answer.error().text(), c.error) << c.what;
    // Compared after each case and not once at the end, so the message names the call that changed
    // the folder.
    EXPECT_EQ(snapshot(outside), before) << c.what << ": the outside folder changed";
  }
  EXPECT_EQ(snapshot(sibling), siblingBefore);
  EXPECT_THAT(shell.ops, ::testing::IsEmpty()) << "nothing reached the desktop or the page";
  // Nothing was written in the projects folder either: no script, no guide, no dubs.
  EXPECT_FALSE(base::PathExists(base::JoinPath(inside, "script.json")));
  EXPECT_FALSE(base::PathExists(base::JoinPath(inside, "guide")));
  EXPECT_FALSE(base::PathExists(base::JoinPath(inside, "dubs")));
}

// The counterpart of the refusals: without it, an app that rejected each path it was given would
// pass the test above.
TEST_F(ContainmentTest, InsideTheProjectsFolderTheSameCallsWork) {
  ASSERT_TRUE(call("SaveScript", Json::array({inside, Json{{"title", "Mío"}, {"segments", Json::array()}}})).ok());
  auto loaded = call("LoadProjectScript", Json::array({inside}));
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  EXPECT_EQ(loaded.value()["title"], "Mío");
  // Written through a path with ".." that stays inside.
  ASSERT_TRUE(call("SaveEduGuide", Json::array({base::JoinPath(inside, "audio/.."), Json{{"title", "Guía"}}})).ok());
  // "audio/.." cancels out to the project folder itself, so the guide must land in the project's
  // own "guide" folder and not under "audio".
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(inside, "guide", "edu_guide.json")));

  // The desktop receives the absolute, resolved path of what exists.
  ASSERT_TRUE(call("OpenFolder", Json::array({inside + "/"})).ok());
  ASSERT_TRUE(call("PlayVideo", Json::array({base::JoinPath(inside, "raw_capture.mp4")})).ok());
  // The folder was sent with a trailing slash but is logged without one, which shows that the
  // opener gets the resolved path and not the page's text. ElementsAre also fixes the order and
  // rules out extra openings.
  EXPECT_THAT(shell.ops, ::testing::ElementsAre("open " + inside, "open " + base::JoinPath(inside, "raw_capture.mp4")));
}

// The exception to the rule: a path outside the projects folder becomes acceptable for the brand
// kit once the user has chosen it in the file dialog. The order is the point: the same kit is
// refused, then the file is picked, then the kit is saved.
TEST_F(ContainmentTest, AFileThePagePickedMayBeUsedAsABrandFile) {
  // No file is created here, so the later success can't come from the file's contents, only from
  // the path having been picked.
  const std::string intro = base::JoinPath(outside, "intro.mp4");
  config::BrandKit kit = app->brandKit->GetBrandKit();
  kit.intro_video_path = intro;
  EXPECT_EQ(app->brandKit->SaveBrandKit(kit).error().text(), kErrPathOutsideProjects) << "not picked yet";

  // The fake shell answers the file dialog with this path. It has to be set before
  // SelectBrandFile, which returns the choice as it is for an intro.
  shell.chosen = intro;
  ASSERT_EQ(app->brandKit->SelectBrandFile("intro").value(), intro);
  ASSERT_TRUE(app->brandKit->SaveBrandKit(kit).ok());
  EXPECT_EQ(app->brandKit->GetBrandKit().intro_video_path, intro);
  // A picked logo is copied into the brand assets folder; the kit holds the copy.
  const std::string logo = base::JoinPath(outside, "shot.png");
  shell.chosen = logo;
  auto copy = app->brandKit->SelectBrandFile("logo");
  ASSERT_TRUE(copy.ok()) << copy.error().text();
  EXPECT_EQ(base::DirName(copy.value()), config::BrandAssetsDir());
  EXPECT_EQ(testing::ReadFileOrEmpty(copy.value()), testing::ReadFileOrEmpty(logo));
  // The kit takes the returned copy's path, not the picked one, so the saved logo no longer
  // depends on the file the user chose.
  kit.logo_path = copy.value();
  ASSERT_TRUE(app->brandKit->SaveBrandKit(kit).ok());
  // The saved kit's files stay usable after a restart of the studio.
  testing::TestApp restarted(AppServices::Wire(platform::NewSettingsStore(), std::make_shared<api::Client>(),
                                               std::make_shared<recorder::Service>(), nullptr),
                             AppEffects{});
  // The new instance has had no file picked in it, yet the kit still names the outside intro. Its
  // save can succeed only if the paths of the stored kit count as allowed; the changed name makes
  // it a different kit from the stored one.
  kit.brand_name = "Otra";
  EXPECT_TRUE(restarted.brandKit->SaveBrandKit(kit).ok());
}

// A name of only spaces passes, as do inner spaces and an upper-case extension. Both kinds of
// slash are refused, as are a leading "-", which a command line could read as an option, and a
// leading dot. Only the last extension counts, so "x.mp4.txt" fails.
TEST(OutputFileName, PlainMp4NamesOnly) {
  const struct {
    const char* in;
    bool ok;
  } cases[] = {{"", true},           {"  ", true},          {"demo.mp4", true}, {"Demo Final.MP4", true},
               {"../x.mp4", false},  {"/tmp/x.mp4", false}, {"a/b.mp4", false}, {"a\\b.mp4", false},
               {"-report", false},   {"-y.mp4", false},     {".mp4", false},    {".hidden.mp4", false},
               {"x.mp4.txt", false}, {"x.mkv", false}};
  for (const auto& c : cases) EXPECT_EQ(CheckOutputFileName(c.in).ok(), c.ok) << c.in;
}

}  // namespace
}  // namespace korvel::app
