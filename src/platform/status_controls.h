// platform/status_controls.h: a recording's controls in the desktop's status
// area (the icons beside the clock), so that they stay out of the recorded
// screen: Pause/Resume and Stop, and the elapsed time as the icon's label and
// the menu's first line. A StatusNotifierItem through libayatana-appindicator
// (the desktops' own protocol; the library falls back to an XEmbed tray icon
// where only such a tray runs). GTK main thread only.
#pragma once

#include <functional>
#include <string>

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkDisplay GdkDisplay;

namespace korvel::platform {

// Whether the desktop shows status icons: a StatusNotifierWatcher owns its
// name on the session bus, or an XEmbed system tray owns its selection on the
// screen. A bare X server has neither.
bool DesktopHasStatusArea(GdkDisplay* display);

class StatusControls {
 public:
  // Shown at once; each action runs on a thread of its own.
  StatusControls(std::function<void()> onPause, std::function<void()> onStop);
  ~StatusControls();  // the icon goes
  StatusControls(const StatusControls&) = delete;
  StatusControls& operator=(const StatusControls&) = delete;

  void update(const std::string& elapsed, bool paused);

 private:
  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
  GtkWidget* time_ = nullptr;
  GtkWidget* pause_ = nullptr;
  std::function<void()> onPause_, onStop_;
};

}  // namespace korvel::platform
