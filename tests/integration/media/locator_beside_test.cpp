#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/context.h"
#include "base/files.h"
#include "base/process.h"
#include "media/ffmpeg.h"
#include "support/test_support.h"

// The real executable-folder lookup: a copy of this test binary is run from a
// folder that also holds an "ffmpeg", and reports what the locator found.
namespace korvel::media {
namespace {

TEST(DetectFFmpegBeside, ReportPath) {
  // Only meaningful when started by the test below.
  if (!std::getenv("KORVEL_LOCATOR_REPORT")) GTEST_SKIP() << "runs as a child of BesideCopyOfExecutable";
  std::printf("located=[%s]\n", DetectFFmpeg().c_str());
}

TEST(DetectFFmpegBeside, BesideCopyOfExecutable) {
  testing::TempDir dir;
  std::string self = base::JoinPath(base::ExecutableDir(), "media_integration_tests");
  std::string copy = dir.file("media_integration_tests");
  ASSERT_FALSE(base::CopyFile(self, copy));
  ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);

  auto run = [&] {
    ::setenv("KORVEL_LOCATOR_REPORT", "1", 1);
    auto r = base::RunCombined(base::Context::Background(), copy,
                               {"--gtest_filter=DetectFFmpegBeside.ReportPath"});
    ::unsetenv("KORVEL_LOCATOR_REPORT");
    EXPECT_TRUE(r.ok()) << r.error().text() << r.value();
    return r.value();
  };

  // Without a bundled copy, the one on PATH.
  std::string onPath = base::LookPath("ffmpeg");
  ASSERT_FALSE(onPath.empty());
  EXPECT_NE(run().find("located=[" + onPath + "]"), std::string::npos);

  testing::WriteFile(dir.file("ffmpeg"), "#!/bin/sh\nexit 0\n");
  EXPECT_NE(run().find("located=[" + dir.file("ffmpeg") + "]"), std::string::npos);
}

}  // namespace
}  // namespace korvel::media
