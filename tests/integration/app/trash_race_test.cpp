// Deleting a project while another local program swaps a folder on its way
// for a link, over and over: the studio's Trash never takes anything from
// outside the projects folder. The real Trash of a home made for the test.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/texts.h"
#include "base/files.h"
#include "support/app_builder.h"
#include "support/home_fixture.h"

namespace korvel::app {
namespace {

class TrashRaceTest : public testing::HomeFixture {
 protected:
  void SetUp() override {
    testing::HomeFixture::SetUp();
    // GIO reads the data folder once per process: this binary holds this test only.
    ::setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
  }
};

TEST_F(TrashRaceTest, AFolderSwappedForALinkNeverLetsADeletionOut) {
  const std::string group = base::JoinPath(projects, "clientes");
  const std::string sub = base::JoinPath(group, "acme");
  const std::string link = base::JoinPath(group, "enlace");
  const std::string outside = home.file("otros");
  const std::string victim = base::JoinPath(outside, "20250101-000000");
  ASSERT_FALSE(base::MkdirAll(sub));
  testing::WriteFile(base::JoinPath(victim, "raw_capture.mp4"), "not the studio's to delete");
  std::filesystem::create_symlink(outside, link);
  // The real folder, wherever the swaps leave it.
  const int real = ::open(sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(real, 0);

  auto app = testing::AppBuilder().effects(AppEffects::System()).build();
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop) ::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
  });
  int escaped = 0, trashed = 0;
  const std::string project = base::JoinPath(sub, "20250101-000000");
  for (int round = 0; round < 400; ++round) {
    ::mkdirat(real, "20250101-000000", 0755);
    (void)app->workspace->DeleteProject(project);
    struct stat st {};
    if (::fstatat(real, "20250101-000000", &st, AT_SYMLINK_NOFOLLOW) != 0) ++trashed;
    if (!base::IsRegularFile(base::JoinPath(victim, "raw_capture.mp4"))) {
      ++escaped;
      testing::WriteFile(base::JoinPath(victim, "raw_capture.mp4"), "not the studio's to delete");
    }
  }
  stop = true;
  swapper.join();
  ::close(real);
  std::printf("400 deletions during folder swaps: %d trashed the project, %d reached outside\n", trashed, escaped);
  EXPECT_EQ(escaped, 0);
  // The race is real: some deletions did find the folder in its place.
  EXPECT_GT(trashed, 0);
}

}  // namespace
}  // namespace korvel::app
