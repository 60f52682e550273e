// platform/gtk_shell.h: the window shell: a GTK 3 window holding a WebKitGTK
// view of the page served by the bridge. Bound calls run on the bridge's
// threads; every window operation is carried to the GTK main thread and
// waited for, so callers see it done when it returns. Closing the window (or
// SIGINT/SIGTERM) ends Run after the shutdown callback.
#pragma once

#include <functional>
#include <memory>

#include "platform/shell.h"

namespace korvel::platform {

class DesktopApplication;

class GtkShell : public Shell {
 public:
  // `allow_automation` is for tests only (the studio's --automation option):
  // the window's view then answers a WebDriver session (WebKitWebDriver) as
  // its one browsing context. Without it every automation request is refused
  // and the remote inspector is never started.
  explicit GtkShell(bool allow_automation = false);
  ~GtkShell() override;

  // Initialises GTK on the default display; false when none can be opened.
  static bool OpenDisplay();

  // The application the window belongs to (its ID, activation,
  // notifications); none: a window of its own. Set before Run.
  void SetDesktopApplication(DesktopApplication* app);

  base::Error Run(const AppOptions& options) override;

  void EmitEvent(const base::Context& ctx, const std::string& name, const base::Json& payload) override;
  base::Result<std::string> OpenFileDialog(const base::Context& ctx, const std::string& title,
                                           const FileFilter& filter) override;
  void WindowMinimise(const base::Context& ctx) override;
  void WindowUnminimise(const base::Context& ctx) override;
  void WindowShow(const base::Context& ctx) override;
  void WindowSetSize(const base::Context& ctx, int width, int height) override;
  void WindowSetMinSize(const base::Context& ctx, int width, int height) override;
  void WindowSetPosition(const base::Context& ctx, int x, int y) override;
  void WindowSetAlwaysOnTop(const base::Context& ctx, bool on) override;
  void WindowCenter(const base::Context& ctx) override;
  void WindowStartMove(const base::Context& ctx) override;
  void BrowserOpenURL(const base::Context& ctx, const std::string& url) override;
  bool WindowFocused(const base::Context& ctx) override;
  void Notify(const base::Context& ctx, const std::string& tag, const std::string& title,
              const std::string& body) override;
  void AddRecentFile(const base::Context& ctx, const std::string& path) override;
  void WindowHide(const base::Context& ctx) override;
  bool HasStatusArea(const base::Context& ctx) override;
  void ShowRecordingControls(const base::Context& ctx, std::function<void()> onPause,
                             std::function<void()> onStop) override;
  void UpdateRecordingControls(const base::Context& ctx, const std::string& elapsed, bool paused) override;
  void HideRecordingControls(const base::Context& ctx) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// GTK's globs are case-sensitive; a file dialog filter should not be
// ("*.mp4" also matches "CLIP.MP4"): "*.mp4" → "*.[mM][pP]4".
std::string CaseInsensitiveGlob(const std::string& pattern);

}  // namespace korvel::platform
