// The cloud token in a real secret service: GNOME Keyring on a session bus
// of the test's own, with its keyrings in a fresh home. The settings file
// then holds no token at all, and one an older studio sealed there moves into
// the keyring at start. GLib and libsecret keep their session bus for the
// process: this binary holds this test only.
#include <sys/stat.h>

#include <gmock/gmock.h>

#include <cstdlib>

#include "base/files.h"
#include "base/process.h"
#include "config/store.h"
#include "platform/data_protection.h"
#include "platform/secret_service.h"
#include "platform/token_safe.h"
#include "support/env_guard.h"
#include "support/private_bus.h"
#include "support/test_support.h"

namespace korvel::platform {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(SecretServiceStore, TheTokenLivesInTheKeyringAndTheFileKeepsNoCopy) {
  if (base::LookPath("gnome-keyring-daemon").empty()) GTEST_SKIP() << "gnome-keyring is not installed";
  testing::TempDir home;
  auto bus = testing::PrivateBus::Start();
  ASSERT_TRUE(bus.ok()) << bus.error().text();
  testing::EnvGuard env;
  env.set("DBUS_SESSION_BUS_ADDRESS", bus.value()->address());
  env.set("HOME", home.path());
  env.set("XDG_DATA_HOME", home.file("data"));
  const std::string control = home.file("keyring");
  ASSERT_FALSE(base::MkdirAll(control, 0700));
  EXPECT_FALSE(SecretService::Available());  // nothing answers on the bus yet

  // A login password on its standard input: the login keyring is made,
  // unlocked and the default collection.
  base::ProcessOptions opts;
  opts.stdin_pipe = true;
  auto keyring = base::Process::Start(
      base::Context::Background(), "gnome-keyring-daemon",
      {"--foreground", "--components=secrets", "--unlock", "--control-directory=" + control}, opts);
  ASSERT_TRUE(keyring.ok()) << keyring.error().text();
  ASSERT_FALSE(keyring.value()->WriteStdin("clave-de-prueba"));
  keyring.value()->CloseStdin();
  ASSERT_TRUE(testing::Eventually([] { return SecretService::Available(); }, std::chrono::seconds(20)))
      << keyring.value()->Output();
  // The login keyring is ready once it keeps an entry.
  SecretService probe("probe");
  ASSERT_TRUE(testing::Eventually([&] { return !probe.Store("x"); }, std::chrono::seconds(20)));
  ASSERT_FALSE(probe.Clear());

  const std::string settings = home.file(".config/KORVEL Studio/config.json");
  // An older studio sealed the token in the file, with its key beside it.
  config::State session;
  session.tenant_url = "https://acme.korvel.example";
  session.tenant_name = "Acme";
  session.access_token = "tok-secreto-123";
  ASSERT_FALSE(config::Store(settings, platform::SystemTokenSafe(), config::Store::TokenPlace::kFile).Save(session));
  ASSERT_TRUE(DataProtector::IsProtected(
      base::ParseJson(testing::ReadFileOrEmpty(settings)).value()["access_token"].get<std::string>()));

  // First start: moved into the keyring, and the file no longer holds it.
  config::Store store(settings, platform::SystemTokenSafe(), config::Store::TokenPlace::kSecretServiceFirst);
  ASSERT_FALSE(store.MoveTokenToSecretService());
  auto onDisk = base::ParseJson(testing::ReadFileOrEmpty(settings)).value();
  EXPECT_EQ(onDisk["access_token"], config::kTokenInSecretService);
  EXPECT_EQ(onDisk["tenant_name"], "Acme");
  SecretService entry(base::AbsPath(home.file(".config/KORVEL Studio")));
  EXPECT_EQ(entry.Lookup().value(), "tok-secreto-123");
  auto loaded = store.Load();
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  EXPECT_EQ(loaded->access_token, "tok-secreto-123");
  EXPECT_TRUE(loaded->connected());
  // A second start has nothing left to move.
  ASSERT_FALSE(store.MoveTokenToSecretService());
  EXPECT_EQ(base::ParseJson(testing::ReadFileOrEmpty(settings)).value()["access_token"], config::kTokenInSecretService);

  // A new session replaces the keyring's entry; the file never sees the token.
  session.access_token = "tok-nuevo-456";
  ASSERT_FALSE(store.Save(session));
  EXPECT_THAT(testing::ReadFileOrEmpty(settings), Not(HasSubstr("tok-nuevo-456")));
  EXPECT_EQ(store.Load()->access_token, "tok-nuevo-456");

  const std::string naming = testing::ReadFileOrEmpty(settings);

  // Disconnecting leaves nothing in the keyring either.
  session.access_token.clear();
  ASSERT_FALSE(store.Save(session));
  EXPECT_EQ(entry.Lookup().value(), "");
  EXPECT_FALSE(store.Load()->connected());

  // With the keyring gone, a file that names it loads without a token and says why.
  keyring.value()->Kill();
  ASSERT_TRUE(testing::Eventually([] { return !SecretService::Available(); }, std::chrono::seconds(20)));
  ASSERT_FALSE(base::WriteFileAtomic(settings, naming, 0600));
  auto without = store.Load();
  EXPECT_EQ(without->access_token, "");
  EXPECT_EQ(without->tenant_name, "Acme");
  EXPECT_EQ(
      without.error().text(),
      "no se pudo recuperar el token de acceso guardado: el servicio de secretos del escritorio no está disponible");
  // And a new token goes sealed into the file, as without a desktop.
  session.access_token = "tok-otra-789";
  ASSERT_FALSE(store.Save(session));
  EXPECT_TRUE(DataProtector::IsProtected(
      base::ParseJson(testing::ReadFileOrEmpty(settings)).value()["access_token"].get<std::string>()));
  EXPECT_EQ(store.Load()->access_token, "tok-otra-789");
}

}  // namespace
}  // namespace korvel::platform
