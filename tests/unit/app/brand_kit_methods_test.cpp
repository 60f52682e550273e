// The brand kit as the page reads and saves it (defaults, normalisation, the
// tenant name standing in for a blank brand name), the brand file dialogs, the
// logo's file type, and the flows that refuse before calling anything.
#include "app/brand_kit_methods.h"

#include <gmock/gmock.h>

#include "api/client.h"
#include "app/app.h"
#include "app/production_flows.h"
#include "app/texts.h"
#include "base/files.h"
#include "config/folders.h"
#include "platform/token_safe.h"
#include "recorder/service.h"
#include "render/assembler.h"
#include "support/app_builder.h"
#include "support/fake_shell.h"
#include "support/home_fixture.h"

namespace korvel::app {
namespace {

using base::Json;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

// Starts an app on a fake shell for each test, so dialogs and progress are recorded in `shell.ops`
// instead of shown. Tests put settings on disk, call the app's brand kit methods and then check
// both the answer and the file.
class BrandKitTest : public testing::HomeFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first so that its home is in place before the app starts.
    testing::HomeFixture::SetUp();
    app = testing::AppBuilder().shell(&shell).start();
  }

  // Settings holding a session and `kit` (a JSON object) as the brand kit.
  void storeKit(const Json& kit, const std::string& tenantName = "Acme Corp") {
    // Written straight to the settings file rather than through SaveBrandKit, which would
    // normalise the out-of-range values that some tests need to have stored.
    Json settings = {{"tenant_url", "https://acme.example"},
                     {"tenant_name", tenantName},
                     {"access_token", "tok-1"},
                     {"brand_kit", kit}};
    testing::WriteFile(config::SettingsPath(), settings.dump());
  }

  // Declared before `app` because members are destroyed in reverse order: the app holds a pointer
  // to this shell and must go first.
  testing::FakeShell shell;
  std::unique_ptr<testing::TestApp> app;
};

TEST_F(BrandKitTest, WithoutSettingsTheDefaultKitIsAnswered) {
  config::BrandKit kit = app->brandKit->GetBrandKit();
  EXPECT_EQ(kit, config::DefaultBrandKit());
  EXPECT_EQ(kit.brand_name, "");
  EXPECT_FALSE(kit.enabled);
  EXPECT_TRUE(kit.watermark_enabled);
  EXPECT_EQ(kit.toJson()["watermark_position"], "top-right");

  // A session without a kit: the default with the tenant as brand name.
  testing::WriteFile(config::SettingsPath(), R"({"tenant_name":"Acme Corp","tenant_url":"https://a.example"})");
  // The app was already running when the file was written, so this also shows that the kit is read
  // from disk at the call.
  EXPECT_EQ(app->brandKit->GetBrandKit().brand_name, "Acme Corp");
}

// A value outside its range is replaced by the default, not moved to the nearest limit: a scale of
// 0.36 reads as 0.1, not 0.35. The limits themselves are accepted, as 0.35 and 0.04 show. A blank
// colour takes its default, but " #fff " keeps its spaces, and an empty tagline is a valid value.
TEST_F(BrandKitTest, StoredValuesOutsideTheirRangesReadAsDefaults) {
  const struct {
    const char* key;
    Json stored;
    Json answered;
  } cases[] = {
      {"watermark_opacity", 0, 0.78},
      {"watermark_opacity", 1, 1},
      {"watermark_opacity", 0.1, 0.1},
      {"watermark_position", "Top-Right", "top-right"},
      {"watermark_position", "bottom-left", "bottom-left"},
      {"watermark_scale", 0.35, 0.35},
      {"watermark_scale", 0.36, 0.1},
      {"watermark_scale", 0.04, 0.04},
      {"intro_duration_sec", 15, 15},
      {"intro_duration_sec", 0.5, 2.5},
      {"outro_duration_sec", 16, 3},
      {"outro_duration_sec", 1, 1},
      {"primary_color", "   ", "#2563eb"},
      {"text_color", " #fff ", " #fff "},
      {"tagline", "", ""},
  };
  for (const auto& c : cases) {
    // The two other fields are stored with every row to show that one bad value resets only itself
    // and not the whole kit.
    storeKit({{"enabled", true}, {"brand_name", "Marca"}, {c.key, c.stored}});
    Json kit = app->brandKit->GetBrandKit().toJson();
    EXPECT_EQ(kit[c.key], c.answered) << c.key << " = " << c.stored.dump();
    EXPECT_EQ(kit["enabled"], true);
    EXPECT_EQ(kit["brand_name"], "Marca");
  }
}

TEST_F(BrandKitTest, ABlankBrandNameReadsAsTheTenantButIsStoredAsItWas) {
  storeKit({{"brand_name", "   "}, {"tagline", "Hola"}});
  EXPECT_EQ(app->brandKit->GetBrandKit().brand_name, "Acme Corp");
  // Loads through the store to see the raw value, because GetBrandKit would already have put the
  // tenant's name in its place.
  EXPECT_EQ(platform::NewSettingsStore().Load()->brand_kit->brand_name, "   ");

  // Saving keeps the name exactly as sent; only reading falls back.
  config::BrandKit sent = app->brandKit->GetBrandKit();
  // The kit just read carries "Acme Corp" as its name, so it is blanked here to send an empty one.
  sent.brand_name = "";
  auto saved = app->brandKit->SaveBrandKit(sent);
  ASSERT_TRUE(saved.ok()) << saved.error().text();
  EXPECT_EQ(saved->brand_name, "");
  EXPECT_EQ(platform::NewSettingsStore().Load()->brand_kit->brand_name, "");
  EXPECT_EQ(app->brandKit->GetBrandKit().brand_name, "Acme Corp");
}

// Saving has to merge: the kit is replaced, while the tenant and the access token stored beside it
// survive. Losing them would end the user's session.
TEST_F(BrandKitTest, SavingNormalisesAndKeepsTheRestOfTheSettings) {
  storeKit({{"brand_name", "Vieja"}});
  config::BrandKit kit;
  kit.enabled = true;
  kit.brand_name = "Nueva";
  // This field and the next two hold values that must be replaced, so the kit answered by the save
  // differs from the one sent.
  kit.watermark_opacity = 0;
  kit.watermark_position = "centre";
  kit.secondary_color = "";
  auto saved = app->brandKit->SaveBrandKit(kit);
  ASSERT_TRUE(saved.ok()) << saved.error().text();
  EXPECT_EQ(saved->watermark_opacity, 0.78);
  EXPECT_EQ(saved->watermark_position, "top-right");
  EXPECT_EQ(saved->secondary_color, "#0f172a");

  auto state = platform::NewSettingsStore().Load();
  ASSERT_TRUE(state.ok()) << state.error().text();
  // The caller is given exactly what was stored, so the page can show the answer without reading
  // again.
  EXPECT_EQ(state->brand_kit, saved.value());
  EXPECT_EQ(state->tenant_name, "Acme Corp");
  EXPECT_EQ(state->access_token, "tok-1");
  EXPECT_EQ(app->brandKit->GetBrandKit(), saved.value());
}

// The JSON is cut short on purpose. Reading falls back to the default kit, but saving on top of
// that fallback would wipe a file that may still be recoverable, so it must fail and leave the
// bytes as they were.
TEST_F(BrandKitTest, UnreadableSettingsAreNeverOverwritten) {
  const std::string damaged = "{\"tenant_url\": ";
  testing::WriteFile(config::SettingsPath(), damaged);
  EXPECT_EQ(app->brandKit->GetBrandKit(), config::DefaultBrandKit());

  config::BrandKit kit;
  kit.watermark_scale = 2;
  auto saved = app->brandKit->SaveBrandKit(kit);
  EXPECT_FALSE(saved.ok());
  EXPECT_EQ(saved.value().watermark_scale, 0.1);  // the normalised kit comes back with the error
  EXPECT_EQ(testing::ReadFileOrEmpty(config::SettingsPath()), damaged);
}

// The kind is matched exactly: only "intro" and "outro" in lower case open the video dialogs, and
// anything else, "Intro" and the empty string included, opens the logo one. Videos are answered
// with the path picked, while logos are answered with the path of a copy.
TEST_F(BrandKitTest, EachKindOpensItsDialogAndTheChoiceIsTrimmed) {
  const std::string logo =
      "dialog Seleccionar logo de marca | Imágenes (*.png, *.jpg, *.jpeg, *.webp) | "
      "*.png;*.jpg;*.jpeg;*.webp";
  const struct {
    const char* kind;
    std::string dialog;
  } cases[] = {
      {"intro", "dialog Seleccionar video de INTRO | Videos (*.mp4, *.mov, *.mkv) | *.mp4;*.mov;*.mkv"},
      {"outro", "dialog Seleccionar video de OUTRO | Videos (*.mp4, *.mov, *.mkv) | *.mp4;*.mov;*.mkv"},
      {"logo", logo},
      {"Intro", logo},
      {"OUTRO", logo},
      {"", logo},
  };
  const std::string picked = home.file("marca/Logo Final.PNG");
  testing::WriteFile(picked, "png bytes");
  // The spaces and the newline stand in for a dialog's untidy answer; without trimming, the path
  // would not name the file just written.
  shell.chosen = "  " + picked + " \n";
  for (const auto& c : cases) {
    // Cleared for each row, since the check at the end expects exactly one dialog.
    shell.ops.clear();
    auto path = app->brandKit->SelectBrandFile(c.kind);
    ASSERT_TRUE(path.ok()) << path.error().text();
    if (c.dialog == logo) {
      // A logo is copied where the page can preview it.
      EXPECT_EQ(base::DirName(path.value()), config::BrandAssetsDir()) << c.kind;
      // The copy is named by 16 hex digits rather than by the picked name, and ".PNG" becomes
      // lower case.
      EXPECT_THAT(base::BaseName(path.value()), ::testing::MatchesRegex("logo-[0-9a-f]{16}\\.png"));
      EXPECT_EQ(testing::ReadFileOrEmpty(path.value()), "png bytes");
    } else {
      EXPECT_EQ(path.value(), picked);
    }
    EXPECT_THAT(shell.ops, ElementsAre(c.dialog)) << c.kind;
  }

  // Cancelling is a success with an empty path, which callers must tell apart from the failure
  // checked next.
  shell.chosen = std::string();  // cancelled
  EXPECT_EQ(app->brandKit->SelectBrandFile("logo").value(), "");
  shell.chosen = base::Error("el diálogo no se pudo abrir");
  auto failed = app->brandKit->SelectBrandFile("intro");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "el diálogo no se pudo abrir");
  EXPECT_FALSE(base::PathExists(config::SettingsPath())) << "choosing a file saves nothing";
}

// The copy's name follows the picture's content. Two different pictures both called logo.webp give
// two files, and the same bytes under another name give the first file again, so three copies
// leave two files in the folder.
TEST(CopyPickedLogo, OneFilePerPictureAndNoneForWhatCannotBeRead) {
  testing::TempDir dir;
  const std::string assets = dir.file("brand_assets");
  testing::WriteFile(dir.file("a/logo.webp"), "picture one");
  testing::WriteFile(dir.file("b/logo.webp"), "picture two");
  testing::WriteFile(dir.file("c/otro.webp"), "picture one");
  auto one = CopyPickedLogoTo(dir.file("a/logo.webp"), assets);
  auto two = CopyPickedLogoTo(dir.file("b/logo.webp"), assets);
  auto again = CopyPickedLogoTo(dir.file("c/otro.webp"), assets);
  // All three must have succeeded before their paths are read below.
  ASSERT_TRUE(one.ok() && two.ok() && again.ok());
  EXPECT_NE(one.value(), two.value()) << "a new logo must not replace the saved kit's";
  EXPECT_EQ(one.value(), again.value());
  EXPECT_EQ(testing::ReadFileOrEmpty(one.value()), "picture one");
  EXPECT_EQ(testing::ReadFileOrEmpty(two.value()), "picture two");
  EXPECT_EQ(base::ListDir(assets).size(), 2u);

  auto missing = CopyPickedLogoTo(dir.file("gone.png"), assets);
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error().text(), ::testing::StartsWith("no se pudo leer el logo elegido: "));
  // One byte over the limit, the smallest file that must be refused.
  testing::WriteFile(dir.file("huge.png"), std::string(kMaxBrandAssetBytes + 1, 'x'));
  EXPECT_EQ(CopyPickedLogoTo(dir.file("huge.png"), assets).error().text(),
            "el logo elegido pesa más de 10 MB: " + dir.file("huge.png"));
  // Still the two from before: neither refused logo left anything behind.
  EXPECT_EQ(base::ListDir(assets).size(), 2u);
}

// Letter case and whatever follows a semicolon are ignored. Any type other than JPEG or WebP gets
// .png, an empty type and SVG included.
TEST(BrandAssetExtension, FollowsTheContentTypeInAnyLetterCase) {
  const struct {
    const char* type;
    const char* ext;
  } cases[] = {{"image/JPEG", ".jpg"},
               {"image/jpeg; charset=binary", ".jpg"},
               {"image/jpg", ".jpg"},
               {"image/webp", ".webp"},
               {"IMAGE/WEBP", ".webp"},
               {"image/svg+xml", ".png"},
               {"image/png", ".png"},
               {"", ".png"},
               {"application/octet-stream", ".png"}};
  for (const auto& c : cases) EXPECT_EQ(BrandAssetExtension(c.type), c.ext) << c.type;
}

TEST(BrandAssetDownload, AddressesThatAreNotWebAddressesDownloadNothing) {
  testing::TempDir dir;
  for (const char* url : {"", "ftp://files.example/logo.png", "HTTPS://acme.example/logo.png", "/etc/passwd",
                          "file:///etc/passwd", " https://acme.example/logo.png"}) {
    auto path = DownloadBrandAssetTo(base::Context::Background(), url, dir.path());
    EXPECT_TRUE(path.ok()) << url;
    EXPECT_EQ(path.value(), "") << url;
  }
  // No partial or empty file may remain either.
  EXPECT_TRUE(base::ListDir(dir.path()).empty());
}

TEST_F(BrandKitTest, NarrationWithoutSegmentsFailsBeforeAnyCall) {
  auto r = app->production->GenerateNarration(projects, "Aoede", "", {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "no hay segmentos para narrar");
  // The shell would have recorded a progress event, so an empty list proves the check comes before
  // the work starts.
  EXPECT_TRUE(shell.ops.empty()) << "no progress before the refusal";
}

// 2 of 3 is 66.67 and gives 66, and 6 of 7 is 85.71 and gives 85; rounding would show 67 and 86.
TEST(NarrationPercent, DropsTheFraction) {
  EXPECT_EQ(NarrationPercent(0, 3), 0);
  EXPECT_EQ(NarrationPercent(1, 3), 33);
  EXPECT_EQ(NarrationPercent(2, 3), 66);
  EXPECT_EQ(NarrationPercent(6, 7), 85);
  // 1.005 has no exact binary form and is held slightly below, so two decimals print 1.00 and not
  // 1.01.
  EXPECT_EQ(AnalysisUploadDetail(1.005, 12.34),
            "Subiendo proxy (1.00 MB · 12.3s) al servidor y redactando guion paso a paso");
}

TEST_F(BrandKitTest, TheMethodTableOffersTheMainRoadAndTheBrandKit) {
  std::vector<std::string> names;
  for (const auto& m : app->Methods()) names.push_back(m.name);
  // A superset check, so new methods can be added without touching this test, while removing or
  // renaming a listed one fails it.
  EXPECT_THAT(names, IsSupersetOf({"StartRecording", "PauseRecording", "ResumeRecording", "StopRecording",
                                   "AnalyzeRecording", "GenerateNarration", "RenderSegmentedVideo", "PublishToKorvel",
                                   "GetBrandKit", "SaveBrandKit", "SyncBrandKitFromCloud", "SelectBrandFile"}));
}

// Goes through the method table as the page does, so it covers the JSON conversion in both
// directions as well as the methods themselves.
TEST_F(BrandKitTest, ThePageSavesAndReadsTheKitAsJson) {
  auto table = app->Methods();
  auto call = [&](const std::string& name, const Json& args) {
    for (const auto& m : table) {
      if (m.name == name) return m.handler(args);
    }
    // A missing method becomes an ordinary failed result, which the ASSERT reports with its name.
    // The type is spelled out because all returns of the lambda must deduce to the same one.
    return base::Result<Json>(base::Error("no such method " + name));
  };
  config::BrandKit page;
  page.enabled = true;
  page.brand_name = "Acme";
  page.watermark_scale = 0.5;
  page.logo_url = "https://acme.example/logo.png";
  Json sent = page.toJson();
  auto saved = call("SaveBrandKit", Json::array({sent}));
  ASSERT_TRUE(saved.ok()) << saved.error().text();
  Json want = sent;
  // Above the largest accepted scale, 0.35, so 0.5 comes back as the default; every other field
  // must return just as sent.
  want["watermark_scale"] = 0.1;
  EXPECT_EQ(saved.value(), want) << saved.value().dump();
  auto read = call("GetBrandKit", Json::array());
  ASSERT_TRUE(read.ok()) << read.error().text();
  EXPECT_EQ(read.value(), want);
  EXPECT_FALSE(read.value().contains("synced_from_cloud"));
}

}  // namespace
}  // namespace korvel::app
