/*
 * Carries the services' requests out to the window, the page and the desktop. Window calls need
 * both the shell and its run context, and quietly do nothing while either is absent. The context
 * and the hotkey release are copied or moved out under mu_, and the work is done after unlocking.
 * Progress reports become events, and events go the same way as other window calls.
 */
#include "app/service_host.h"

#include "base/files.h"
#include "config/folders.h"
#include "platform/open_external.h"
#include "recorder/windows.h"

namespace korvel::app {

AppEffects AppEffects::System() {
  AppEffects e;
  e.desktop = &platform::SystemDesktop();
  e.openWithDesktop = platform::OpenExternal;
  // Holds the desktop pointer by value, since `e` is a local and a reference to it would dangle
  // once it is returned.
  e.setCaptureExclusion = [desktop = e.desktop](bool excluded) {
    recorder::SetStudioCaptureExcluded(*desktop, excluded);
  };
  // Both work inside the projects folder only, from a descriptor held there.
  e.moveToTrash = [](const std::string& path) -> base::Result<platform::Removal> {
    // The folder is looked up at each call, and a failed lookup returns before anything is moved.
    TRY(std::string projects, config::ProjectsDir());
    return platform::TrashOrDelete(path, projects);
  };
  e.canTrash = platform::CanTrash;
  e.restoreFromTrash = [](const std::string& path) -> base::Error {
    TRY(std::string projects, config::ProjectsDir());
    return platform::RestoreFromTrash(path, projects);
  };
  return e;
}

ServiceHost::ServiceHost(AppEffects effects) : effects_(std::move(effects)) {}

void ServiceHost::setContext(const base::Context& ctx) {
  std::lock_guard<std::mutex> lock(mu_);
  ctx_ = ctx;
}

std::optional<base::Context> ServiceHost::shellContext() const {
  std::lock_guard<std::mutex> lock(mu_);
  return ctx_;
}

base::Context ServiceHost::baseContext() const { return shellContext().value_or(base::Context::Background()); }

// shellContext gives a copy and has already unlocked mu_ when `op` runs, so `op` may call back
// into the host without deadlocking.
void ServiceHost::withShell(const std::function<void(platform::Shell&, const base::Context&)>& op) {
  auto ctx = shellContext();
  if (!ctx || !shell_) return;
  op(*shell_, *ctx);
}

void ServiceHost::emitEvent(const std::string& name, const base::Json& payload) {
  withShell([&](platform::Shell& s, const base::Context& ctx) { s.EmitEvent(ctx, name, payload); });
}

void ServiceHost::emitProgress(const std::string& title, const std::string& detail, int percent) {
  base::Json payload = base::Json::object();
  payload["title"] = title;
  payload["detail"] = detail;
  payload["percent"] = percent;
  emitEvent(kEventProgress, payload);
}

base::ProgressFunc ServiceHost::pageProgress() {
  // The callback keeps `this`, so it must not outlive the host.
  return [this](const std::string& title, const std::string& detail, int percent) {
    emitProgress(title, detail, percent);
  };
}

bool ServiceHost::windowFocused() {
  // Stays false when there is no running shell: a missing window counts as unfocused.
  bool focused = false;
  withShell([&focused](platform::Shell& s, const base::Context& ctx) { focused = s.WindowFocused(ctx); });
  return focused;
}

void ServiceHost::notifyDesktop(const std::string& tag, const std::string& title, const std::string& body) {
  withShell([&](platform::Shell& s, const base::Context& ctx) { s.Notify(ctx, tag, title, body); });
}

void ServiceHost::addRecentFile(const std::string& path) {
  if (path.empty()) return;
  withShell([&path](platform::Shell& s, const base::Context& ctx) { s.AddRecentFile(ctx, path); });
}

void ServiceHost::showWindow() {
  withShell([](platform::Shell& s, const base::Context& ctx) {
    s.WindowUnminimise(ctx);
    s.WindowShow(ctx);
  });
}

void ServiceHost::hideFromRecording() {
  withShell([](platform::Shell& s, const base::Context& ctx) { s.WindowHide(ctx); });
}

base::Result<std::string> ServiceHost::pickFile(const std::string& title, const platform::FileFilter& filter) {
  auto ctx = shellContext();
  if (!ctx || !shell_) return std::string();
  return shell_->OpenFileDialog(*ctx, title, filter);
}

base::Error ServiceHost::removeToTrash(const std::string& resolved) {
  if (!effects_.moveToTrash) return base::RemoveAll(resolved);
  // Only the error is passed on; which kind of removal took place is dropped.
  return effects_.moveToTrash(resolved).error();
}

void ServiceHost::setStopHotkeys(std::function<void()> release) {
  // An earlier release is replaced here, not run.
  std::lock_guard<std::mutex> lock(mu_);
  stopHotkeys_ = std::move(release);
}

void ServiceHost::clearHotkeys() {
  std::function<void()> release;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Taken out under the lock and run after it, so of two calls at once only one runs the
    // release. The explicit null is needed because a moved-from std::function may hold anything.
    release = std::move(stopHotkeys_);
    stopHotkeys_ = nullptr;
  }
  if (release) release();
}

}  // namespace korvel::app
