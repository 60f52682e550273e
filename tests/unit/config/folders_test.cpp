/*
 * Checks where settings, projects, the browser profile and brand assets live, as decided by HOME
 * and XDG_CONFIG_HOME. Each test points these variables into a temporary folder before asking for
 * a path. Settings fall back to the current folder without a home, while projects give an error.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/files.h"
#include "config/folders.h"
#include "config/store.h"
#include "platform/token_safe.h"
#include "support/env_guard.h"
#include "support/test_support.h"

namespace korvel::config {
namespace {

TEST(Folders, ConfigFolderFromXdgThenHomeThenCurrent) {
  testing::TempDir dir;
  korvel::testing::EnvGuard env;
  env.set("HOME", dir.file("home"));

  env.set("XDG_CONFIG_HOME", dir.file("xdg"));
  EXPECT_EQ(platform::NewSettingsStore().path(), dir.file("xdg/KORVEL Studio/config.json"));

  // The XDG rules accept absolute paths only, so a relative value counts as unset and HOME
  // decides.
  env.set("XDG_CONFIG_HOME", "relative/ignored");
  EXPECT_EQ(platform::NewSettingsStore().path(), dir.file("home/.config/KORVEL Studio/config.json"));

  env.unset("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsPath(), dir.file("home/.config/KORVEL Studio/config.json"));

  env.unset("HOME");
  EXPECT_EQ(UserConfigDir(), ".");
  std::string fallback = platform::NewSettingsStore().path();
  // Both sides are made absolute so that a leading ./ makes no difference. That would hide a path
  // that was absolute already, hence the check below.
  EXPECT_EQ(base::AbsPath(fallback), base::AbsPath("./KORVEL Studio/config.json"));
  EXPECT_NE(fallback.front(), '/');
}

TEST(Folders, ProjectsDirNeedsHome) {
  testing::TempDir dir;
  korvel::testing::EnvGuard env;
  env.set("HOME", dir.path());
  auto projects = ProjectsDir();
  ASSERT_TRUE(projects.ok());
  EXPECT_EQ(*projects, dir.file("Videos/KORVEL Studio"));
  EXPECT_FALSE(base::PathExists(*projects));  // created with the first project

  env.unset("HOME");
  auto missing = ProjectsDir();
  EXPECT_FALSE(missing.ok());
  // The value beside the error is empty, so no usable path comes with it.
  EXPECT_EQ(missing.value(), "");
  EXPECT_NE(missing.error().text().find("carpeta personal"), std::string::npos);
}

TEST(Folders, ProfileAndAssetFoldersAreCreated) {
  testing::TempDir dir;
  korvel::testing::EnvGuard env;
  env.set("XDG_CONFIG_HOME", dir.file("cfg"));
  std::string profile = BrowserProfileDir();
  std::string assets = BrandAssetsDir();
  EXPECT_EQ(profile, dir.file("cfg/KORVEL Studio/browser-profile"));
  EXPECT_EQ(assets, dir.file("cfg/KORVEL Studio/brand-assets"));
  EXPECT_TRUE(base::IsDir(profile));
  EXPECT_TRUE(base::IsDir(assets));
  struct stat st {};
  ASSERT_EQ(::stat(profile.c_str(), &st), 0);
  // The mask 077 picks the group and other bits: 0700 leaves 0, while 0755 would leave 055.
  EXPECT_EQ(st.st_mode & 077, 0u);  // cookies of logged-in sessions stay private
  ASSERT_EQ(::stat(dir.file("cfg/KORVEL Studio").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);

  // A failure to create is not reported here.
  testing::WriteFile(dir.file("blocked"), "");
  // Nothing can be created beneath a regular file, but the path is still returned.
  env.set("XDG_CONFIG_HOME", dir.file("blocked"));
  EXPECT_EQ(BrandAssetsDir(), dir.file("blocked/KORVEL Studio/brand-assets"));
}

}  // namespace
}  // namespace korvel::config
