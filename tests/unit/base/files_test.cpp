#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files.h"
#include "support/test_support.h"

using namespace korvel::base;
using korvel::testing::TempDir;

TEST(Files, AtomicWriteReplacesWholeFileWithPermissions) {
  TempDir dir;
  std::string p = dir.file("config.json");
  ASSERT_FALSE(WriteFileAtomic(p, "old", 0600));
  ASSERT_FALSE(WriteFileAtomic(p, "new content", 0600));
  EXPECT_EQ(ReadFile(p).value(), "new content");
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"config.json"});  // no temporary left
}

TEST(Files, FailedAtomicWriteKeepsTheOldFile) {
  if (geteuid() == 0) {
    // Root ignores folder permissions: make the rename fail by a folder at the target instead.
    TempDir dir;
    std::string target = dir.file("busy");
    ASSERT_FALSE(MkdirAll(JoinPath(target, "child")));
    EXPECT_TRUE(WriteFileAtomic(target, "data"));
    EXPECT_TRUE(IsDir(target));
    // The failed write must also remove its temporary file, leaving only the folder that was there
    // before.
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"busy"});
    return;
  }
  TempDir dir;
  std::string p = dir.file("f");
  ASSERT_FALSE(WriteFileAtomic(p, "old"));
  // Without write permission on the folder no file can be created or renamed in it, although the
  // old file itself stays writable.
  chmod(dir.path().c_str(), 0500);
  EXPECT_TRUE(WriteFileAtomic(p, "new"));
  // Restores the permission, without which the files in the folder could not be removed.
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(ReadFile(p).value(), "old");
}

// The temporary is the writer's affair: a failure names the file the caller
// asked for; a new file of the caller's own temporary name is made as it is.
TEST(Files, WriteErrorsNameTheFileAskedFor) {
  TempDir dir;
  const std::string missing = dir.file("gone/guia_paso_a_paso.pdf");
  Error err = WriteFileAtomic(missing, "pdf");
  EXPECT_EQ(err.text(), "open " + missing + ": No such file or directory");

  const std::string partial = TempSiblingPath(dir.file("guia_paso_a_paso.pdf"));
  ASSERT_FALSE(WriteNewFile(partial, "pdf", 0640));
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{BaseName(partial)}) << "written under one temporary name";
  struct stat st;
  ASSERT_EQ(stat(partial.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(WriteNewFile(partial, "again").text(), "open " + partial + ": File exists") << "an existing file is kept";
  EXPECT_EQ(ReadFile(partial).value(), "pdf");
}

TEST(Files, ReadMissingIsNotFound) {
  auto r = ReadFile("/nonexistent/korvel/x");
  EXPECT_TRUE(r.error().isNotFound());
}

TEST(Files, PathHelpers) {
  const struct {
    const char* in;
    const char* clean;
    const char* base;
    const char* dir;
    const char* ext;
  } cases[] = {
      {"a/b/../c.mp4", "a/c.mp4", "c.mp4", "a", ".mp4"},
      {"/x//y/./z/", "/x/y/z", "z", "/x/y", ""},
      {"../a", "../a", "a", "..", ""},
      {"/", "/", "/", "/", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CleanPath(c.in), c.clean) << c.in;
    EXPECT_EQ(BaseName(c.in), c.base) << c.in;
    EXPECT_EQ(DirName(CleanPath(c.in)), c.dir) << c.in;
    EXPECT_EQ(Extension(c.in), c.ext) << c.in;
  }
  EXPECT_EQ(JoinPath("/a", "b", "c.txt"), "/a/b/c.txt");
}

TEST(Files, ContainmentIsStrictCaseSensitiveAndResolvesLinks) {
  TempDir dir;
  std::string root = dir.file("KORVEL Studio");
  ASSERT_FALSE(MkdirAll(JoinPath(root, "p1")));
  ASSERT_FALSE(MkdirAll(dir.file("KORVEL Studio2")));
  ASSERT_FALSE(MkdirAll(dir.file("outside")));
  korvel::testing::WriteFile(dir.file("outside/secret.txt"), "s");
  ASSERT_EQ(symlink(dir.file("outside").c_str(), JoinPath(root, "link").c_str()), 0);
  const struct {
    std::string path;
    bool inside;
  } cases[] = {
      {JoinPath(root, "p1/raw_capture.mp4"), true},
      {JoinPath(root, "p1"), true},
      {root, false},
      {dir.file("KORVEL Studio2/x.mp4"), false},
      {JoinPath(root, "../outside/secret.txt"), false},
      {JoinPath(root, "link/secret.txt"), false},
      {dir.file("korvel studio/p1/x"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInsideFolder(c.path, root), c.inside) << c.path;
}

TEST(Files, LookPathFindsExecutablesOnly) {
  EXPECT_FALSE(LookPath("sh").empty());
  // A program that is not found gives an empty string, not an error.
  EXPECT_EQ(LookPath("korvel-no-such-program"), "");
}
