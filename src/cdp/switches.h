// cdp/switches.h: the command line a browser is launched with. The protocol
// always runs over the debugging pipe, never a TCP port: a loopback port could
// be driven by any local process, with the user's logged-in sessions in it.
#pragma once

#include <string>
#include <vector>

namespace korvel::cdp {

// One command-line switch, written "--name" or "--name=value".
struct Switch {
  std::string name;
  std::string value;
  bool operator==(const Switch&) const = default;
};

// The client's standard set for a visible, automated browser.
std::vector<Switch> DefaultSwitches();

struct LaunchOptions {
  std::string exec_path;  // the browser executable
  std::string user_data_dir;  // its profile folder
  bool headless = false;
  std::vector<Switch> switches;
};

// The arguments after the program name. A switch given twice keeps its first
// place and its last value; debugging-port switches are dropped (the pipe
// replaces them); "--no-sandbox" is added only for the root user, who cannot
// run the sandbox.
std::vector<std::string> BuildLaunchArgs(const LaunchOptions& opts, bool running_as_root);

}  // namespace korvel::cdp
