// A shell that records what the application asks of it, in order, and keeps
// the window state those operations would leave.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/json.h"
#include "platform/shell.h"

namespace korvel::app {

// Window calls change the plain fields and add one line to `ops`. `mu` covers `ops` but not those
// fields, so read `width`, `on_top` and the like once the call that set them has returned.
class FakeShell : public platform::Shell {
 public:
  base::Error Run(const platform::AppOptions&) override { return {}; }

  // The name and the whole compact payload become one line. HookShell::windowOps tells events
  // apart by the leading "event ", so that prefix must stay.
  void EmitEvent(const base::Context&, const std::string& name, const base::Json& payload) override {
    log("event " + name + " " + base::DumpJsonCompact(payload));
  }
  base::Result<std::string> OpenFileDialog(const base::Context&, const std::string& title,
                                           const platform::FileFilter& filter) override {
    log("dialog " + title + " | " + filter.display_name + " | " + filter.pattern);
    // Handed back as it stands: a test puts a path here, or an error to play a failing dialog.
    return chosen;
  }
  void WindowMinimise(const base::Context&) override { log("minimise"); }
  void WindowUnminimise(const base::Context&) override { log("unminimise"); }
  void WindowShow(const base::Context&) override { log("show"); }
  void WindowSetSize(const base::Context&, int w, int h) override {
    width = w;
    height = h;
    // A new size or position ends the centred state until the next WindowCenter; a new minimum
    // size leaves it alone.
    centred = false;
    log("size " + std::to_string(w) + "x" + std::to_string(h));
  }
  void WindowSetMinSize(const base::Context&, int w, int h) override {
    min_width = w;
    min_height = h;
    log("min " + std::to_string(w) + "x" + std::to_string(h));
  }
  void WindowSetPosition(const base::Context&, int x, int y) override {
    centred = false;
    log("position " + std::to_string(x) + "," + std::to_string(y));
  }
  void WindowSetAlwaysOnTop(const base::Context&, bool on) override {
    on_top = on;
    log(on ? "on top" : "not on top");
  }
  void WindowCenter(const base::Context&) override {
    centred = true;
    log("centre");
  }
  void WindowStartMove(const base::Context&) override { log("move"); }
  void BrowserOpenURL(const base::Context&, const std::string& url) override { log("browser " + url); }

  // Public so that a test can put its own lines in the same order as the window calls. The mutex
  // is not recursive: don't call this while holding `mu`.
  void log(const std::string& op) {
    std::lock_guard<std::mutex> lock(mu);
    ops.push_back(op);
  }

  std::mutex mu;
  std::vector<std::string> ops;
  base::Result<std::string> chosen = std::string();
  int width = 1180, height = 760, min_width = 960, min_height = 640;
  bool on_top = false, centred = true;
};

}  // namespace korvel::app
