/*
 * Reads the process table from /proc once per look, follows parent pids down from the calling
 * process, and drops zombies at the end. WaitNoDescendantsBut repeats that look until nothing
 * outside `kept` is alive or the limit passes. No state is held between looks.
 */
#include "support/descendants.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace korvel::testing {

namespace {

struct ProcInfo {
  int ppid = 0;
  char state = '?';
};

std::map<int, ProcInfo> readProcs() {
  std::map<int, ProcInfo> procs;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end between the listing and the read (ESRCH): it is skipped.
    const std::string stat = ReadFileOrEmpty((it->path() / "stat").string());
    // The command name sits in parentheses and may itself hold spaces or ')', so the last ')' is
    // the anchor. In "42 (a) b) S 7 ..." the state 'S' is two characters past it and the parent
    // pid 7 starts four past.
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    ProcInfo info;
    info.state = stat[close + 2];
    info.ppid = std::atoi(stat.c_str() + close + 4);
    procs[std::stoi(name)] = info;
  }
  return procs;
}

}  // namespace

std::set<int> LivingDescendants() {
  const auto procs = readProcs();
  std::set<int> found;
  std::vector<int> frontier{static_cast<int>(::getpid())};
  while (!frontier.empty()) {
    int parent = frontier.back();
    frontier.pop_back();
    for (const auto& [pid, info] : procs) {
      // A pid is queued only when first found, so the walk ends even if a reused pid makes the
      // snapshot look circular.
      if (info.ppid == parent && found.insert(pid).second) frontier.push_back(pid);
    }
  }
  std::set<int> living;
  for (int pid : found) {
    if (procs.at(pid).state != 'Z') living.insert(pid);
  }
  return living;
}

std::set<int> WaitNoDescendantsBut(const std::set<int>& kept, std::chrono::milliseconds limit) {
  std::set<int> left;
  Eventually(
      [&] {
        // Emptied on each try, so a timeout answers only what the last look saw.
        left.clear();
        for (int pid : LivingDescendants()) {
          if (!kept.count(pid)) left.insert(pid);
        }
        return left.empty();
      },
      limit);
  return left;
}

}  // namespace korvel::testing
