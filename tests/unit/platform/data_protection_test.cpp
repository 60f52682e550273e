/*
 * Seals strings and opens them again on a real file system, and checks which of the two inputs,
 * the key folder and the machine-id file, a sealed text depends on. The fixture writes a fixed
 * machine id into a temporary folder but only names the key folder, so the first Protect in a test
 * has to make both the folder and its key. Later protectors over the same two paths must find that
 * key on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

#include "base/files.h"
#include "platform/data_protection.h"
#include "support/test_support.h"

namespace korvel::platform {
namespace {

// If stat fails, the check is recorded but the test goes on: st was zeroed, so the result is 0 and
// the caller's comparison fails too.
unsigned modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

class DataProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machineId = dir.file("machine-id");
    korvel::testing::WriteFile(machineId, "0123456789abcdef0123456789abcdef\n");
  }
  std::string keyDir() const { return dir.file("KORVEL Studio"); }
  korvel::testing::TempDir dir;
  std::string machineId;
};

TEST_F(DataProtectionTest, RoundTripWithPrivateKeyFile) {
  DataProtector p(keyDir(), machineId);
  for (std::string plain : {std::string("eyJhbGciOi.token-ñ"), std::string(), std::string(5000, 'x')}) {
    auto sealed = p.Protect(plain);
    ASSERT_TRUE(sealed.ok()) << sealed.error().text();
    EXPECT_TRUE(DataProtector::IsProtected(*sealed));
    // An empty string is found at position 0 of any text, so the search for leaked plain text
    // would fail for it without meaning anything.
    if (!plain.empty()) {
      EXPECT_EQ(sealed->find(plain), std::string::npos);
    }
    auto opened = p.Unprotect(*sealed);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    EXPECT_EQ(*opened, plain);
  }
  EXPECT_EQ(modeOf(base::JoinPath(keyDir(), kProtectionKeyFile)), 0600u);
  EXPECT_EQ(modeOf(keyDir()), 0700u);
  EXPECT_EQ(base::FileSize(base::JoinPath(keyDir(), kProtectionKeyFile)), 32);

  // Fresh nonces: the same value never seals to the same text.
  EXPECT_NE(p.Protect("same").value(), p.Protect("same").value());
  // Another protector over the same folder (a restart) opens it.
  EXPECT_EQ(DataProtector(keyDir(), machineId).Unprotect(p.Protect("kept").value()).value(), "kept");
}

TEST_F(DataProtectionTest, PlainValuesAreRecognised) {
  EXPECT_FALSE(DataProtector::IsProtected("eyJhbGciOiJIUzI1NiJ9.plain"));
  EXPECT_FALSE(DataProtector::IsProtected(""));
  EXPECT_FALSE(DataProtector::IsProtected("korvel-protected:v2:abc"));
  // The prefix with its version is enough, even with nothing behind it: IsProtected does not tell
  // whether the text can be opened.
  EXPECT_TRUE(DataProtector::IsProtected("korvel-protected:v1:"));
  EXPECT_FALSE(DataProtector(keyDir(), machineId).Unprotect("plain-token").ok());
}

TEST_F(DataProtectionTest, FailsElsewhereOrWhenDamaged) {
  DataProtector p(keyDir(), machineId);
  std::string sealed = p.Protect("secret").value();

  // Same key file, another machine.
  std::string otherMachine = dir.file("other-machine-id");
  korvel::testing::WriteFile(otherMachine, "ffffffffffffffffffffffffffffffff\n");
  auto moved = DataProtector(keyDir(), otherMachine).Unprotect(sealed);
  EXPECT_FALSE(moved.ok());
  EXPECT_EQ(moved.value(), "");

  // Same machine, another user's key folder (no key there: nothing is created by reading).
  std::string otherDir = dir.file("other-user");
  auto foreign = DataProtector(otherDir, machineId).Unprotect(sealed);
  EXPECT_FALSE(foreign.ok());
  EXPECT_FALSE(base::PathExists(otherDir));

  std::string tampered = sealed;
  // The swap picks a letter that differs from the one there. Writing a fixed 'A' over an 'A' would
  // leave the text intact, and it would open.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(p.Unprotect(tampered).ok());
  // Both texts carry the right prefix, so they pass IsProtected and have to be refused by what
  // follows it.
  EXPECT_FALSE(p.Unprotect(std::string(kProtectedPrefix) + "***").ok());
  EXPECT_FALSE(p.Unprotect(std::string(kProtectedPrefix) + "AAAA").ok());

  // A damaged key file is reported, never replaced.
  std::string keyFile = base::JoinPath(keyDir(), kProtectionKeyFile);
  // The protector p has already used the good key, yet must notice the damage: it may not go on
  // with a copy kept in memory.
  korvel::testing::WriteFile(keyFile, "short");
  auto damaged = p.Unprotect(sealed);
  ASSERT_FALSE(damaged.ok());
  EXPECT_NE(damaged.error().text().find("clave de protección dañada"), std::string::npos) << damaged.error().text();
  EXPECT_FALSE(p.Protect("x").ok());
  EXPECT_EQ(korvel::testing::ReadFileOrEmpty(keyFile), "short");
}

TEST_F(DataProtectionTest, ConcurrentFirstUseAgreesOnOneKey) {
  // Several bound calls may save at once on a first run: all must end up
  // sealed under the one key that stays on disk.
  std::vector<std::string> sealed(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < sealed.size(); ++i) {
    // The vector has its full size before any thread starts, so no slot moves, and each thread
    // writes only its own. The index is captured by value because the loop goes on changing it.
    // Each thread builds its own protector, so they meet only at the key folder.
    threads.emplace_back(
        [&, i] { sealed[i] = DataProtector(keyDir(), machineId).Protect("t" + std::to_string(i)).value(); });
  }
  for (auto& t : threads) t.join();
  DataProtector p(keyDir(), machineId);
  for (size_t i = 0; i < sealed.size(); ++i) {
    auto opened = p.Unprotect(sealed[i]);
    EXPECT_TRUE(opened.ok()) << i << ": " << opened.error().text();
    EXPECT_EQ(opened.value(), "t" + std::to_string(i));
  }
  // The key is the sole entry left: the threads that lost the race leave no temporary files
  // behind.
  EXPECT_EQ(base::ListDir(keyDir()), (std::vector<std::string>{kProtectionKeyFile}));
}

}  // namespace
}  // namespace korvel::platform
