/*
 * Runs the FFmpeg lookup against real temporary folders. The application's folder is tried first,
 * then PATH, and an empty string means that neither has it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "base/files.h"
#include "media/ffmpeg.h"
#include "support/test_support.h"

namespace korvel::media {
namespace {

// Sets PATH for one test and restores it.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    const char* old = std::getenv("PATH");
    // Remembers whether PATH existed at all, so that an unset variable is not restored as an empty
    // one.
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() {
    if (had_)
      ::setenv("PATH", old_.c_str(), 1);
    else
      ::unsetenv("PATH");
  }

 private:
  bool had_ = false;
  std::string old_;
};

void writeExecutable(const std::string& path) {
  testing::WriteFile(path, "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

TEST(DetectFFmpeg, BesideTheExecutableWinsOverPath) {
  testing::TempDir app, bin;
  writeExecutable(bin.file("ffmpeg"));
  // Declared after the folders, so PATH is restored before they are destroyed.
  ScopedPath path(bin.path());

  EXPECT_EQ(DetectFFmpegFrom(app.path()), bin.file("ffmpeg"));
  // Anything at the path counts, even a file that is not executable.
  testing::WriteFile(app.file("ffmpeg"), "");
  EXPECT_EQ(DetectFFmpegFrom(app.path()), app.file("ffmpeg"));
}

TEST(DetectFFmpeg, EmptyWhenNoneAndEvaluatedOnEveryCall) {
  testing::TempDir app, bin;
  ScopedPath path(bin.path());
  EXPECT_EQ(DetectFFmpegFrom(app.path()), "");
  EXPECT_EQ(DetectFFmpegFrom(""), "");
  writeExecutable(bin.file("ffmpeg"));
  // The same call returned nothing before the file was written, so a miss is not cached.
  EXPECT_EQ(DetectFFmpegFrom(""), bin.file("ffmpeg"));
}

}  // namespace
}  // namespace korvel::media
