// A private virtual X screen for one test, on a display number no other
// running server holds, so tests running side by side never share a screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/process.h"
#include "base/result.h"

namespace korvel::testing {

class XvfbServer {
 public:
  // Starts Xvfb with one screen of width x height at 24 bits and waits until it
  // accepts clients. The error says why it could not start.
  // `options` are more of Xvfb's own ("-wr": a white root window).
  static base::Result<std::unique_ptr<XvfbServer>> Start(int width = 640, int height = 360,
                                                         const std::vector<std::string>& options = {});
  ~XvfbServer();  // Stop()
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // The display name, ":293".
  const std::string& display() const { return display_; }
  // "DISPLAY=:293", for a child's environment.
  std::string envEntry() const { return "DISPLAY=" + display_; }
  // Runs a program on this display to its end (xdotool, xprop...), answering
  // its combined output; the error is a failed start or a non-zero exit.
  base::Result<std::string> Run(const std::string& program, const std::vector<std::string>& args) const;
  // Ends the server (it removes its own lock file); calling it twice is fine.
  void Stop();

 private:
  XvfbServer() = default;
  std::unique_ptr<base::Process> proc_;
  std::string display_;
};

}  // namespace korvel::testing
