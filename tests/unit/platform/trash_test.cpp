// Deleting into the Trash and taking items back, on the real file system. GIO
// reads the home and data folders once per process, so the whole binary
// shares one home made at its start; each test works in its own folder there.
#include "platform/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "base/files.h"
#include "support/test_support.h"

namespace korvel::platform {
namespace {

class TrashTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new testing::TempDir();
    ::setenv("HOME", home_->path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", home_->file("data").c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete home_;
    home_ = nullptr;
  }
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    projects = base::JoinPath(home_->path(), "Videos", "KORVEL Studio", info->name());
  }
  // A project folder with a file in it.
  std::string makeProject(const std::string& name, const std::string& content) {
    std::string dir = base::JoinPath(projects, name);
    testing::WriteFile(base::JoinPath(dir, "raw_capture.mp4"), content);
    return dir;
  }
  static std::string trashFiles() { return base::JoinPath(home_->path(), "data", "Trash", "files"); }
  static std::string content(const std::string& dir) {
    return testing::ReadFileOrEmpty(base::JoinPath(dir, "raw_capture.mp4"));
  }

  static testing::TempDir* home_;
  std::string projects;
};
testing::TempDir* TrashTest::home_ = nullptr;

TEST_F(TrashTest, TrashedProjectComesBackWhole) {
  // Spaces and a percent sign: the Trash writes the original path escaped.
  const std::string dir = makeProject("100% listo 20250114", "video bytes");
  testing::WriteFile(base::JoinPath(dir, "dubs", "en", "dub_script.json"), "{}");
  EXPECT_TRUE(CanTrash(dir));

  auto removed = TrashOrDelete(dir, projects);
  ASSERT_TRUE(removed.ok()) << removed.error().text();
  EXPECT_EQ(removed.value(), Removal::kTrashed);
  EXPECT_FALSE(base::PathExists(dir));
  EXPECT_FALSE(base::ListDir(trashFiles()).empty());

  ASSERT_FALSE(RestoreFromTrash(dir, projects)) << dir;
  EXPECT_EQ(content(dir), "video bytes");
  EXPECT_EQ(testing::ReadFileOrEmpty(base::JoinPath(dir, "dubs", "en", "dub_script.json")), "{}");
  // Its Trash entry is gone with it: a second restore finds nothing.
  EXPECT_EQ(RestoreFromTrash(dir, projects).text(), "no está en la Papelera: " + dir);
}

TEST_F(TrashTest, RestoresTheLastTrashedOfTheSamePathAndNeverOverwrites) {
  const std::string dir = makeProject("20250114-093000", "first");
  ASSERT_EQ(TrashOrDelete(dir, projects).value(), Removal::kTrashed);
  makeProject("20250114-093000", "second");
  ASSERT_EQ(TrashOrDelete(dir, projects).value(), Removal::kTrashed);

  ASSERT_FALSE(RestoreFromTrash(dir, projects));
  EXPECT_EQ(content(dir), "second");

  // The older one stays in the Trash while something stands at its place.
  base::Error err = RestoreFromTrash(dir, projects);
  EXPECT_EQ(err.text(), "ya existe " + dir + ": no se restauró desde la Papelera");
  EXPECT_EQ(content(dir), "second");
  // Also an empty folder made meanwhile is not replaced.
  ASSERT_FALSE(base::RemoveAll(dir));
  ASSERT_FALSE(base::MkdirAll(dir));
  EXPECT_TRUE(RestoreFromTrash(dir, projects));
  ASSERT_FALSE(base::RemoveAll(dir));
  ASSERT_FALSE(RestoreFromTrash(dir, projects));
  EXPECT_EQ(content(dir), "first");
}

TEST_F(TrashTest, NothingToRestoreOrToDelete) {
  const std::string never = base::JoinPath(projects, "never-trashed");
  EXPECT_EQ(RestoreFromTrash(never, projects).text(), "no está en la Papelera: " + never);
  auto removed = TrashOrDelete(never, projects);
  ASSERT_TRUE(removed.ok());
  EXPECT_EQ(removed.value(), Removal::kDeleted);
}

TEST_F(TrashTest, WithoutATrashTheDeletionIsFinal) {
  // A system mount on another device than the home has no Trash.
  struct stat shm {
  }, home{};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(home_->path().c_str(), &home) != 0 || shm.st_dev == home.st_dev) {
    GTEST_SKIP() << "no /dev/shm apart from the home";
  }
  char pattern[] = "/dev/shm/korvel-trash-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = base::JoinPath(pattern, "20250114-093000");
  testing::WriteFile(base::JoinPath(dir, "raw_capture.mp4"), "video");

  EXPECT_FALSE(CanTrash(dir));
  auto removed = TrashOrDelete(dir, pattern);
  ASSERT_TRUE(removed.ok()) << removed.error().text();
  EXPECT_EQ(removed.value(), Removal::kDeleted);
  EXPECT_FALSE(base::PathExists(dir));
  EXPECT_TRUE(RestoreFromTrash(dir, pattern));
  ASSERT_FALSE(base::RemoveAll(pattern));
}

}  // namespace
}  // namespace korvel::platform
