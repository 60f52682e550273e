// Manual recording with its hotkeys, and the window's moves around it.
#include "app/recording_service.h"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>

#include "app/bind_method.h"
#include "app/workspace.h"
#include "recorder/devices.h"
#include "recorder/hotkeys.h"
#include "recorder/portal_shortcuts.h"
#include "recorder/service.h"
#include "recorder/windows.h"

namespace korvel::app {
namespace {

// "01:02:03" for 3723.4 s: the recording's time as the page shows it.
std::string elapsedClock(double seconds) {
  const long total = seconds > 0 ? static_cast<long>(seconds) : 0;
  return fmt::format("{:02}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

}  // namespace

RecordingService::RecordingService(ServiceHost& host, std::shared_ptr<recorder::Service> recorder)
    : host_(host), recorder_(std::move(recorder)) {}

void RecordingService::AddMethods(platform::MethodTable& table) {
  using binding::bind;
  table.insert(table.end(), {
                                bind(*this, "ListOpenWindows", &RecordingService::ListOpenWindows),
                                bind(*this, "ListMediaDevices", &RecordingService::ListMediaDevices),
                                bind(*this, "GetCaptureLimits", &RecordingService::GetCaptureLimits),
                                bind(*this, "MinimizeApp", &RecordingService::MinimizeApp),
                                bind(*this, "RestoreApp", &RecordingService::RestoreApp),
                                bind(*this, "EnterFloatingBar", &RecordingService::EnterFloatingBar),
                                bind(*this, "ExitFloatingBar", &RecordingService::ExitFloatingBar),
                                bind(*this, "LeaveRecordedArea", &RecordingService::LeaveRecordedArea),
                                bind(*this, "StartRecording", &RecordingService::StartRecording),
                                bind(*this, "PauseRecording", &RecordingService::PauseRecording),
                                bind(*this, "ResumeRecording", &RecordingService::ResumeRecording),
                                bind(*this, "StopRecording", &RecordingService::StopRecording),
                            });
}

bool RecordingService::isRecording() const { return recorder_->IsRecording(); }

base::Result<std::string> RecordingService::StartRecording(const recorder::Options& opts) {
  const base::Context ctx = host_.baseContext();
  TRY(std::string dir, newProjectDir(host_.effects().clock));
  if (base::Error err = recorder_->Start(ctx, dir, opts)) {
    // A recording that cannot start leaves no folder (only an empty one is
    // removed: two projects made in the same second share their folder).
    ::rmdir(dir.c_str());
    returnFromRecording();  // the window had left the screen for it
    return err;
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    recordingDir_ = dir;
  }
  host_.clearHotkeys();
  if (platform::Desktop* desktop = host_.effects().desktop) {
    // Only events: the page decides whether F9 pauses or resumes.
    host_.setStopHotkeys(recorder::StartHotkeys(
        *desktop, [this] { host_.emitEvent(kEventHotkeyPause, nullptr); },
        [this] { host_.emitEvent(kEventHotkeyStop, nullptr); }));
  }
  return dir;
}

base::Error RecordingService::PauseRecording() { return recorder_->Pause(); }

base::Error RecordingService::ResumeRecording() { return recorder_->Resume(host_.baseContext()); }

base::Result<recorder::RecordingResult> RecordingService::StopRecording() {
  host_.clearHotkeys();
  // In front again at once, on the project being finished (the page shows it).
  returnFromRecording();
  auto r = recorder_->StopAndFinalize(host_.baseContext());
  if (!r.ok()) waitForRoom(r->project_dir, true);  // a full disk: finished once there is room
  return r;
}

base::Result<std::vector<std::string>> RecordingService::ListOpenWindows() {
  if (!host_.effects().desktop) return std::vector<std::string>{};
  return recorder::ListOpenWindows(*host_.effects().desktop);
}

recorder::CaptureLimits RecordingService::GetCaptureLimits() {
  platform::Desktop* desktop = host_.effects().desktop;
  if (!desktop) return recorder::CaptureLimitsFor(recorder::DisplaySession::X11);
  const recorder::DisplaySession session = recorder::CurrentDisplaySession(*desktop);
  const bool portalKeys = session == recorder::DisplaySession::Wayland && recorder::PortalOffersGlobalShortcuts();
  recorder::CaptureLimits limits = recorder::CaptureLimitsFor(session, portalKeys);
  limits.status_area = false;
  host_.withShell([&](platform::Shell& s, const base::Context& ctx) { limits.status_area = s.HasStatusArea(ctx); });
  return limits;
}

recorder::MediaDevices RecordingService::ListMediaDevices() { return recorder::ListMediaDevices(host_.baseContext()); }

void RecordingService::MinimizeApp() {
  host_.withShell([](platform::Shell& s, const base::Context& ctx) { s.WindowMinimise(ctx); });
}

void RecordingService::RestoreApp() {
  host_.withShell([](platform::Shell& s, const base::Context& ctx) { s.WindowUnminimise(ctx); });
}

void RecordingService::EnterFloatingBar() {
  host_.withShell([this](platform::Shell& s, const base::Context& ctx) {
    s.WindowUnminimise(ctx);
    s.WindowSetMinSize(ctx, 420, 96);
    s.WindowSetSize(ctx, 520, 112);
    s.WindowSetPosition(ctx, 40, 24);
    s.WindowSetAlwaysOnTop(ctx, true);
    s.WindowShow(ctx);
    if (host_.effects().setCaptureExclusion) host_.effects().setCaptureExclusion(true);
  });
}

void RecordingService::ExitFloatingBar() {
  host_.withShell([this](platform::Shell& s, const base::Context& ctx) {
    if (host_.effects().setCaptureExclusion) host_.effects().setCaptureExclusion(false);
    s.WindowSetAlwaysOnTop(ctx, false);
    s.WindowSetMinSize(ctx, kWindowMinWidth, kWindowMinHeight);
    s.WindowSetSize(ctx, kWindowWidth, kWindowHeight);
    s.WindowCenter(ctx);
  });
}

void RecordingService::LeaveRecordedArea() {
  host_.withShell([this](platform::Shell& s, const base::Context& ctx) {
    if (s.HasStatusArea(ctx)) {
      stopControlsTicker();
      // The same events as F9 and F10: the page decides whether F9 pauses or resumes.
      s.ShowRecordingControls(
          ctx, [this] { host_.emitEvent(kEventHotkeyPause, nullptr); },
          [this] { host_.emitEvent(kEventHotkeyStop, nullptr); });
      {
        std::lock_guard<std::mutex> lock(controls_mu_);
        controlsShown_ = true;
      }
      controlsTicker_ = std::thread([this, &s, ctx] {
        std::unique_lock<std::mutex> lock(controls_mu_);
        while (controlsShown_) {
          lock.unlock();
          s.UpdateRecordingControls(ctx, elapsedClock(recorder_->ElapsedSeconds()), recorder_->IsPaused());
          lock.lock();
          controls_cv_.wait_for(lock, std::chrono::milliseconds(500), [this] { return !controlsShown_; });
        }
      });
    }
    s.WindowHide(ctx);
  });
}

void RecordingService::stopControlsTicker(bool wait) {
  {
    std::lock_guard<std::mutex> lock(controls_mu_);
    controlsShown_ = false;
  }
  controls_cv_.notify_all();
  if (wait && controlsTicker_.joinable()) controlsTicker_.join();
}

void RecordingService::returnFromRecording() {
  // Not waited for: this may run on the recorder's watch task, which the
  // ticker's read of the recorder could be waiting on. It ends at its next tick.
  stopControlsTicker(/*wait=*/false);
  host_.withShell([](platform::Shell& s, const base::Context& ctx) {
    s.HideRecordingControls(ctx);
    s.WindowUnminimise(ctx);
    s.WindowShow(ctx);
  });
  // Asked of the window manager on the user's behalf too, as a pager does: the
  // program that was recorded has the focus, and some managers keep it there otherwise.
  platform::Desktop* desktop = host_.effects().desktop;
  if (desktop && host_.shellContext()) {
    if (auto w = desktop->FindWindowByTitle(kWindowTitle)) desktop->BringToFront(*w);
  }
}

}  // namespace korvel::app
