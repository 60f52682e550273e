// New project folders: named by the injected clock's local time, so two
// projects in one second share a folder and the next second gets its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

#include "base/files.h"
#include "project/folder.h"
#include "support/test_support.h"

namespace korvel::project {
namespace {

// Gives each test an empty home and a clock that stands still until the test moves it. Members are
// initialised in the order they are declared, so home must stay above projects, which is built
// from its path.
class NewProjectDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Folder names use local time, so the zone is pinned to make 1766048697 read as 09:04:57 on
    // every machine. The call to tzset makes the C library take the new value in.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  testing::TempDir home;
  const std::string projects = base::JoinPath(home.path(), "Videos", "KORVEL Studio");
  base::WallClock::time_point now = base::WallClock::from_time_t(1766048697);  // 2025-12-18 09:04:57 UTC
  // The lambda reads now at each call, so a test moves time by changing the member, even after the
  // clock was handed over.
  Clock clock = [this] { return now; };
};

TEST_F(NewProjectDirTest, NamesTheFolderByTheClockAndMakesItsParents) {
  auto dir = NewProjectDir(projects, clock);
  ASSERT_TRUE(dir.ok()) << dir.error().text();
  EXPECT_EQ(dir.value(), base::JoinPath(projects, "20251218-090457"));
  struct stat st {};
  ASSERT_EQ(::stat(dir->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask 0022 covers the write bits of group and others; their read bits are not checked.
  EXPECT_EQ(st.st_mode & 0022, 0u) << "only the owner writes in a project folder";
}

TEST_F(NewProjectDirTest, OneSecondSharesAFolderAndTheNextGetsItsOwn) {
  auto first = NewProjectDir(projects, clock);
  ASSERT_TRUE(first.ok());
  testing::WriteFile(base::JoinPath(*first, "raw_capture.mp4"), "video");
  // The time starts on a whole second, so 999 ms later it is still 09:04:57, and the one
  // millisecond added below reaches 09:04:58.
  now += std::chrono::milliseconds(999);
  auto same = NewProjectDir(projects, clock);
  ASSERT_TRUE(same.ok()) << "a folder already there is not an error";
  EXPECT_EQ(same.value(), first.value());
  EXPECT_TRUE(base::PathExists(base::JoinPath(*same, "raw_capture.mp4"))) << "what it held stays";

  now += std::chrono::milliseconds(1);
  auto next = NewProjectDir(projects, clock);
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next.value(), base::JoinPath(projects, "20251218-090458"));
}

TEST_F(NewProjectDirTest, WithoutAClockTheSystemTimeNamesIt) {
  const auto before = base::FormatProjectFolderName(base::WallClock::now());
  auto dir = NewProjectDir(projects);
  const auto after = base::FormatProjectFolderName(base::WallClock::now());
  ASSERT_TRUE(dir.ok());
  const std::string name = base::BaseName(*dir);
  // The second may change during the call, so the name is held between two readings. Comparing
  // strings works because date and time have a fixed width, largest unit first.
  EXPECT_TRUE(name >= before && name <= after) << name;
}

TEST_F(NewProjectDirTest, AFileWhereTheFolderWouldGoIsAnError) {
  testing::WriteFile(base::JoinPath(projects, "20251218-090457"), "not a folder");
  EXPECT_FALSE(NewProjectDir(projects, clock).ok());
}

}  // namespace
}  // namespace korvel::project
