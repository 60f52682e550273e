// The brand kit filled from the tenant's cloud: names and colours taken only
// when the cloud has them, the logo downloaded without the session into the
// brand assets folder with the extension of its type and cut at 10 MiB, and a
// failed download or account query leaving the kit as it was.
#include <gmock/gmock.h>
#include <httplib.h>

#include <thread>

#include "app/brand_kit_methods.h"
#include "base/files.h"
#include "config/folders.h"
#include "config/store.h"
#include "flows_fixture.h"
#include "platform/token_safe.h"

namespace korvel::app {
namespace {

using ::testing::HasSubstr;

// A loopback server of logos of several types, noting the headers it saw.
class LogoServer {
 public:
  // The routes are registered and the port is bound before the thread starts, so url() already has
  // a real port once the constructor returns.
  LogoServer() {
    serve("/logo.jpg", "image/JPEG", "jpeg-bytes");
    serve("/logo.svg", "image/svg+xml", "<svg/>");
    serve("/logo.webp", "image/webp", "webp-bytes");
    // The body is 4096 bytes over the limit, so a cut download can be told from a whole one by its
    // size.
    serve("/big.png", "image/png", std::string(kMaxBrandAssetBytes + 4096, 'x'));
    // Registered apart from serve(), whose handlers leave the status at success; it still calls
    // note(), so a refused download counts in requests().
    server_.Get("/missing.png", [this](const httplib::Request& req, httplib::Response& res) {
      note(req);
      res.status = 404;
      res.set_content("no", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LogoServer() {
    // listen_after_bind() blocks its thread until the server is stopped, so stop() has to come
    // before join().
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<std::string> authorizations() {
    std::lock_guard<std::mutex> lock(mu_);
    return auth_;
  }
  // Each noted request adds one entry, even without a session header, so the length of the list is
  // the request count.
  int requests() {
    std::lock_guard<std::mutex> lock(mu_);
    return static_cast<int>(auth_.size());
  }

 private:
  void serve(const std::string& path, const std::string& type, std::string body) {
    // The handler owns its copies of the type and body, because it runs long after serve() has
    // returned.
    server_.Get(path, [this, type, body = std::move(body)](const httplib::Request& req, httplib::Response& res) {
      note(req);
      res.set_content(body, type);
    });
  }
  void note(const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(mu_);
    // A missing header reads as an empty string, so "" in the list means a request that carried no
    // session.
    auth_.push_back(req.get_header_value("Authorization"));
  }
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Guards auth_, which the server's handlers append to while the test's thread reads it.
  std::mutex mu_;
  std::vector<std::string> auth_;
};

// Each test gets a fresh fixture, hence its own logo server with an empty request list. Tests save
// a local kit, set the cloud's next answer with cloudKit() and then sync; without cloudKit() the
// development cloud answers with its own kit.
class BrandSyncTest : public FlowsFixture {
 protected:
  void SetUp() override {
    FlowsFixture::SetUp();
    connect();
    assets = config::BrandAssetsDir();
  }

  // The next account query answers this brand kit.
  void cloudKit(const api::CloudBrandKit& kit) {
    api::MeResponse me;
    me.user_name = "Demo KORVEL";
    me.tenant_name = "  Tenant Nube  ";
    me.brand_kit = kit;
    // Covers one answer only, so a test that syncs again calls cloudKit() again first.
    testing::CloudDevFault(cloud.url(), "/api/studio/me", 200, base::DumpJsonCompact(me.toJson()));
  }

  // A local kit with its own settings, saved as the page would.
  config::BrandKit localKit() {
    config::BrandKit k;
    k.enabled = true;
    k.brand_name = "Local";
    k.tagline = "Lema local";
    k.primary_color = "#112233";
    // Only the path is set and no file is written there, which is why the assets folder can still
    // be expected empty after a failed download.
    k.logo_path = base::JoinPath(config::BrandAssetsDir(), "logo-local.png");
    k.watermark_position = "bottom-left";
    k.watermark_opacity = 0.5;
    k.intro_enabled = true;
    k.intro_duration_sec = 4;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(app->brandKit->SaveBrandKit(k).ok());
    return k;
  }

  std::string assets;
  LogoServer logos;
};

TEST_F(BrandSyncTest, TheDemoTenantFillsTheKitAndItsLogo) {
  const config::BrandKit before = localKit();
  auto kit = app->brandKit->SyncBrandKitFromCloud();
  ASSERT_TRUE(kit.ok()) << kit.error().text();
  EXPECT_EQ(kit->brand_name, "KORVEL Demo");
  EXPECT_EQ(kit->tagline, "Tutoriales que enseñan");
  EXPECT_EQ(kit->primary_color, "#7c3aed");
  EXPECT_EQ(kit->secondary_color, "#111827");
  EXPECT_EQ(kit->text_color, "#f9fafb");
  EXPECT_EQ(kit->logo_url, cloud.url() + "/dev/assets/logo.png");
  EXPECT_EQ(kit->logo_path, base::JoinPath(assets, "tenant_logo.png"));
  // The eight bytes of the PNG signature, which shows that an image was stored and not an error
  // page.
  EXPECT_EQ(testing::ReadFileOrEmpty(kit->logo_path).substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_TRUE(kit->synced_from_cloud);
  // The user's own choices stay.
  EXPECT_TRUE(kit->enabled);
  EXPECT_EQ(kit->watermark_position, before.watermark_position);
  EXPECT_EQ(kit->watermark_opacity, before.watermark_opacity);
  EXPECT_TRUE(kit->intro_enabled);
  EXPECT_EQ(kit->intro_duration_sec, 4);
  // Loaded through a new store, so the kit on disk is compared with the one returned.
  EXPECT_EQ(platform::NewSettingsStore().Load()->brand_kit, kit.value());
}

TEST_F(BrandSyncTest, OnlyWhatTheCloudHasReplacesTheLocalValues) {
  localKit();
  api::CloudBrandKit cloudSide;
  cloudSide.tagline = "  Lema de la nube  ";
  // Empty and blank both count as absent: the primary stays at the local #112233, and the
  // secondary, which localKit() never sets, stays at its default #0f172a.
  cloudSide.primary_color = "";
  cloudSide.secondary_color = "   ";
  cloudSide.logo_url = logos.url("/logo.jpg");
  cloudKit(cloudSide);
  auto kit = app->brandKit->SyncBrandKitFromCloud();
  ASSERT_TRUE(kit.ok()) << kit.error().text();
  EXPECT_EQ(kit->brand_name, "Tenant Nube") << "no cloud brand name: the tenant's, trimmed";
  EXPECT_EQ(kit->tagline, "Lema de la nube");
  EXPECT_EQ(kit->primary_color, "#112233");
  EXPECT_EQ(kit->secondary_color, "#0f172a");
  // The server sends "image/JPEG", so the type is matched whatever its case.
  EXPECT_EQ(kit->logo_path, base::JoinPath(assets, "tenant_logo.jpg"));
  EXPECT_EQ(testing::ReadFileOrEmpty(kit->logo_path), "jpeg-bytes");
  // Exactly one request, with no Authorization header.
  EXPECT_THAT(logos.authorizations(), ::testing::ElementsAre("")) << "the session went to the logo's server";
}

TEST_F(BrandSyncTest, CloudColoursAreStoredOnlyAsHexAndOthersGoBackToTheDefault) {
  localKit();  // primary #112233
  api::CloudBrandKit cloudSide;
  // A colour that is present but invalid differs from an absent one: the local #112233 is not
  // kept, and the default #2563eb takes its place.
  cloudSide.primary_color = "red";
  cloudSide.secondary_color = " #ABCdef ";
  // Starts like a colour, but the whole value has to match, so the text after it gets it refused.
  cloudSide.text_color = "#fff:drawtext=text='x'";
  cloudKit(cloudSide);
  auto kit = app->brandKit->SyncBrandKitFromCloud();
  ASSERT_TRUE(kit.ok()) << kit.error().text();
  EXPECT_EQ(kit->primary_color, "#2563eb");
  EXPECT_EQ(kit->secondary_color, "#ABCdef");
  EXPECT_EQ(kit->text_color, "#f8fafc");
  EXPECT_EQ(platform::NewSettingsStore().Load()->brand_kit, kit.value());

  // Each breaks the form of "#" plus six hex digits: too few or too many digits, a letter past f,
  // no "#", or another notation.
  const char* const refused[] = {"#12345", "#1234567", "#12345g", "123456", "0x123456", "#fff", "rgb(1,2,3)", "#"};
  for (const char* colour : refused) {
    cloudSide = {};
    cloudSide.primary_color = colour;
    cloudKit(cloudSide);
    auto again = app->brandKit->SyncBrandKitFromCloud();
    ASSERT_TRUE(again.ok()) << again.error().text();
    EXPECT_EQ(again->primary_color, "#2563eb") << colour;
  }
}

TEST_F(BrandSyncTest, LogoTypesGiveTheirExtensionsSideBySide) {
  const struct {
    const char* path;
    const char* file;
  } cases[] = {{"/logo.svg", "tenant_logo.png"}, {"/logo.webp", "tenant_logo.webp"}, {"/logo.jpg", "tenant_logo.jpg"}};
  for (const auto& c : cases) {
    auto path = downloadBrandAsset(base::Context::Background(), logos.url(c.path));
    ASSERT_TRUE(path.ok()) << path.error().text();
    EXPECT_EQ(path.value(), base::JoinPath(assets, c.file));
  }
  // The SVG gets a .png name but its bytes are stored unconverted, and the later downloads leave
  // it in place because their extensions differ.
  EXPECT_EQ(testing::ReadFileOrEmpty(base::JoinPath(assets, "tenant_logo.png")), "<svg/>");
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(assets, "tenant_logo.webp")));
}

TEST_F(BrandSyncTest, ALogoLongerThanTenMebibytesIsCut) {
  auto path = downloadBrandAsset(base::Context::Background(), logos.url("/big.png"));
  ASSERT_TRUE(path.ok()) << path.error().text();
  // Going over the limit is not an error: the download succeeds and the file holds exactly the
  // limit.
  EXPECT_EQ(base::FileSize(path.value()), kMaxBrandAssetBytes);
}

TEST_F(BrandSyncTest, AFailedLogoDownloadKeepsThePreviousLogo) {
  const config::BrandKit before = localKit();
  auto refused = downloadBrandAsset(base::Context::Background(), logos.url("/missing.png"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "HTTP 404 descargando logo");

  api::CloudBrandKit cloudSide;
  cloudSide.brand_name = "Marca Nube";
  cloudSide.logo_url = "  " + logos.url("/missing.png") + "  ";
  cloudKit(cloudSide);
  auto kit = app->brandKit->SyncBrandKitFromCloud();
  ASSERT_TRUE(kit.ok()) << kit.error().text();
  // The failed logo does not fail the sync, so the other values from the cloud are still taken.
  EXPECT_EQ(kit->brand_name, "Marca Nube");
  EXPECT_EQ(kit->logo_url, logos.url("/missing.png"));
  EXPECT_EQ(kit->logo_path, before.logo_path);
  // The body of the 404 answer was not saved as a logo either.
  EXPECT_TRUE(base::ListDir(assets).empty());

  // An address of another scheme is not even requested.
  const int asked = logos.requests();
  cloudSide.logo_url = "ftp://127.0.0.1/logo.png";
  cloudKit(cloudSide);
  kit = app->brandKit->SyncBrandKitFromCloud();
  ASSERT_TRUE(kit.ok()) << kit.error().text();
  EXPECT_EQ(kit->logo_path, before.logo_path);
  EXPECT_EQ(logos.requests(), asked);
}

TEST_F(BrandSyncTest, AFailedAccountQueryChangesNothing) {
  const config::BrandKit before = localKit();
  // Read after localKit() has saved, so the last check compares the file's bytes before and after
  // the sync.
  const std::string settings = testing::ReadFileOrEmpty(config::SettingsPath());
  testing::CloudDevFault(cloud.url(), "/api/studio/me", 503, R"({"message":"mantenimiento"})");
  auto kit = app->brandKit->SyncBrandKitFromCloud();
  ASSERT_FALSE(kit.ok());
  EXPECT_THAT(kit.error().text(), HasSubstr("mantenimiento"));
  // The failed result still carries a kit: the local one in its normalized form.
  EXPECT_EQ(kit.value(), before.Normalize());
  EXPECT_FALSE(kit.value().synced_from_cloud);
  EXPECT_EQ(testing::ReadFileOrEmpty(config::SettingsPath()), settings);
}

}  // namespace
}  // namespace korvel::app
