// The shell the end-to-end tests run the studio in: the tests' fake shell
// (file dialogs answer what a test queued, every window operation is logged
// for the tests to read, so "the window shrank to the floating bar" can be
// checked without a window system) that also serves the real page through the
// bridge like the headless shell.
#pragma once

#include "platform/shell_session.h"
#include "support/fake_shell.h"

namespace korvel::e2e {

class TestShell : public testing::FakeShell {
 public:
  // A desktop with a status area, as most are: the recording's controls go there.
  TestShell() { statusArea = true; }

  // Runs until SIGINT or SIGTERM, which the caller must have blocked in
  // every thread (Run waits for them with sigwait).
  base::Error Run(const platform::AppOptions& options) override;

  // Events go to the pages, not into the window log.
  void EmitEvent(const base::Context&, const std::string& name, const base::Json& payload) override {
    session_.Emit(name, payload);
  }

  // Sends an event to the pages as the application would.
  void Emit(const std::string& name, const base::Json& payload) { session_.Emit(name, payload); }

 private:
  platform::ShellSession session_;
};

}  // namespace korvel::e2e
