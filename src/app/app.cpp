#include "app/app.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "api/client.h"
#include "app/leftovers.h"
#include "app/recovery.h"
#include "app/workspace.h"
#include "autopilot/runner.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "base/web_address.h"
#include "config/folders.h"
#include "dubbing/service.h"
#include "eduguide/generator.h"
#include "eduguide/pdf_print.h"
#include "media/ffmpeg.h"
#include "platform/open_external.h"
#include "project/files.h"
#include "project/script_file.h"
#include "recorder/devices.h"
#include "recorder/portal_shortcuts.h"
#include "recorder/service.h"
#include "recorder/session_journal.h"
#include "recorder/windows.h"
#include "render/assembler.h"

namespace korvel::app {
namespace {

// "01:02:03" for 3723.4 s: the recording's time as the page shows it.
std::string elapsedClock(double seconds) {
  const long total = seconds > 0 ? static_cast<long>(seconds) : 0;
  return fmt::format("{:02}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

}  // namespace

AppEffects AppEffects::System() {
  AppEffects e;
  e.desktop = &platform::SystemDesktop();
  e.openWithDesktop = platform::OpenExternal;
  e.setCaptureExclusion = [desktop = e.desktop](bool excluded) {
    recorder::SetStudioCaptureExcluded(*desktop, excluded);
  };
  // Both work inside the projects folder only, from a descriptor held there.
  e.moveToTrash = [](const std::string& path) -> base::Result<platform::Removal> {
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

AppServices AppServices::Wire(config::Store cfg, std::shared_ptr<api::Client> client,
                              std::shared_ptr<recorder::Service> recorder, platform::Desktop* desktop) {
  autopilot::RunnerConfig runnerConfig;
  runnerConfig.desktop = desktop;
  auto runner = std::make_shared<autopilot::Runner>(*client, *recorder, runnerConfig);
  auto guides = std::make_shared<eduguide::Generator>(client);
  auto dubs = std::make_shared<dubbing::Service>(client, std::make_shared<render::Assembler>());
  return {std::move(cfg),    std::move(client), std::move(recorder), std::make_shared<render::Assembler>(),
          std::move(runner), std::move(guides), std::move(dubs)};
}

App::App(AppServices services, AppEffects effects)
    : cfg_(std::move(services.cfg)),
      client_(std::move(services.client)),
      recorder_(std::move(services.recorder)),
      renderer_(std::move(services.renderer)),
      autopilot_(std::move(services.autopilot)),
      eduGuide_(std::move(services.eduGuide)),
      dubbing_(std::move(services.dubbing)),
      effects_(std::move(effects)) {
  if (!client_ || !recorder_ || !renderer_ || !autopilot_ || !eduGuide_ || !dubbing_) {
    std::fputs("KORVEL Studio: the application was built without one of its services\n", stderr);
    std::abort();
  }
}

App::~App() {
  stopControlsTicker();
  if (effects_.desktop) effects_.desktop->SetOnConnectionLost(nullptr);
  recorder_->setOnSessionEnded(nullptr);  // the recorder may outlive the application
  recorder_->setOnLowSpace(nullptr);
  recorder_->setOnSourceLost(nullptr);
  if (recovery_.joinable()) recovery_.join();  // it may hand recordings to pending_
  endPending();
  releaseStudioLock(studioLock_);
}

void App::removeDeadRunLeftovers() {
  // Only the first studio of this user sweeps its folders: a second window
  // must not take the temporaries of the first one's running jobs.
  if (studioLock_ < 0) studioLock_ = acquireStudioLock(config::AppConfigDir());
  if (studioLock_ >= 0) {
    LeftoverFolders folders;
    auto projects = config::ProjectsDir();
    if (projects.ok()) folders.projectsDir = projects.value();
    folders.settingsDirs = {config::AppConfigDir(), config::BrandAssetsDir()};
    (void)removeLeftovers(folders);
  }
  std::error_code ec;
  const std::string temp = std::filesystem::temp_directory_path(ec).string();
  (void)eduguide::RemoveStalePdfProfiles(ec ? "/tmp" : temp, processStartTime());
}

std::optional<base::Context> App::shellContext() const {
  std::lock_guard<std::mutex> lock(ctx_mu_);
  return ctx_;
}

void App::startup(const base::Context& ctx) {
  {
    std::lock_guard<std::mutex> lock(ctx_mu_);
    ctx_ = ctx;
  }
  removeDeadRunLeftovers();
  recorder_->setOnSessionEnded([this](const base::Error& why, const base::Result<recorder::RecordingResult>& kept) {
    recordingEnded(why, kept);
  });
  // Without a window (the headless shell) the studio goes on once the display has gone.
  if (effects_.desktop) effects_.desktop->SetOnConnectionLost([this] { base::LogLine(displayLost()); });
  recorder_->setOnSourceLost([this](const std::string& message) {
    base::Json payload = base::Json::object();
    payload["message"] = message;
    emitEvent(kEventRecordingSourceLost, payload);
  });
  recorder_->setOnLowSpace([this](double minutes, const std::string& message) {
    base::Json payload = base::Json::object();
    payload["minutes_left"] = std::round(minutes * 10) / 10;
    payload["message"] = message;
    emitEvent(kEventRecordingLowSpace, payload);
  });
  {
    std::lock_guard<std::mutex> lock(pendingMu_);
    if (!pending_) pending_ = std::make_unique<PendingRecordings>([this](const std::string& m) { noteRecovered(m); });
  }
  // Finishing a killed recording (joins and a proxy) must not hold the window.
  if (!recovery_.joinable()) recovery_ = std::thread([this, ctx] { recoverRecordings(ctx); });
  auto state = cfg_.Load();
  if (!state.ok()) return;  // unreadable settings: stay disconnected
  if (state->connected()) client_->Configure(state->tenant_url, state->access_token);
}

void App::startBatch(const base::Context& ctx) {
  {
    std::lock_guard<std::mutex> lock(ctx_mu_);
    ctx_ = ctx;
  }
  auto state = cfg_.Load();
  if (state.ok() && state->connected()) client_->Configure(state->tenant_url, state->access_token);
}

base::Context App::baseContext() const { return shellContext().value_or(base::Context::Background()); }

void App::recoverRecordings(const base::Context& ctx) {
  auto projects = config::ProjectsDir();
  if (!projects.ok()) return;
  for (const auto& message : recoverInterruptedRecordings(ctx, projects.value())) noteRecovered(message);
  // Those the disk has no room for yet are finished once it has.
  for (const auto& name : base::ListDir(projects.value())) {
    waitForRoom(base::JoinPath(projects.value(), name), false);
  }
}

void App::noteRecovered(const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(job_mu_);
    recoveryNotice_ = recoveryNotice_.empty() ? message : recoveryNotice_ + " · " + message;
  }
  base::Json payload = base::Json::object();
  payload["message"] = message;
  emitEvent(kEventRecordingRecovered, payload);
}

void App::waitForRoom(const std::string& projectDir, bool ended) {
  if (projectDir.empty()) return;
  if (!base::IsRegularFile(base::JoinPath(projectDir, project::kSessionJournalFile))) return;
  if (!ended && !recorder::IsInterrupted(projectDir, static_cast<int64_t>(std::time(nullptr)))) return;
  std::lock_guard<std::mutex> lock(pendingMu_);
  if (pending_) pending_->add(baseContext(), projectDir);
}

void App::endPending() {
  std::unique_ptr<PendingRecordings> gone;
  {
    std::lock_guard<std::mutex> lock(pendingMu_);
    gone = std::move(pending_);
  }
}

void App::recordingEnded(const base::Error& why, const base::Result<recorder::RecordingResult>& kept) {
  clearHotkeys();
  returnFromRecording();
  base::Json payload = base::Json::object();
  const bool waits = !kept.ok() && base::IsRegularFile(base::JoinPath(kept->project_dir, project::kSessionJournalFile));
  // Kept but not joined (a full disk): the cause says so, and it is finished once there is room.
  payload["error"] = kept.ok() ? why.text() : why.text() + (waits ? "; " + kept.error().text() : kNothingLeftToPlay);
  if (waits) waitForRoom(kept->project_dir, true);
  payload["result"] = kept.ok() ? kept->toJson() : base::Json(nullptr);
  emitEvent(kEventRecordingEnded, payload);
}

std::string App::displayLost() {
  std::call_once(displayLostOnce_, [this] {
    const std::string screen = effects_.desktop ? effects_.desktop->ScreenName() : "";
    // The capture ended with the display; the watch task may be finishing it already.
    if (recorder_->IsRecording()) (void)recorder_->StopAndFinalize(baseContext());
    recorder_->WaitForFinishes();
    std::string dir;
    {
      std::lock_guard<std::mutex> lock(job_mu_);
      dir = recordingDir_;
    }
    const bool kept = !dir.empty() && base::PathExists(base::JoinPath(dir, project::kRawCaptureFile));
    displayLostLine_ = kept ? fmt::sprintf(kDisplayLostKeptFmt, screen, dir) : fmt::sprintf(kDisplayLostFmt, screen);
  });
  return displayLostLine_;
}

void App::shutdown(const base::Context&) {
  stopAutopilotJob();
  dubbingJob_.Cancel();
  // Long jobs end with the window: their children must not outlive it.
  projectJobs_.CancelIf([](const std::string&) { return true; });
  narrationJobs_.CancelIf([](const std::string&) { return true; });
  cancellableCalls_.CancelAll();
  if (recovery_.joinable()) recovery_.join();  // a recovery still running is let finish
  clearHotkeys();
  stopControlsTicker();
  recorder_->setOnSessionEnded(nullptr);  // the page is going: nothing left to tell
  recorder_->setOnLowSpace(nullptr);
  recorder_->setOnSourceLost(nullptr);
  endPending();  // what still waits for room is finished at the next start
  (void)recorder_->Stop();  // a recording in progress is finished at the next start
}

AppStatus App::GetStatus() {
  config::State state = cfg_.Load().value();  // fields that could not be read stay empty
  AppStatus s;
  s.connected = state.connected();
  s.tenant_url = state.tenant_url;
  s.user_name = state.user_name;
  s.tenant_name = state.tenant_name;
  s.last_autopilot_url = state.last_autopilot_url;
  s.ffmpeg_path = media::DetectFFmpeg();
  s.ffmpeg_ready = !s.ffmpeg_path.empty();
  s.is_recording = recorder_->IsRecording();
  s.demo_cloud_url = demoCloudURL;
  {
    // Said once: the first status after the recovery carries it.
    std::lock_guard<std::mutex> lock(job_mu_);
    s.recovered_recording = std::move(recoveryNotice_);
    recoveryNotice_.clear();
  }
  return s;
}

base::Result<AppStatus> App::finishLogin(const base::Result<api::LoginResponse>& login) {
  if (!login.ok()) return base::Result<AppStatus>(GetStatus(), login.error());
  // A fresh state: the brand kit and the last Autopilot address of another
  // session are not carried over.
  config::State state;
  state.tenant_url = login->tenant_url;
  state.tenant_name = login->tenant_name;
  state.user_name = login->user_name;
  state.access_token = login->access_token;
  if (base::Error err = cfg_.Save(state)) {
    return base::Result<AppStatus>(GetStatus(), base::Errorf(kErrSaveSessionFmt, err));
  }
  client_->Configure(login->tenant_url, login->access_token);
  return GetStatus();
}

base::Result<AppStatus> App::ConnectTenant(const std::string& tenantURL, const std::string& email,
                                           const std::string& password) {
  JobGroup::Job job = cancellableCalls_.Start(baseContext());
  return finishLogin(endedByUser(client_->Login(job.ctx(), tenantURL, email, password), job, kLoginCanceled));
}

base::Result<AppStatus> App::ConnectWithCode(const std::string& code, const std::string& serverURL) {
  JobGroup::Job job = cancellableCalls_.Start(baseContext());
  return finishLogin(endedByUser(client_->LoginWithCode(job.ctx(), serverURL, code), job, kLoginCanceled));
}

base::Error App::DisconnectTenant() {
  client_->Configure("", "");
  return cfg_.Clear();
}

base::Result<api::MeResponse> App::GetAccountInfo() {
  JobGroup::Job job = cancellableCalls_.Start(baseContext());
  return endedByUser(client_->GetMe(job.ctx()), job, kAccountInfoCanceled);
}

base::Result<std::vector<std::string>> App::ListOpenWindows() {
  if (!effects_.desktop) return std::vector<std::string>{};
  return recorder::ListOpenWindows(*effects_.desktop);
}

recorder::CaptureLimits App::GetCaptureLimits() {
  if (!effects_.desktop) return recorder::captureLimitsFor(recorder::DisplaySession::X11);
  const recorder::DisplaySession session = recorder::CurrentDisplaySession(*effects_.desktop);
  const bool portalKeys = session == recorder::DisplaySession::Wayland && recorder::PortalOffersGlobalShortcuts();
  recorder::CaptureLimits limits = recorder::captureLimitsFor(session, portalKeys);
  limits.status_area = false;
  withShell([&](platform::Shell& s, const base::Context& ctx) { limits.status_area = s.HasStatusArea(ctx); });
  return limits;
}

recorder::MediaDevices App::ListMediaDevices() {
  return recorder::ListMediaDevices(shellContext().value_or(base::Context::Background()));
}

void App::withShell(const std::function<void(platform::Shell&, const base::Context&)>& op) {
  auto ctx = shellContext();
  if (!ctx || !shell_) return;
  op(*shell_, *ctx);
}

bool App::windowFocused() {
  bool focused = false;
  withShell([&focused](platform::Shell& s, const base::Context& ctx) { focused = s.WindowFocused(ctx); });
  return focused;
}

void App::notifyDesktop(const std::string& tag, const std::string& title, const std::string& body) {
  withShell([&](platform::Shell& s, const base::Context& ctx) { s.Notify(ctx, tag, title, body); });
}

void App::addRecentFile(const std::string& path) {
  if (path.empty()) return;
  withShell([&path](platform::Shell& s, const base::Context& ctx) { s.AddRecentFile(ctx, path); });
}

void App::MinimizeApp() {
  withShell([](platform::Shell& s, const base::Context& ctx) { s.WindowMinimise(ctx); });
}

// Off the screen while the Autopilot records it: unmapped, not minimised, so
// that no frame holds the studio, with or without a window manager.
void App::hideFromRecording() {
  withShell([](platform::Shell& s, const base::Context& ctx) { s.WindowHide(ctx); });
}

void App::RestoreApp() {
  withShell([](platform::Shell& s, const base::Context& ctx) { s.WindowUnminimise(ctx); });
}

void App::EnterFloatingBar() {
  withShell([this](platform::Shell& s, const base::Context& ctx) {
    s.WindowUnminimise(ctx);
    s.WindowSetMinSize(ctx, 420, 96);
    s.WindowSetSize(ctx, 520, 112);
    s.WindowSetPosition(ctx, 40, 24);
    s.WindowSetAlwaysOnTop(ctx, true);
    s.WindowShow(ctx);
    if (effects_.setCaptureExclusion) effects_.setCaptureExclusion(true);
  });
}

void App::ExitFloatingBar() {
  withShell([this](platform::Shell& s, const base::Context& ctx) {
    if (effects_.setCaptureExclusion) effects_.setCaptureExclusion(false);
    s.WindowSetAlwaysOnTop(ctx, false);
    s.WindowSetMinSize(ctx, kWindowMinWidth, kWindowMinHeight);
    s.WindowSetSize(ctx, kWindowWidth, kWindowHeight);
    s.WindowCenter(ctx);
  });
}

void App::LeaveRecordedArea() {
  withShell([this](platform::Shell& s, const base::Context& ctx) {
    if (s.HasStatusArea(ctx)) {
      stopControlsTicker();
      // The same events as F9 and F10: the page decides whether F9 pauses or resumes.
      s.ShowRecordingControls(
          ctx, [this] { emitEvent(kEventHotkeyPause, nullptr); }, [this] { emitEvent(kEventHotkeyStop, nullptr); });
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

void App::stopControlsTicker(bool wait) {
  {
    std::lock_guard<std::mutex> lock(controls_mu_);
    controlsShown_ = false;
  }
  controls_cv_.notify_all();
  if (wait && controlsTicker_.joinable()) controlsTicker_.join();
}

void App::returnFromRecording() {
  // Not waited for: this may run on the recorder's watch task, which the
  // ticker's read of the recorder could be waiting on. It ends at its next tick.
  stopControlsTicker(/*wait=*/false);
  withShell([this](platform::Shell& s, const base::Context& ctx) {
    s.HideRecordingControls(ctx);
    s.WindowUnminimise(ctx);
    s.WindowShow(ctx);
  });
  // Asked of the window manager on the user's behalf too, as a pager does: the
  // program that was recorded has the focus, and some managers keep it there otherwise.
  if (effects_.desktop && shellContext()) {
    if (auto w = effects_.desktop->FindWindowByTitle(kWindowTitle)) effects_.desktop->BringToFront(*w);
  }
}

void App::OpenExternalURL(const std::string& url) {
  std::string trimmed = base::TrimSpace(url);
  if (trimmed.empty()) return;
  // Only web addresses: a page must not make the desktop run other schemes.
  if (!base::IsWebAddress(trimmed)) return;
  withShell([&](platform::Shell& s, const base::Context& ctx) { s.BrowserOpenURL(ctx, trimmed); });
}

// The desktop opens only what exists inside the studio's own folders, given
// as an absolute path: no address, scheme or option reaches "xdg-open".
base::Error App::OpenFolder(const std::string& path) {
  if (path.empty()) return {};
  TRY(std::string target, paths_.openable(path));
  return effects_.openWithDesktop(target);
}

base::Error App::PlayVideo(const std::string& path) {
  if (path.empty()) return {};
  TRY(std::string target, paths_.openable(path));
  return effects_.openWithDesktop(target);
}

base::Error App::OpenLocalFile(const std::string& path) {
  if (base::TrimSpace(path).empty()) return {};
  TRY(std::string target, paths_.openable(path));
  return effects_.openWithDesktop(target);
}

base::Result<std::vector<ProjectSummary>> App::ListProjects() { return app::ListProjects(); }
base::Result<api::ScriptResponse> App::LoadProjectScript(const std::string& projectDir) {
  TRY(std::string dir, paths_.projectFolder(projectDir));
  return project::LoadProjectScript(dir);
}
base::Error App::SaveScript(const std::string& projectDir, const api::ScriptResponse& script) {
  TRY(std::string dir, paths_.projectFolder(projectDir));
  for (const auto& seg : script.segments) RETURN_IF_ERROR(paths_.inputFile(seg.audio_path).error());
  return project::SaveScript(dir, script);
}

void App::bindServices(platform::MethodTable& table) { stepMedia_.bindMethods(table); }

platform::LocalReply App::localMediaHandler(const platform::LocalRequest& req) {
  if (req.path != "/local-media") return platform::LocalReply::NotFound();
  std::string path = req.param("path");
  if (path.empty()) return platform::LocalReply::Text(400, kMediaPathRequired);
  auto projects = config::ProjectsDir();
  if (!projects.ok()) return platform::LocalReply::Text(500, kMediaBaseUnavailable);
  // Links are resolved before comparing: a link inside the projects folder
  // that points elsewhere is outside. The brand assets folder is served too,
  // so the brand kit preview can show the logo downloaded from the tenant.
  // The resolved path is both the one checked and the one served.
  const std::string resolved = base::ResolvePath(path);
  if (!base::IsInsideFolder(resolved, projects.value()) && !base::IsInsideFolder(resolved, config::BrandAssetsDir())) {
    return platform::LocalReply::Text(403, kMediaAccessDenied);
  }
  // The bridge checks the opened file against the same folders, so a link
  // swapped after this check cannot lead out of them.
  return platform::LocalReply::Serve(resolved, {projects.value(), config::BrandAssetsDir()});
}

void App::emitEvent(const std::string& name, const base::Json& payload) {
  withShell([&](platform::Shell& s, const base::Context& ctx) { s.EmitEvent(ctx, name, payload); });
}

void App::emitProgress(const std::string& title, const std::string& detail, int percent) {
  base::Json payload = base::Json::object();
  payload["title"] = title;
  payload["detail"] = detail;
  payload["percent"] = percent;
  emitEvent(kEventProgress, payload);
}

void App::clearHotkeys() {
  std::function<void()> release;
  {
    std::lock_guard<std::mutex> lock(job_mu_);
    release = std::move(stopHotkeys_);
    stopHotkeys_ = nullptr;
  }
  if (release) release();
}

void App::setStopHotkeys(std::function<void()> release) {
  std::lock_guard<std::mutex> lock(job_mu_);
  stopHotkeys_ = std::move(release);
}

void App::setCancelDubbing(base::CancelFunc cancel) { dubbingJob_.Hold(std::move(cancel)); }

void App::clearCancelDubbing() { dubbingJob_.Cancel(); }

void App::setCancelAutopilot(base::CancelFunc cancel) { autopilotJob_.Hold(std::move(cancel)); }

void App::setUserContinueQueue(std::shared_ptr<ContinueQueue> queue) {
  std::lock_guard<std::mutex> lock(job_mu_);
  userContinueCh_ = std::move(queue);
}

std::shared_ptr<ContinueQueue> App::userContinueQueue() {
  std::lock_guard<std::mutex> lock(job_mu_);
  return userContinueCh_;
}

void App::stopAutopilotJob() {
  if (auto queue = userContinueQueue()) queue->TryPut(false);
  autopilotJob_.Cancel();
}

}  // namespace korvel::app
