/*
 * Checks how the session settings survive in config.json and where the access token is kept. Save
 * turns a State into JSON and either seals the token in the file or hands it to the desktop's
 * secret service, leaving a marker; Load reverses this. Load can return an error together with the
 * fields it recovered, so callers must look at both. The tests share a fixture with a temporary
 * folder and a file-only store, and an in-memory safe stands in for the service where one has to
 * be running.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>

#include "base/files.h"
#include "base/json.h"
#include "config/store.h"
#include "platform/data_protection.h"
#include "platform/token_safe.h"
#include "support/env_guard.h"
#include "support/test_support.h"

namespace korvel::config {
namespace {

// Returns the permission bits without the file type. It uses EXPECT because the ASSERT macros need
// a function that returns void; if stat fails, the zeroed struct makes the result 0.
unsigned modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

class StoreTest : public ::testing::Test {
 protected:
  // The fixture does not create this folder, so tests can see whether the store does.
  std::string folder() const { return dir.file("KORVEL Studio"); }
  std::string path() const { return base::JoinPath(folder(), "config.json"); }
  std::string onDisk() const { return testing::ReadFileOrEmpty(path()); }
  State session(const std::string& token) const {
    State s;
    s.tenant_url = "https://acme.korvel.example";
    s.tenant_name = "Acme";
    s.user_name = "Ana Pérez";
    s.access_token = token;
    return s;
  }
  // Must stay declared before the store: members are initialized in declaration order, and the
  // store's initializer calls path(), which reads dir.
  testing::TempDir dir;
  Store store{path(), platform::SystemTokenSafe()};
};

TEST_F(StoreTest, FirstRunHasNoFileAndNoError) {
  auto loaded = store.Load();
  // A missing file is a normal first run. It gives an empty State, and neither Load nor Clear
  // creates the folder.
  EXPECT_TRUE(loaded.ok()) << loaded.error().text();
  EXPECT_EQ(*loaded, State{});
  EXPECT_FALSE(loaded->connected());
  EXPECT_FALSE(store.Clear());
  EXPECT_FALSE(base::PathExists(folder()));
}

TEST_F(StoreTest, WritesExactlyTheFourSessionKeysPrivately) {
  // An Error converts to true when something failed, so ASSERT_FALSE means that the save worked.
  // An empty token is written as an empty string and not sealed.
  ASSERT_FALSE(store.Save(session("")));
  EXPECT_EQ(onDisk(),
            "{\n"
            "  \"tenant_url\": \"https://acme.korvel.example\",\n"
            "  \"tenant_name\": \"Acme\",\n"
            "  \"user_name\": \"Ana Pérez\",\n"
            "  \"access_token\": \"\"\n"
            "}");
  EXPECT_EQ(modeOf(folder()), 0700u);
  EXPECT_EQ(modeOf(path()), 0600u);

  // With a token the layout is the same; only the sealed value differs.
  ASSERT_FALSE(store.Save(session("tok-123")));
  std::string text = onDisk();
  const std::string head =
      "{\n"
      "  \"tenant_url\": \"https://acme.korvel.example\",\n"
      "  \"tenant_name\": \"Acme\",\n"
      "  \"user_name\": \"Ana Pérez\",\n"
      "  \"access_token\": \"korvel-protected:v1:";
  // This has to be an ASSERT: on a text shorter than three characters the subtraction below would
  // wrap and substr would throw.
  ASSERT_EQ(text.substr(0, head.size()), head) << text;
  // The text ends right after the token's closing quote, so access_token is the last key when no
  // optional one is set.
  EXPECT_EQ(text.substr(text.size() - 3), "\"\n}");
  EXPECT_EQ(text.find("tok-123"), std::string::npos);
  // Sealing puts its key file beside config.json, and that file must be as private as the
  // settings.
  EXPECT_EQ(modeOf(base::JoinPath(folder(), platform::kProtectionKeyFile)), 0600u);

  auto loaded = store.Load();
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  EXPECT_EQ(*loaded, session("tok-123"));
  EXPECT_TRUE(loaded->connected());
}

TEST_F(StoreTest, OptionalKeysAndBrandKitRoundTrip) {
  State s = session("t");
  s.last_autopilot_url = "https://app.example/login";
  BrandKit kit;
  kit.enabled = true;
  kit.brand_name = "Acme";
  s.brand_kit = kit;
  ASSERT_FALSE(store.Save(s));
  auto j = base::ParseJson(onDisk());
  ASSERT_TRUE(j.ok());
  std::vector<std::string> keys;
  for (auto it = j->begin(); it != j->end(); ++it) keys.push_back(it.key());
  // The optional keys follow the four session keys in this fixed order.
  EXPECT_EQ(keys, (std::vector<std::string>{"tenant_url", "tenant_name", "user_name", "access_token",
                                            "last_autopilot_url", "brand_kit"}));
  EXPECT_EQ(store.Load().value(), s);
}

TEST_F(StoreTest, ScreenCastRestoreTokenIsKeptLastAndLeftOutWhenEmpty) {
  State s = session("t");
  s.brand_kit = BrandKit{};
  s.screencast_restore_token = "5f0c3d2e-portal";
  ASSERT_FALSE(store.Save(s));
  // The leading brace closes brand_kit, which shows that the restore token comes directly after it
  // and ends the file.
  const std::string text = onDisk(), tail = "},\n  \"screencast_restore_token\": \"5f0c3d2e-portal\"\n}";
  // Without this guard the size subtraction below could wrap around.
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  EXPECT_EQ(store.Load().value(), s);

  s.screencast_restore_token.clear();
  ASSERT_FALSE(store.Save(s));
  EXPECT_EQ(onDisk().find("screencast_restore_token"), std::string::npos) << onDisk();

  // A token of the wrong type is an error that keeps the session.
  testing::WriteFile(path(), R"({"tenant_url": "https://acme.korvel.example", "access_token": "plain",
                                 "screencast_restore_token": 7})");
  // The plain token is read as it stands, even though another key causes an error.
  auto loaded = store.Load();
  EXPECT_FALSE(loaded.ok());
  EXPECT_EQ(loaded->tenant_url, "https://acme.korvel.example");
  EXPECT_EQ(loaded->access_token, "plain");
  EXPECT_EQ(loaded->screencast_restore_token, "");
}

// Loading accepts an unsealed token, and the next save seals it. Keys that State does not know,
// here theme, are lost on that save because the file is written anew from State.
TEST_F(StoreTest, PlainTokenIsReadThenSealedAndUnknownKeysDropped) {
  testing::WriteFile(path(),
                     R"({"tenant_url": "https://acme.korvel.example", "tenant_name": "Acme", "user_name": "Ana Pérez",
                         "access_token": "plain-token-xyz", "theme": "dark"})");
  auto loaded = store.Load();
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  EXPECT_EQ(loaded->access_token, "plain-token-xyz");

  ASSERT_FALSE(store.Save(*loaded));
  std::string text = onDisk();
  EXPECT_EQ(text.find("plain-token-xyz"), std::string::npos) << text;
  EXPECT_EQ(text.find("theme"), std::string::npos) << text;
  EXPECT_EQ(store.Load().value(), session("plain-token-xyz"));
}

TEST_F(StoreTest, TokenSealedElsewhereLoadsEmptyWithTheReason) {
  std::string otherMachine = dir.file("other-machine-id");
  testing::WriteFile(otherMachine, "ffffffffffffffffffffffffffffffff\n");
  // This protector uses the same settings folder, so what differs from the store's own is the
  // machine id. A sealed token therefore depends on the machine as well as on the key file.
  auto sealed = platform::DataProtector(folder(), otherMachine).Protect("stolen");
  ASSERT_TRUE(sealed.ok());
  State s = session(*sealed);
  s.last_autopilot_url = "https://app.example";
  // Written without Save, so the foreign sealed text reaches the file as it is.
  testing::WriteFile(path(), base::DumpJson(s.toJson()));

  auto loaded = store.Load();
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error().text().find("token de acceso"), std::string::npos) << loaded.error().text();
  // The unreadable token becomes empty and the session counts as disconnected, but the remaining
  // settings stay usable.
  EXPECT_EQ(loaded->access_token, "");
  EXPECT_FALSE(loaded->connected());
  EXPECT_EQ(loaded->tenant_name, "Acme");
  EXPECT_EQ(loaded->last_autopilot_url, "https://app.example");
}

// Without a desktop secret service (no session bus here) the studio's own
// store seals the token in the file as ever, and has nothing to move.
TEST_F(StoreTest, WithoutASecretServiceTheTokenStaysSealedInTheFile) {
  testing::EnvGuard env;
  env.unset("DBUS_SESSION_BUS_ADDRESS");
  Store desktop(path(), platform::SystemTokenSafe(), Store::TokenPlace::kSecretServiceFirst);
  ASSERT_FALSE(desktop.Save(session("tok-123")));
  const std::string sealed = base::ParseJson(onDisk()).value()["access_token"];
  EXPECT_TRUE(platform::DataProtector::IsProtected(sealed)) << sealed;
  // Having nowhere to move the token is not an error, and the sealed text must stay identical.
  ASSERT_FALSE(desktop.MoveTokenToSecretService());
  EXPECT_EQ(base::ParseJson(onDisk()).value()["access_token"], sealed);
  EXPECT_EQ(desktop.Load()->access_token, "tok-123");

  // A file that says the service has the token, with none running: no token, and why.
  base::Json naming = base::ParseJson(onDisk()).value();
  naming["access_token"] = kTokenInSecretService;
  ASSERT_FALSE(base::WriteFileAtomic(path(), base::DumpJson(naming), 0600));
  // The marker in the file decides where Load looks, not the store's own setting, so the file-only
  // store fails with the same reason.
  for (const Store* s : {&desktop, &store}) {
    auto loaded = s->Load();
    EXPECT_EQ(loaded->access_token, "");
    EXPECT_EQ(loaded->tenant_name, "Acme");
    EXPECT_EQ(loaded.error().text(),
              "no se pudo recuperar el token de acceso guardado: el servicio de secretos del escritorio no está "
              "disponible");
  }
}

// A safe of the store's own interface, in memory: the service's entries by
// settings folder, and a seal that only marks the token.
class MemorySafe final : public TokenSafe {
 public:
  bool runs = true, refuses = false;
  // Mutable because the interface's methods are const, while Keep and Forget have to change the
  // map.
  mutable std::map<std::string, std::string> entries;

  base::Result<std::string> Seal(const std::string&, std::string_view token) const override {
    return "sealed:" + std::string(token);
  }
  base::Result<std::string> Unseal(const std::string&, std::string_view sealed) const override {
    // Skips the 7 characters of "sealed:", so "sealed:tok-2" gives "tok-2". The argument must
    // carry that prefix; substr throws on a text shorter than 7.
    return std::string(sealed.substr(7));
  }
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  bool IsSealed(std::string_view stored) const override { return stored.rfind("sealed:", 0) == 0; }
  bool ServiceRuns() const override { return runs; }
  base::Result<std::string> Lookup(const std::string& dir) const override {
    auto it = entries.find(dir);
    // An unknown folder gives an empty token, not an error.
    return it == entries.end() ? "" : it->second;
  }
  base::Error Keep(const std::string& dir, std::string_view token) const override {
    // A refusal leaves an earlier entry for this folder in place.
    if (refuses) return base::Error("el servicio no lo guarda");
    entries[dir] = std::string(token);
    return {};
  }
  base::Error Forget(const std::string& dir) const override {
    entries.erase(dir);
    return {};
  }
};

// The store keeps the token only through the safe it is given: in the
// service while it runs and keeps it, sealed in the file otherwise.
TEST_F(StoreTest, TheTokenGoesWhereTheGivenSafeKeepsIt) {
  auto safe = std::make_shared<MemorySafe>();
  Store desktop(path(), safe, Store::TokenPlace::kSecretServiceFirst);
  ASSERT_FALSE(desktop.Save(session("tok-1")));
  // The file holds only the marker; the token sits in the service under the settings folder, which
  // is the key that later lookups use.
  EXPECT_EQ(base::ParseJson(onDisk()).value()["access_token"], kTokenInSecretService);
  EXPECT_EQ(safe->entries[folder()], "tok-1");
  EXPECT_EQ(desktop.Load()->access_token, "tok-1");

  safe->refuses = true;  // the service will not keep it: sealed in the file
  ASSERT_FALSE(desktop.Save(session("tok-2")));
  EXPECT_EQ(base::ParseJson(onDisk()).value()["access_token"], "sealed:tok-2");
  // The service never accepted tok-2, so this value has to come from the sealed text in the file.
  EXPECT_EQ(desktop.Load()->access_token, "tok-2");

  // The token has to be back in the service first, so that Clear has an entry to remove as well as
  // the file.
  safe->refuses = false;
  ASSERT_FALSE(desktop.Save(session("tok-3")));
  ASSERT_FALSE(desktop.Clear());
  EXPECT_TRUE(safe->entries.empty());  // nothing left behind in the service

  // A store that keeps its token in the file never asks the service.
  Store fileOnly(path(), safe);
  ASSERT_FALSE(fileOnly.Save(session("tok-4")));
  EXPECT_EQ(base::ParseJson(onDisk()).value()["access_token"], "sealed:tok-4");
  EXPECT_TRUE(safe->entries.empty());
}

TEST_F(StoreTest, DamagedFileIsAnErrorAndLeftAsItIs) {
  // Damage at the level of JSON discards everything: the last case has a readable tenant_url, yet
  // 1e999 does not fit a double and the whole State comes back empty. An existing empty file is
  // damaged too, unlike a missing one.
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"truncated", "{\n  \"tenant_url\": \"https://acme.korvel.example\",\n  \"tenant_na"},
      {"garbage", "\x01\x02not json"},
      {"empty", ""},
      {"not an object", "[\"tenant_url\"]"},
      {"number out of range", "{\"tenant_url\": \"https://a.example\", \"access_token\": 1e999}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(path(), c.text);
    auto loaded = store.Load();
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().text().find("config.json está dañada"), std::string::npos) << loaded.error().text();
    EXPECT_EQ(*loaded, State{});
    // Load must not rewrite or delete the damaged file, so its content can still be recovered by
    // hand.
    EXPECT_EQ(onDisk(), c.text);
  }
}

TEST_F(StoreTest, NestingTooDeepIsADamagedFileNotACrash) {
  // With 100000 nested lists, a parser that recurses for each level could exhaust the stack. The
  // depth limit of 200 turns this into an ordinary error.
  const std::string deep = "{\"brand_kit\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  testing::WriteFile(path(), deep);
  auto loaded = store.Load();
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error().text().find("config.json está dañada: json dañado: anida listas u objetos a más de 200"),
            std::string::npos)
      << loaded.error().text();
  EXPECT_EQ(*loaded, State{});
  EXPECT_EQ(onDisk(), deep);
}

// The JSON is sound here and one field has the wrong type, so the error names that field and the
// others are kept, unlike with a damaged file.
TEST_F(StoreTest, WrongTypeKeepsTheOtherFields) {
  testing::WriteFile(path(), R"({"tenant_url": "https://a.example", "tenant_name": 7, "access_token": "t"})");
  auto loaded = store.Load();
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error().text().find("tenant_name"), std::string::npos) << loaded.error().text();
  EXPECT_EQ(loaded->tenant_url, "https://a.example");
  EXPECT_EQ(loaded->access_token, "t");
}

TEST_F(StoreTest, ClearDeletesTheFile) {
  ASSERT_FALSE(store.Save(session("t")));
  EXPECT_FALSE(store.Clear());
  EXPECT_FALSE(base::PathExists(path()));
  // After Clear, loading behaves as on a first run.
  EXPECT_EQ(store.Load().value(), State{});
}

TEST_F(StoreTest, SaveErrorsLeaveThePreviousFileWhole) {
  ASSERT_FALSE(store.Save(session("")));
  const std::string before = onDisk();

  // A full disk mid-write: the write fails and the old settings stay intact.
  State big = session("");
  // A name of 4096 characters cannot fit under the 1024-byte limit set below.
  big.tenant_name = std::string(4096, 'n');
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that Save
  // can report.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Lowers just the soft limit. The hard limit stays, so the old value can be restored without
  // privileges.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  base::Error err = store.Save(big);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  // Checked after the limit and handler are restored, because a failing ASSERT returns at once and
  // would leave them changed for later tests.
  ASSERT_TRUE(err);
  EXPECT_NE(err.text().find("no se pudo guardar la configuración"), std::string::npos) << err.text();
  EXPECT_EQ(onDisk(), before);

  // A settings folder that is a file: the folder error comes first.
  testing::WriteFile(dir.file("file"), "x");
  // The parent of this path is a regular file, so the settings folder cannot be made and no write
  // is attempted.
  base::Error folderErr = Store(dir.file("file/config.json"), platform::SystemTokenSafe()).Save(session(""));
  ASSERT_TRUE(folderErr);
  EXPECT_NE(folderErr.text().find("carpeta de configuración"), std::string::npos) << folderErr.text();

  // No temporary files are left behind.
  EXPECT_EQ(base::ListDir(folder()), (std::vector<std::string>{"config.json"}));
}

}  // namespace
}  // namespace korvel::config
