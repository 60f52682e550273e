#include "cdp_fixture.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cdp/find_browser.h"

namespace korvel::cdp::testing {

LaunchOptions HeadlessOptions(const std::string& profile_dir) {
  LaunchOptions opts;
  opts.exec_path = FindBrowser();
  opts.user_data_dir = profile_dir;
  opts.headless = true;
  opts.switches = {{"disable-gpu", ""},
                   {"disable-background-networking", ""},
                   {"disable-component-update", ""},
                   {"disable-sync", ""},
                   {"no-first-run", ""},
                   {"no-default-browser-check", ""}};
  return opts;
}

std::unique_ptr<Browser> LaunchHeadless(const std::string& profile_dir) {
  auto opts = HeadlessOptions(profile_dir);
  EXPECT_FALSE(opts.exec_path.empty()) << "no Chromium-family browser installed";
  auto launched = Browser::Launch(base::Context::Background(), opts);
  EXPECT_TRUE(launched.ok()) << launched.error().text();
  if (!launched.ok()) return nullptr;
  return std::move(launched.value());
}

namespace {

struct Stat {
  int pid = 0, ppid = 0, pgrp = 0;
  char state = '?';
};

bool readStat(int pid, Stat& out) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return false;
  // The command name may hold spaces and parentheses: fields start after the last ')'.
  auto close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 2));
  out.pid = pid;
  rest >> out.state >> out.ppid >> out.pgrp;
  return static_cast<bool>(rest);
}

std::vector<Stat> allProcesses() {
  std::vector<Stat> out;
  DIR* d = ::opendir("/proc");
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    int pid = std::atoi(e->d_name);
    Stat s;
    if (pid > 0 && readStat(pid, s) && s.state != 'Z') out.push_back(s);
  }
  ::closedir(d);
  return out;
}

}  // namespace

std::set<int> ProcessesOf(int pid) {
  auto all = allProcesses();
  std::set<int> found;
  for (const auto& s : all) {
    if (s.pid == pid || s.pgrp == pid) found.insert(s.pid);
  }
  // Descendants that may have left the group.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& s : all) {
      if (found.count(s.ppid) && !found.count(s.pid)) grew = found.insert(s.pid).second || grew;
    }
  }
  return found;
}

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
      if (in && state == "0A") inodes.insert(inode);
    }
  }
  return inodes;
}

std::set<unsigned long> SocketInodesOf(int pid) {
  std::set<unsigned long> inodes;
  std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return inodes;
  while (dirent* e = ::readdir(d)) {
    char target[256];
    ssize_t n = ::readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    unsigned long inode = 0;
    if (std::sscanf(target, "socket:[%lu]", &inode) == 1) inodes.insert(inode);
  }
  ::closedir(d);
  return inodes;
}

}  // namespace korvel::cdp::testing
