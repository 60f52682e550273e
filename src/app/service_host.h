// app/service_host.h: what every feature service of the studio shares, made
// once by the application and handed to each service at construction: the
// window (through the shell, once it has started), the events and progress
// sent to the page, the desktop's effects, the paths the page may name, the
// one-job-per-project rule, and the F9/F10 hotkeys of whatever records.
// Nothing here belongs to one feature; the services own their own jobs.
//
// Calls come from the bridge's threads, several at once: the context and the
// hotkey release are read and replaced under a lock held only for that.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "app/containment.h"
#include "app/job_slot.h"
#include "base/context.h"
#include "base/json.h"
#include "base/progress.h"
#include "base/result.h"
#include "platform/desktop.h"
#include "platform/shell.h"
#include "platform/trash.h"
#include "project/folder.h"

namespace korvel::app {

// The window title; the recorder also finds the studio window by it.
inline constexpr const char* kWindowTitle = "KORVEL Studio";
inline constexpr int kWindowWidth = 1180, kWindowHeight = 760;
inline constexpr int kWindowMinWidth = 960, kWindowMinHeight = 640;

inline constexpr const char* kEventProgress = "studio:progress";
inline constexpr const char* kEventHotkeyPause = "studio:hotkey:pause";
inline constexpr const char* kEventHotkeyStop = "studio:hotkey:stop";
inline constexpr const char* kEventAutopilotNeedsUser = "studio:autopilot:needs_user";
// A recording ended without a stop: {"error": why, "result": what was kept, or null}.
inline constexpr const char* kEventRecordingEnded = "studio:recording:ended";
// The disk holds only a few minutes more of the recording (at its start: under
// 10; while it records: under 2): {"minutes_left": 1.6, "message": ...}.
inline constexpr const char* kEventRecordingLowSpace = "studio:recording:low_space";
// A source stopped while the screen goes on: {"message": ...}.
inline constexpr const char* kEventRecordingSourceLost = "studio:recording:source_lost";
// An interrupted recording was finished at start: {"message": ...}.
inline constexpr const char* kEventRecordingRecovered = "studio:recording:recovered";

// What the application does outside itself, replaceable in tests.
struct AppEffects {
  // The window system's services (windows, capture exclusion, hotkeys).
  platform::Desktop* desktop = nullptr;
  // Opens a folder, a file or an address with the desktop (detached).
  std::function<base::Error(const std::string& target)> openWithDesktop;
  // Keeps the studio window out of screen capture, or stops doing so.
  std::function<void(bool excluded)> setCaptureExclusion;
  // The user's Trash (platform/trash.h). Without them a deletion is final.
  std::function<base::Result<platform::Removal>(const std::string& path)> moveToTrash;
  std::function<bool(const std::string& path)> canTrash;
  std::function<base::Error(const std::string& path)> restoreFromTrash;
  // The time new project folders are named by; the system clock when empty.
  project::Clock clock;

  // The real ones: the system desktop and "xdg-open".
  static AppEffects System();
};

class ServiceHost {
 public:
  explicit ServiceHost(AppEffects effects);
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // The shell whose window and events the services use (set before it runs),
  // and its run context (from its start; none before).
  void setShell(platform::Shell* shell) { shell_ = shell; }
  void setContext(const base::Context& ctx);
  std::optional<base::Context> shellContext() const;
  // The shell's context, or the background before startup.
  base::Context baseContext() const;
  // Runs `op` with the shell and its context, when both are there.
  void withShell(const std::function<void(platform::Shell&, const base::Context&)>& op);

  const AppEffects& effects() const { return effects_; }
  PathGuard& paths() { return paths_; }
  // One render, dub render, guide export or analysis per project, whichever
  // service starts it.
  ProjectJobs& projectJobs() { return projectJobs_; }

  // To the page.
  void emitEvent(const std::string& name, const base::Json& payload);
  void emitProgress(const std::string& title, const std::string& detail, int percent);
  // A progress callback that forwards every report to emitProgress.
  base::ProgressFunc pageProgress();

  // The window and the desktop (nothing happens before the shell has started).
  bool windowFocused();
  void notifyDesktop(const std::string& tag, const std::string& title, const std::string& body);
  // An output (final video, dub, guide PDF) among the desktop's recent files.
  void addRecentFile(const std::string& path);
  // Back on the screen, in front (unminimised and shown).
  void showWindow();
  // Off the screen a run records: unmapped, not minimised, so that no frame
  // holds the studio, with or without a window manager.
  void hideFromRecording();
  // The file the user picks in the shell's dialog; "" when cancelled or
  // before the shell has started.
  base::Result<std::string> pickFile(const std::string& title, const platform::FileFilter& filter);

  // Moves a checked folder to the Trash (or deletes it where there is none).
  base::Error removeToTrash(const std::string& resolved);

  // The stop of the global hotkeys of whatever records now (a recording or
  // an Autopilot run); clearHotkeys releases them.
  void setStopHotkeys(std::function<void()> release);
  void clearHotkeys();

 private:
  mutable std::mutex mu_;  // guards the two fields below
  std::optional<base::Context> ctx_;
  std::function<void()> stopHotkeys_;
  AppEffects effects_;
  platform::Shell* shell_ = nullptr;
  PathGuard paths_;
  ProjectJobs projectJobs_;
};

}  // namespace korvel::app
