// Files a crash, a bad disk or someone else's hands left damaged: nesting far
// too deep for any record, numbers beyond the reals. Each is a clear error; the
// other projects stay listed and the studio starts and keeps answering.
#include <gmock/gmock.h>

#include "api/client.h"
#include "app/app.h"
#include "base/files.h"
#include "config/folders.h"
#include "fake_shell.h"
#include "home_fixture.h"
#include "recorder/service.h"
#include "render/assembler.h"

namespace korvel::app {
namespace {

using ::testing::HasSubstr;

// The brackets balance, 100000 opened and 100000 closed, so the text is well-formed JSON and its
// depth alone is what the reader must refuse.
std::string deepSegments() {
  return "{\"title\":\"Hondo\",\"segments\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
}
// A double ends near 1.8e308, so 1e999 follows the JSON grammar but has no finite value to be read
// into.
const char* const kOverflowing = R"({"title":"Desbordado","segments":[{"id":1,"start_sec":1e999}]})";

class HostileFilesTest : public HomeFixture {
 protected:
  // The base SetUp comes first: HOME must already point at the temporary folder when the store and
  // the application are built, or a test could reach the real user's settings.
  void SetUp() override {
    HomeFixture::SetUp();
    client = std::make_shared<api::Client>();
    app = std::make_unique<App>(config::NewStore(), client, std::make_shared<recorder::Service>(),
                                std::make_shared<render::Assembler>(), AppEffects{});
    app->setShell(&shell);
  }
  // The application gets a raw pointer to the shell. Members are destroyed in reverse order, so
  // declaring `shell` before `app` keeps it alive until the application is gone.
  FakeShell shell;
  // Shared with the application, so a test can ask the client itself whether the settings reached
  // it.
  std::shared_ptr<api::Client> client;
  std::unique_ptr<App> app;
};

// Three projects, one sound and two damaged in different ways, go through the listing and then
// through loading one by one. The listing must tolerate the damage, while loading must report it.
TEST_F(HostileFilesTest, DamagedScriptsAndClickLogsHideNoProjectAndLoadAsAClearError) {
  const std::string good = makeProject("20250101-100000");
  testing::WriteFile(base::JoinPath(good, "script.json"), R"({"title":"Bueno","segments":[]})");
  testing::WriteFile(base::JoinPath(good, "events.json"), R"({"events":[{"t":1},{"t":2}]})");
  const std::string deep = makeProject("20250102-100000");
  testing::WriteFile(base::JoinPath(deep, "script.json"), deepSegments());
  // Unlike the script, this log closes just one of its 100000 lists, so it is both too deep and
  // cut short.
  testing::WriteFile(base::JoinPath(deep, "events.json"), "{\"events\":" + std::string(100000, '[') + "]}");
  const std::string wide = makeProject("20250103-100000");
  testing::WriteFile(base::JoinPath(wide, "script.json"), kOverflowing);
  testing::WriteFile(base::JoinPath(wide, "events.json"), R"({"events":[{"t":1e999}]})");

  app->startup(base::Context::Background());
  auto list = app->ListProjects();
  ASSERT_TRUE(list.ok()) << list.error().text();
  ASSERT_EQ(list->size(), 3u);
  // The list comes back newest first by the dated names: the out-of-range project is at 0, the
  // deep one at 1 and the sound one at 2.
  EXPECT_EQ((*list)[0].name, "20250103-100000");
  EXPECT_EQ((*list)[1].name, "20250102-100000");
  EXPECT_EQ((*list)[2].title, "Bueno");
  EXPECT_EQ((*list)[2].clicks_count, 2);
  for (size_t i = 0; i < 2; ++i) {
    // A script that can't be decoded still counts as present; its title is empty and its click
    // count 0, so the project shows up without details instead of vanishing.
    EXPECT_TRUE((*list)[i].has_script);
    EXPECT_EQ((*list)[i].title, "");
    EXPECT_EQ((*list)[i].clicks_count, 0);
  }

  auto deepScript = app->LoadProjectScript(deep);
  ASSERT_FALSE(deepScript.ok());
  EXPECT_THAT(deepScript.error().text(), HasSubstr("json dañado: anida listas u objetos a más de 200 niveles"));
  auto wideScript = app->LoadProjectScript(wide);
  ASSERT_FALSE(wideScript.ok());
  EXPECT_THAT(wideScript.error().text(), HasSubstr("json dañado: número fuera de rango"));
  // The damaged files are left as they were, for the user to recover.
  EXPECT_EQ(testing::ReadFileOrEmpty(base::JoinPath(wide, "script.json")), kOverflowing);
  EXPECT_TRUE(app->LoadProjectScript(good).ok());
  EXPECT_EQ(app->ListProjects()->size(), 3u);  // and again: still alive
}

TEST_F(HostileFilesTest, DamagedSettingsNeverStopTheStart) {
  // The first text never closes its objects; the other three are complete JSON that fails on depth
  // or on a number's range.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"nested 100000 deep", "{\"brand_kit\":" + std::string(100000, '{')},
      {"nested lists", "{\"tenant_url\":\"http://127.0.0.1:1\",\"x\":" + std::string(100000, '[') +
                           std::string(100000, ']') + "}"},
      {"number out of range", R"({"tenant_url":"http://127.0.0.1:1","access_token":"t","brand_kit":{"watermark_opacity":1e999}})"},
      {"negative overflow", R"({"tenant_url":"http://127.0.0.1:1","access_token":"t","x":-1e999})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(config::SettingsPath(), c.text);
    // The same application starts again for each case, so a failed load must also leave it fit for
    // the next start.
    app->startup(base::Context::Background());
    // The last two texts hold an address and a token next to the bad number. Staying unconfigured
    // shows that a damaged file is refused whole, with no readable part taken from it.
    EXPECT_FALSE(client->IsConfigured());
    EXPECT_FALSE(app->GetStatus().connected);
    EXPECT_EQ(app->GetBrandKit().brand_name, config::DefaultBrandKit().brand_name);
    // Saving the brand kit has to keep the other settings in the file, so with an unreadable file
    // it fails and names the damage.
    auto saved = app->SaveBrandKit(config::DefaultBrandKit());
    EXPECT_THAT(saved.error().text(), HasSubstr("config.json está dañada: json dañado"));
    EXPECT_EQ(testing::ReadFileOrEmpty(config::SettingsPath()), c.text);  // not overwritten
  }
}

}  // namespace
}  // namespace korvel::app
