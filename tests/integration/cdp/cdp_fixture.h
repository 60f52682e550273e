// Helpers of the browser tests: a headless Chromium on a fresh profile, a
// loopback web server for the test pages, and a look at the browser's processes.
#pragma once

#include "support/page_server.h"

#include <memory>
#include <set>
#include <string>
#include <thread>

#include "base/context.h"
#include "cdp/browser.h"
#include "support/test_support.h"

namespace korvel::cdp::testing {

// The switches a test browser runs with (no network, no GPU, no first-run UI).
LaunchOptions HeadlessOptions(const std::string& profile_dir);
// Launches a headless browser; fails the test when it cannot.
std::unique_ptr<Browser> LaunchHeadless(const std::string& profile_dir);

// A web server on 127.0.0.1 at a port the system chose.
using korvel::testing::PageServer;

// The live processes of the browser `pid` started (cdp::ProcessTree).
std::set<int> ProcessesOf(int pid);
// Inodes of the TCP sockets in the listening state (IPv4 and IPv6).
std::set<unsigned long> ListeningTcpInodes();
// Socket inodes held open by a process.
std::set<unsigned long> SocketInodesOf(int pid);

}  // namespace korvel::cdp::testing
