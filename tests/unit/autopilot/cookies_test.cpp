#include "autopilot/cookies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/files.h"
#include "support/test_support.h"

namespace korvel::autopilot {
namespace {

cdp::Cookie sessionCookie() {
  auto c = cdp::Cookie::fromJson(base::ParseJson(R"({"name":"sid","value":"s3cr3t-value","domain":"erp.example",
      "path":"/","expires":1893456000,"size":15,"httpOnly":true,"secure":true,"session":false,"sameSite":"Lax",
      "priority":"Medium","sourceScheme":"Secure","sourcePort":443,"partitionKey":{"topLevelSite":"x"}})")
                                     .value());
  EXPECT_TRUE(c.ok()) << c.error().text();
  return c.value();
}

TEST(CookieFile, SealedForTheOwnerAndReadBack) {
  testing::TempDir dir;
  const std::string path = dir.file("browser-cookies.json");
  ASSERT_FALSE(WriteCookieFile(path, {sessionCookie()}));

  const std::string stored = testing::ReadFileOrEmpty(path);
  EXPECT_EQ(stored.rfind("korvel-protected:v1:", 0), 0u);
  EXPECT_EQ(stored.find("s3cr3t-value"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto back = ReadCookieFile(path);
  ASSERT_TRUE(back.ok()) << back.error().text();
  ASSERT_EQ(back->size(), 1u);
  // Every protocol field survives, the ones without a member too.
  EXPECT_EQ((*back)[0].toJson(), sessionCookie().toJson());
  EXPECT_EQ((*back)[0].toJson()["partitionKey"]["topLevelSite"], "x");
}

TEST(CookieFile, PlainArrayStillReadAndBadFilesGiveNothing) {
  testing::TempDir dir;
  const std::string plain = dir.file("plain.json");
  testing::WriteFile(plain, R"([{"name":"a","value":"1","domain":"d","path":"/"}])");
  auto read = ReadCookieFile(plain);
  ASSERT_TRUE(read.ok()) << read.error().text();
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ((*read)[0].name, "a");

  const struct {
    const char* name;
    const char* content;
  } bad[] = {{"empty", ""},
             {"blank", "  \n"},
             {"not json", "[{"},
             {"an object", R"({"name":"a"})"},
             {"a list of numbers", "[1,2]"},
             {"damaged seal", "korvel-protected:v1:AAAA"}};
  for (const auto& b : bad) {
    const std::string p = dir.file(std::string(b.name) + ".json");
    testing::WriteFile(p, b.content);
    EXPECT_FALSE(ReadCookieFile(p).ok()) << b.name;
  }
  EXPECT_FALSE(ReadCookieFile(dir.file("missing.json")).ok());
}

TEST(CookieFile, LiesBesideTheBrowserProfile) {
  testing::TempDir home;
  ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  // EXPECT, unlike ASSERT, goes on after a mismatch, so the variable is still unset for the tests
  // that follow in this process.
  EXPECT_EQ(cookiesFilePath(), base::JoinPath(home.path(), "KORVEL Studio", "browser-cookies.json"));
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace korvel::autopilot
