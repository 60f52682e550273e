/*
 * Answers two questions about processes from /proc: which ones belong to a browser, and which of
 * those still run. Both functions take a fresh snapshot through allProcesses, so a set gathered
 * earlier can be checked against the present. Gather the set while the parent lives: children of
 * an ended process get another parent, which breaks the link followed here.
 */
#include "cdp/process_tree.h"

#include <dirent.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.h"

namespace korvel::cdp {

namespace {

struct ProcStat {
  int pid = 0;
  int ppid = 0;
  int pgrp = 0;
  char state = '?';
};

std::vector<ProcStat> allProcesses() {
  std::vector<ProcStat> out;
  DIR* d = ::opendir("/proc");
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    // A process that ended since the listing cannot be read (ESRCH): skipped.
    const std::string line = base::ReadFile(std::string("/proc/") + e->d_name + "/stat").value();
    // The command name may hold spaces and parentheses: fields start after the last ')'.
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    ProcStat st;
    st.pid = std::atoi(e->d_name);
    // For "7 (a b) S 1 7 ..." this reads 'S', 1 and 7; a line cut short fails the stream and is
    // dropped.
    rest >> st.state >> st.ppid >> st.pgrp;
    if (rest) out.push_back(st);
  }
  ::closedir(d);
  return out;
}

}  // namespace

std::set<int> ProcessTree(int pid) {
  auto all = allProcesses();
  std::set<int> found;
  for (const auto& s : all) {
    if (s.pid == pid || s.pgrp == pid) found.insert(s.pid);
  }
  // Repeats until a pass adds nothing, because a child may be listed before its parent: with 300
  // (child of 200) ahead of 200 (child of 100), the first pass adds 200 and the second 300.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& s : all) {
      if (found.count(s.ppid) && !found.count(s.pid)) grew = found.insert(s.pid).second || grew;
    }
  }
  return found;
}

std::set<int> StillRunning(const std::set<int>& pids) {
  std::set<int> live;
  for (const auto& s : allProcesses()) {
    if (pids.count(s.pid) && s.state != 'Z' && s.state != 'X') live.insert(s.pid);
  }
  return live;
}

}  // namespace korvel::cdp
