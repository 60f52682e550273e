#include "app/app.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "api/client.h"
#include "app/bind_method.h"
#include "app/leftovers.h"
#include "app/script_edit_service.h"
#include "app/step_media_service.h"
#include "autopilot/runner.h"
#include "base/log.h"
#include "config/folders.h"
#include "dubbing/service.h"
#include "eduguide/generator.h"
#include "eduguide/pdf_print.h"
#include "media/ffmpeg.h"
#include "recorder/service.h"
#include "render/assembler.h"

namespace korvel::app {
namespace {

// The status the page polls; the recovery notice is said once.
AppStatus studioStatus(const config::Store& cfg, RecordingService& recording, const std::string& demoCloudURL) {
  config::State state = cfg.Load().value();  // fields that could not be read stay empty
  AppStatus s;
  s.connected = state.connected();
  s.tenant_url = state.tenant_url;
  s.user_name = state.user_name;
  s.tenant_name = state.tenant_name;
  s.last_autopilot_url = state.last_autopilot_url;
  s.ffmpeg_path = media::DetectFFmpeg();
  s.ffmpeg_ready = !s.ffmpeg_path.empty();
  s.is_recording = recording.isRecording();
  s.demo_cloud_url = demoCloudURL;
  s.recovered_recording = recording.takeRecoveryNotice();
  return s;
}

}  // namespace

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

AppParts AppParts::Wire(AppServices services, AppEffects effects, AppOptions options) {
  if (!services.client || !services.recorder || !services.renderer || !services.autopilot || !services.eduGuide ||
      !services.dubbing) {
    std::fputs("KORVEL Studio: the application was built without one of its services\n", stderr);
    std::abort();
  }
  AppParts parts(std::move(services), std::move(options));
  const AppServices& s = parts.services;
  parts.host = std::make_shared<ServiceHost>(std::move(effects));
  ServiceHost& host = *parts.host;
  auto recording = std::make_shared<RecordingService>(host, s.recorder);
  auto status = [cfg = s.cfg, recording, demo = parts.options.demoCloudURL] {
    return studioStatus(cfg, *recording, demo);
  };
  // One line per feature service, in the order they start and shut down (the
  // Autopilot first: its run holds the recorder; the recording last).
  parts.autopilot = parts.add(std::make_shared<AutopilotService>(host, s.cfg, s.autopilot));
  parts.dubbing = parts.add(std::make_shared<DubbingService>(host, s.cfg, s.dubbing));
  parts.production = parts.add(
      std::make_shared<ProductionService>(host, s.cfg, s.client, s.renderer, parts.options.narrationRetryPause));
  parts.guides = parts.add(std::make_shared<GuideService>(host, s.eduGuide));
  parts.brandKit = parts.add(std::make_shared<BrandKitService>(host, s.cfg, s.client));
  parts.workspace = parts.add(std::make_shared<WorkspaceService>(host));
  parts.add(std::make_shared<ScriptEditService>(host));
  parts.add(std::make_shared<StepMediaService>(host));
  parts.account = parts.add(std::make_shared<AccountService>(host, s.cfg, s.client, status));
  parts.recording = parts.add(recording);
  return parts;
}

App::App(AppServices services, AppEffects effects, AppOptions options)
    : App(AppParts::Wire(std::move(services), std::move(effects), std::move(options))) {}

App::App(AppParts parts) : parts_(std::move(parts)) {}

App::~App() {
  if (const AppEffects& effects = parts_.host->effects(); effects.desktop)
    effects.desktop->SetOnConnectionLost(nullptr);
  ReleaseStudioLock(studioLock_);
}

void App::setShell(platform::Shell* shell) { parts_.host->setShell(shell); }

void App::removeDeadRunLeftovers() {
  // Only the first studio of this user sweeps its folders: a second window
  // must not take the temporaries of the first one's running jobs.
  if (studioLock_ < 0) studioLock_ = AcquireStudioLock(config::AppConfigDir());
  if (studioLock_ >= 0) {
    LeftoverFolders folders;
    auto projects = config::ProjectsDir();
    if (projects.ok()) folders.projectsDir = projects.value();
    folders.settingsDirs = {config::AppConfigDir(), config::BrandAssetsDir()};
    RemoveLeftovers(folders);  // tidying at start: what stays is tried again at the next start
  }
  std::error_code ec;
  const std::string temp = std::filesystem::temp_directory_path(ec).string();
  // Tidying at start: what stays is tried again at the next start.
  eduguide::RemoveStalePdfProfiles(ec ? "/tmp" : temp, ProcessStartTime());
}

void App::restoreSession() {
  auto state = parts_.services.cfg.Load();
  if (!state.ok()) return;  // unreadable settings: stay disconnected
  if (state->connected()) parts_.services.client->Configure(state->tenant_url, state->access_token);
}

void App::startup(const base::Context& ctx) {
  parts_.host->setContext(ctx);
  removeDeadRunLeftovers();
  // Without a window (the headless shell) the studio goes on once the display has gone.
  if (platform::Desktop* desktop = parts_.host->effects().desktop) {
    desktop->SetOnConnectionLost([this] { base::LogLine(displayLost()); });
  }
  for (const auto& feature : parts_.features) feature->Startup(ctx);
  restoreSession();
}

void App::startBatch(const base::Context& ctx) {
  parts_.host->setContext(ctx);
  restoreSession();
}

std::string App::displayLost() {
  std::call_once(displayLostOnce_, [this] {
    platform::Desktop* desktop = parts_.host->effects().desktop;
    displayLostLine_ = parts_.recording->finishForLostDisplay(desktop ? desktop->ScreenName() : "");
  });
  return displayLostLine_;
}

void App::shutdown(const base::Context&) {
  // Long jobs end with the window: their children must not outlive it.
  parts_.host->projectJobs().CancelIf([](const std::string&) { return true; });
  for (const auto& feature : parts_.features) feature->Shutdown();
  parts_.host->clearHotkeys();
}

AppStatus App::GetStatus() { return studioStatus(parts_.services.cfg, *parts_.recording, parts_.options.demoCloudURL); }

void App::CancelJob() {
  for (const auto& feature : parts_.features) feature->CancelJobs();
}

platform::MethodTable App::Methods() {
  platform::MethodTable table = {
      binding::bind(*this, "GetStatus", &App::GetStatus),
      binding::bind(*this, "CancelJob", &App::CancelJob),
  };
  for (const auto& feature : parts_.features) feature->AddMethods(table);
  return table;
}

bool App::windowFocused() { return parts_.host->windowFocused(); }

void App::notifyDesktop(const std::string& tag, const std::string& title, const std::string& body) {
  parts_.host->notifyDesktop(tag, title, body);
}

}  // namespace korvel::app
