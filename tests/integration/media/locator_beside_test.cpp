#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/context.h"
#include "base/files.h"
#include "base/process.h"
#include "support/test_support.h"

// The real executable-folder lookup: a copy of a small program that prints the
// locator's answer is run from a folder with and without an "ffmpeg" beside it.
namespace korvel::media {
namespace {

TEST(DetectFFmpegBeside, CopyNextToExecutableWinsOverPath) {
  testing::TempDir dir;
  std::string probe = dir.file("korvel-studio");
  ASSERT_FALSE(base::CopyFile(KORVEL_LOCATOR_PROBE, probe));
  ASSERT_EQ(::chmod(probe.c_str(), 0755), 0);

  auto located = [&] {
    auto r = base::RunCombined(base::Context::Background(), probe, {});
    EXPECT_TRUE(r.ok()) << r.error().text() << r.value();
    return r.value();
  };

  std::string onPath = base::LookPath("ffmpeg");
  ASSERT_FALSE(onPath.empty());
  EXPECT_EQ(located(), "located=[" + onPath + "]\n");

  testing::WriteFile(dir.file("ffmpeg"), "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(located(), "located=[" + dir.file("ffmpeg") + "]\n");
}

}  // namespace
}  // namespace korvel::media
