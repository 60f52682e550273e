// The shell the end-to-end tests run the studio in: it serves the real page
// through the bridge like the headless shell, but its file dialog answers
// what a test queued and every window operation is written to a log the tests
// read, so "the window shrank to the floating bar" can be checked without a
// window system.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "platform/shell_session.h"

namespace korvel::e2e {

class TestShell : public platform::Shell {
 public:
  // Runs until SIGINT or SIGTERM, which the caller must have blocked in
  // every thread (Run waits for them with sigwait).
  base::Error Run(const platform::AppOptions& options) override;

  void EmitEvent(const base::Context& ctx, const std::string& name, const base::Json& payload) override;
  // The oldest queued answer, or "" (the user cancelled) when none is queued.
  base::Result<std::string> OpenFileDialog(const base::Context& ctx, const std::string& title,
                                           const platform::FileFilter& filter) override;
  void WindowMinimise(const base::Context&) override { log("Minimise"); }
  void WindowUnminimise(const base::Context&) override { log("Unminimise"); }
  void WindowShow(const base::Context&) override { log("Show"); }
  void WindowSetSize(const base::Context&, int w, int h) override;
  void WindowSetMinSize(const base::Context&, int w, int h) override;
  void WindowSetPosition(const base::Context&, int x, int y) override;
  void WindowSetAlwaysOnTop(const base::Context&, bool on) override { log(on ? "AlwaysOnTop on" : "AlwaysOnTop off"); }
  void WindowCenter(const base::Context&) override { log("Center"); }
  void WindowStartMove(const base::Context&) override { log("StartMove"); }
  // Never opens anything: the address is only logged.
  void BrowserOpenURL(const base::Context&, const std::string& url) override { log("OpenURL " + url); }

  void QueueDialogAnswer(std::string path);
  std::vector<std::string> WindowLog();

  // Sends an event to the pages as the application would.
  void Emit(const std::string& name, const base::Json& payload) { session_.Emit(name, payload); }

 private:
  void log(std::string entry);

  platform::ShellSession session_;
  std::mutex mu_;
  std::deque<std::string> answers_;
  std::vector<std::string> log_;
};

}  // namespace korvel::e2e
