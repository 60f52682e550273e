// Opening a file to serve: what is opened is a regular file at its own
// resolved path, inside the allowed folders, whatever links lie on the way.
#include "platform/contained_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace korvel::platform {
namespace {

using Status = ContainedFile::Status;

// Builds one tree with a project folder, a sibling and an outside folder, then links them in
// several ways. The verdict depends on where a path ends up: a link that stays inside opens, one
// that leads out is refused, and a path with no regular file at its end counts as missing.
TEST(ContainedFileTest, OpensOnlyRegularFilesInsideTheAllowedFolders) {
  testing::TempDir dir;
  const std::string allowed = dir.file("projects");
  testing::WriteFile(dir.file("projects/p1/clip.mp4"), "clip");
  // The name begins with the text of the allowed folder, so a plain prefix comparison would
  // wrongly accept it.
  testing::WriteFile(dir.file("projects-old/clip.mp4"), "sibling");
  testing::WriteFile(dir.file("outside/secret.txt"), "secret");
  namespace fs = std::filesystem;
  fs::create_symlink(dir.file("projects/p1/clip.mp4"), dir.file("projects/p1/inner-link.mp4"));
  fs::create_symlink(dir.file("outside/secret.txt"), dir.file("projects/p1/outer-link.mp4"));
  fs::create_directory_symlink(dir.file("outside"), dir.file("projects/p1/outer-folder"));
  fs::create_directory(dir.file("projects/p1/folder"));
  // Opening a pipe for reading normally blocks until someone writes, so a blocking open would hang
  // this test.
  ASSERT_EQ(::mkfifo(dir.file("projects/p1/pipe.mp4").c_str(), 0600), 0);
  // The allowed folder reached through a link of its own is still that folder.
  fs::create_directory_symlink(allowed, dir.file("projects-link"));

  struct Case {
    std::string path;
    Status want;
    std::string content;
  };
  const Case cases[] = {
      {dir.file("projects/p1/clip.mp4"), Status::kOpen, "clip"},
      {dir.file("projects/p1/../p1/clip.mp4"), Status::kOpen, "clip"},
      {dir.file("projects/p1/inner-link.mp4"), Status::kOpen, "clip"},
      {dir.file("projects-link/p1/clip.mp4"), Status::kOpen, "clip"},
      {dir.file("projects/p1/outer-link.mp4"), Status::kRefused, ""},
      {dir.file("projects/p1/outer-folder/secret.txt"), Status::kRefused, ""},
      {dir.file("projects/../outside/secret.txt"), Status::kRefused, ""},
      {dir.file("projects-old/clip.mp4"), Status::kRefused, ""},
      {dir.file("projects/p1/none.mp4"), Status::kMissing, ""},
      {dir.file("projects/p1/folder"), Status::kMissing, ""},
      {dir.file("projects/p1/pipe.mp4"), Status::kMissing, ""},  // and does not wait for a writer
  };
  for (const auto& c : cases) {
    // The file is in the second folder of the list; a match with any one of them is enough, and
    // the first does not even exist.
    ContainedFile f = ContainedFile::Open(c.path, {dir.file("elsewhere"), allowed});
    EXPECT_EQ(f.status(), c.want) << c.path;
    if (c.want != Status::kOpen) continue;
    EXPECT_TRUE(S_ISREG(f.info().st_mode)) << c.path;
    char buf[16] = {};
    ssize_t n = ::pread(f.fd(), buf, sizeof(buf), 0);
    // The buffer is larger than the content, so extra bytes would show. A failed read gives -1,
    // which is turned into an empty string before the comparison.
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), c.content) << c.path;
    // All the opened cases lead to the same file. The expected path is resolved too, since the
    // temporary folder may itself lie behind a link.
    EXPECT_EQ(f.path(), fs::canonical(dir.file("projects/p1/clip.mp4")).string()) << c.path;
  }

  // No folders named: the caller vouched for the path, links are still resolved first.
  EXPECT_EQ(ContainedFile::Open(dir.file("outside/secret.txt"), {}).status(), Status::kOpen);
  // The same link is refused above; only the empty folder list makes the difference.
  EXPECT_EQ(ContainedFile::Open(dir.file("projects/p1/outer-link.mp4"), {}).status(), Status::kOpen);
}

// Compares whole path elements on text alone, so the paths need not exist. A folder is not inside
// itself, with or without a final slash, and "/" contains everything but itself. An empty folder
// name contains nothing, unlike an empty list given to Open.
TEST(ContainedFileTest, FolderContainmentIsElementWise) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
  };
  const Case cases[] = {
      {"/home/u/KORVEL/p/clip.mp4", "/home/u/KORVEL", true},
      {"/home/u/KORVEL", "/home/u/KORVEL", false},
      {"/home/u/KORVEL-old/clip.mp4", "/home/u/KORVEL", false},
      {"/home/u/KORVEL/", "/home/u/KORVEL", false},
      {"/etc/passwd", "/", true},
      {"/", "/", false},
      {"/home/u/KORVEL/x", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvedPathInside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

}  // namespace
}  // namespace korvel::platform
