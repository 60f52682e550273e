// platform/headless_shell.h: the shell used when no display can be opened. It
// serves the same page through the bridge (open the printed address in a
// browser on this machine) and runs until SIGINT or SIGTERM, then shuts down
// as a closed window would. Window operations do nothing; the file dialog
// answers "cancelled".
#pragma once

#include "platform/shell.h"
#include "platform/shell_session.h"

namespace korvel::platform {

class DesktopApplication;

class HeadlessShell : public Shell {
 public:
  HeadlessShell();
  ~HeadlessShell() override;

  // The application whose notifications this shell sends; its activation
  // requests are answered while Run runs. Set before Run.
  void SetDesktopApplication(DesktopApplication* app) { app_ = app; }

  base::Error Run(const AppOptions& options) override;
  // Ends Run as a signal would (from any thread).
  void RequestStop();

  void EmitEvent(const base::Context& ctx, const std::string& name, const base::Json& payload) override;
  base::Result<std::string> OpenFileDialog(const base::Context& ctx, const std::string& title,
                                           const FileFilter& filter) override;
  void WindowMinimise(const base::Context&) override {}
  void WindowUnminimise(const base::Context&) override {}
  void WindowShow(const base::Context&) override {}
  void WindowSetSize(const base::Context&, int, int) override {}
  void WindowSetMinSize(const base::Context&, int, int) override {}
  void WindowSetPosition(const base::Context&, int, int) override {}
  void WindowSetAlwaysOnTop(const base::Context&, bool) override {}
  void WindowCenter(const base::Context&) override {}
  void WindowStartMove(const base::Context&) override {}
  void BrowserOpenURL(const base::Context& ctx, const std::string& url) override;
  void Notify(const base::Context& ctx, const std::string& tag, const std::string& title,
              const std::string& body) override;

 private:
  DesktopApplication* app_ = nullptr;
  ShellSession session_;
  int wake_read_ = -1;
  int wake_write_ = -1;
};

}  // namespace korvel::platform
