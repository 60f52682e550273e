// cdp/process_tree.h: the processes a browser started, read from /proc, so
// closing it can make sure none of them outlives it.
#pragma once

#include <set>

namespace korvel::cdp {

// The process `pid`, every member of its process group, and their
// descendants that moved to a group of their own (Chromium's zygote does).
// Zombies included.
std::set<int> ProcessTree(int pid);

// Those of `pids` still running (zombies hold nothing and are reaped by
// whoever inherited them, possibly much later).
std::set<int> StillRunning(const std::set<int>& pids);

}  // namespace korvel::cdp
