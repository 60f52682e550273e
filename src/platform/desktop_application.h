// platform/desktop_application.h: the studio as the desktop knows it, a
// GApplication under the AppStream ID (a GtkApplication when there is a
// window). Through the session bus it gives one studio per user (a later
// start activates the first one and ends), the desktop notifications and the
// application ID the window carries. Without a session bus none of that
// exists: OnBus() says so and the caller keeps its own single instance.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"

typedef struct _GApplication GApplication;

namespace korvel::platform {

// The AppStream ID, also the desktop file's name and the bus name.
inline constexpr const char* kApplicationId = "app.korvel.Studio";

// The bus name of the studio that keeps its settings in `settingsDir`: the
// AppStream ID for the user's own settings folder (`defaultSettingsDir`),
// the ID plus ".s<16 hex digits>" of the folder for any other, so that two
// studios with different settings (a test's own home) never take each
// other for the same one.
std::string ApplicationId(const std::string& settingsDir, const std::string& defaultSettingsDir);

class DesktopApplication {
 public:
  enum class Outcome {
    First,  // this process is the studio
    RaisedRunning,  // another studio holds the ID and was activated
  };

  ~DesktopApplication();
  DesktopApplication(const DesktopApplication&) = delete;
  DesktopApplication& operator=(const DesktopApplication&) = delete;

  // Registers `id` on the session bus. `window`: a GtkApplication (GTK must
  // be initialised), else a plain GApplication. The application is null for
  // RaisedRunning. An error only when registering fails on a working bus.
  static base::Result<std::unique_ptr<DesktopApplication>> Claim(const std::string& id, bool window,
                                                                 Outcome* outcome);

  // False when there was no session bus: no uniqueness, no notifications.
  bool OnBus() const;

  // Runs `fn` on the main context whenever a later start activates the studio.
  void OnActivate(std::function<void()> fn);

  // Sends a desktop notification (replacing the one of the same `tag`); from
  // any thread, delivered through the main context. Nothing without a bus.
  void Notify(const std::string& tag, const std::string& title, const std::string& body);

  // The GApplication (a GtkApplication when claimed with a window).
  GApplication* handle() const;

 private:
  DesktopApplication() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvel::platform
