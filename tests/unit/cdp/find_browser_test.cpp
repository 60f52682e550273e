/*
 * Runs the browser search on temporary folders holding small scripts, so the result does not
 * depend on what the machine has installed. The first test adds files one after another, and each
 * must either take over the result or leave it as it was. The second moves the working folder and
 * puts it back at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "cdp/find_browser.h"
#include "support/test_support.h"

namespace korvel::cdp {
namespace {

void makeFile(const std::string& path, bool executable) {
  korvel::testing::WriteFile(path, "#!/bin/sh\n");
  ::chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(FindBrowser, PathNamesInOrderThenUsualFolders) {
  korvel::testing::TempDir dir;
  std::string bin1 = dir.file("bin1"), bin2 = dir.file("bin2"), opt = dir.file("opt"), snap = dir.file("snap");
  std::string path = bin1 + ":" + bin2;
  std::vector<std::string> folders = {opt, snap};

  EXPECT_EQ(FindBrowserIn(path, folders), "");

  makeFile(snap + "/chromium", true);
  EXPECT_EQ(FindBrowserIn(path, folders), snap + "/chromium");
  makeFile(opt + "/chrome", true);  // Chrome's own folder names its binary "chrome"
  EXPECT_EQ(FindBrowserIn(path, folders), opt + "/chrome");

  makeFile(bin2 + "/microsoft-edge", true);
  EXPECT_EQ(FindBrowserIn(path, folders), bin2 + "/microsoft-edge");
  // An earlier name wins over an earlier folder of PATH.
  makeFile(bin2 + "/chromium", true);
  makeFile(bin1 + "/microsoft-edge", true);
  // bin1 comes first in PATH and now holds microsoft-edge, but chromium in bin2 wins: all folders
  // of PATH are tried for one name before the next name.
  EXPECT_EQ(FindBrowserIn(path, folders), bin2 + "/chromium");
  // A file that cannot be run is no browser.
  makeFile(bin1 + "/google-chrome", false);
  EXPECT_EQ(FindBrowserIn(path, folders), bin2 + "/chromium");
  makeFile(bin1 + "/google-chrome-stable", true);
  EXPECT_EQ(FindBrowserIn(path, folders), bin1 + "/google-chrome-stable");
}

TEST(FindBrowser, EmptyPathEntriesAreNotTheWorkingFolder) {
  korvel::testing::TempDir dir;
  makeFile(dir.file("chromium"), true);
  // With a null buffer getcwd() allocates the result, which is why it is copied and freed.
  char* old = ::getcwd(nullptr, 0);
  std::string saved = old ? old : "/";
  std::free(old);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  EXPECT_EQ(FindBrowserIn(":", {}), "");
  EXPECT_EQ(FindBrowserIn("", {}), "");
  // The same file is found once its folder is named, so the empty results above come from the
  // empty entries.
  EXPECT_EQ(FindBrowserIn(dir.path(), {}), dir.file("chromium"));
  ASSERT_EQ(::chdir(saved.c_str()), 0);
}

}  // namespace
}  // namespace korvel::cdp
