/*
 * Starts headless browsers for the tests and reads Linux's /proc to see what they hold.
 * ListeningTcpInodes and SocketInodesOf both return kernel socket inodes, so a number found in
 * both sets means that the process holds a listening TCP socket. Each set is a snapshot, so it has
 * to be taken again after the browser changes state.
 */
#include "cdp_fixture.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cdp/find_browser.h"
#include "cdp/process_tree.h"
#include "support/headless_browser.h"

namespace korvel::cdp::testing {

LaunchOptions HeadlessOptions(const std::string& profile_dir) {
  return korvel::testing::HeadlessBrowserOptions(profile_dir);
}

std::unique_ptr<Browser> LaunchHeadless(const std::string& profile_dir) {
  auto opts = HeadlessOptions(profile_dir);
  // EXPECT, not ASSERT: GoogleTest's ASSERT macros work only in functions returning void. A failed
  // launch is recorded and the caller gets null.
  EXPECT_FALSE(opts.exec_path.empty()) << "no Chromium-family browser installed";
  auto launched = Browser::Launch(base::Context::Background(), opts);
  EXPECT_TRUE(launched.ok()) << launched.error().text();
  if (!launched.ok()) return nullptr;
  return std::move(launched.value());
}

std::set<int> ProcessesOf(int pid) { return StillRunning(ProcessTree(pid)); }

std::set<unsigned long> ListeningTcpInodes() {
  std::set<unsigned long> inodes;
  for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream f(path);
    std::string line;
    std::getline(f, line);  // header
    while (std::getline(f, line)) {
      std::istringstream in(line);
      std::string sl, local, remote, state, queues, timer, retr, uid, timeout;
      unsigned long inode = 0;
      in >> sl >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> inode;
      // State is hexadecimal, and 0A is TCP_LISTEN. A line too short to reach the inode fails the
      // stream and is skipped.
      if (in && state == "0A") inodes.insert(inode);
    }
  }
  return inodes;
}

std::set<unsigned long> SocketInodesOf(int pid) {
  std::set<unsigned long> inodes;
  std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = ::opendir(dir.c_str());
  // A process that has exited gives an empty set, just like one without sockets.
  if (!d) return inodes;
  while (dirent* e = ::readdir(d)) {
    char target[256];
    ssize_t n = ::readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
    // Also skips "." and "..", which are not links.
    if (n <= 0) continue;
    target[n] = '\0';
    unsigned long inode = 0;
    // "socket:[4711]" yields 4711; links to files and pipes do not match.
    if (std::sscanf(target, "socket:[%lu]", &inode) == 1) inodes.insert(inode);
  }
  ::closedir(d);
  return inodes;
}

}  // namespace korvel::cdp::testing
