// app/app.h: the application the page talks to. It is a wiring of feature
// services and a lifecycle; it answers no feature itself.
//
// Feature services. Each feature of the studio is one class,
// app/<feature>_service.{h,cpp}, deriving from FeatureService
// (app/feature_service.h):
//   - AccountService    log-in, log-out, the account (account_service.h)
//   - WorkspaceService  projects, the Trash, scripts, imports, opening files,
//                       the page's choices (workspace_service.h)
//   - RecordingService  manual recording, the window around it, recordings
//                       recovered at start (recording_service.h)
//   - ProductionService analysis, narration, render, publication
//                       (production_service.h)
//   - DubbingService, GuideService, AutopilotService, BrandKitService
//   - ScriptEditService the script's edits by step, undo and redo
//                       (script_edit_service.h)
//   - StepMediaService  the script editor's step strips, waveforms and
//                       recorded voices (step_media_service.h)
// A service receives at construction what it needs and nothing more: the
// ServiceHost every service shares (window, events to the page, the paths the
// page may name, the one-job-per-project rule, hotkeys; app/service_host.h)
// and the long-lived services of AppServices it uses. It owns its own jobs
// (JobSlot, JobGroup, ProjectJobs of app/job_slot.h), binds its own page
// methods in its own .cpp (AddMethods, one bind line per method, with
// app/bind_method.h), stops its CancelJob jobs in CancelJobs and everything
// it runs in Shutdown.
//
// Adding a service: write the class, then add one line to AppParts::Wire
// (app.cpp), `parts.add(std::make_shared<MyService>(*parts.host, ...))`;
// keep the returned pointer in a member of AppParts only where code outside
// the page (the batch command, a test) calls the service directly.
//
// What App keeps: the start (the shell's context, the sweep of what a dead
// studio left, each service's Startup, the saved cloud session restored), the
// status the page polls, CancelJob handed to every service, the teardown at
// exit (every service's Shutdown: no job outlives the window), and the
// display going away.
//
// Every folder or file a bound method is given must lie inside the projects
// folder (see app/containment.h); a project runs one render, dub render, guide
// export or analysis at a time; CancelJob stops the running render, analysis,
// narration, guide generation or export, video import, publication, log-in,
// account refresh and brand kit sync. The dubbing jobs (CancelDubbing) and
// the Autopilot (StopAutopilot) have their own stops.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/account_service.h"
#include "app/app_status.h"
#include "app/autopilot_service.h"
#include "app/brand_kit_service.h"
#include "app/dubbing_service.h"
#include "app/feature_service.h"
#include "app/guide_service.h"
#include "app/production_service.h"
#include "app/recording_service.h"
#include "app/service_host.h"
#include "app/workspace_service.h"
#include "base/context.h"
#include "config/store.h"
#include "platform/shell.h"

namespace korvel::api {
class Client;
}
namespace korvel::recorder {
class Service;
}
namespace korvel::render {
class Assembler;
}
namespace korvel::autopilot {
class Runner;
}
namespace korvel::eduguide {
class Generator;
}
namespace korvel::dubbing {
class Service;
}

namespace korvel::app {

// The long-lived services the features are built on, each made once.
struct AppServices {
  config::Store cfg;
  std::shared_ptr<api::Client> client;
  std::shared_ptr<recorder::Service> recorder;
  std::shared_ptr<render::Assembler> renderer;
  std::shared_ptr<autopilot::Runner> autopilot;
  std::shared_ptr<eduguide::Generator> eduGuide;
  std::shared_ptr<dubbing::Service> dubbing;

  // The studio's wiring around one cloud client and one recorder: an
  // assembler, the Autopilot runner on that client and recorder (its desktop
  // `desktop`), the guide generator and the dubbing service (with an
  // assembler of its own), all on that client.
  static AppServices Wire(config::Store cfg, std::shared_ptr<api::Client> client,
                          std::shared_ptr<recorder::Service> recorder, platform::Desktop* desktop);
};

// How this studio was started.
struct AppOptions {
  // A local development cloud the page offers as a one-click demo
  // (scripts/run.sh); "" in a real studio.
  std::string demoCloudURL;
  // The wait before a failed narration step is tried again; empty: a sleep
  // on the job's context.
  RetryPause narrationRetryPause;
};

// The studio's parts, each made once by Wire: what the features are built on,
// the host they share, and the feature services.
struct AppParts {
  AppParts(AppServices s, AppOptions o) : services(std::move(s)), options(std::move(o)) {}

  AppServices services;
  AppOptions options;
  std::shared_ptr<ServiceHost> host;
  // Every feature service, in the order they start and shut down.
  std::vector<std::shared_ptr<FeatureService>> features;
  // The ones called outside the page's methods.
  std::shared_ptr<AccountService> account;
  std::shared_ptr<WorkspaceService> workspace;
  std::shared_ptr<RecordingService> recording;
  std::shared_ptr<ProductionService> production;
  std::shared_ptr<DubbingService> dubbing;
  std::shared_ptr<GuideService> guides;
  std::shared_ptr<AutopilotService> autopilot;
  std::shared_ptr<BrandKitService> brandKit;

  // REQUIRES: every service of `services` is set (a missing one stops the
  // process here: it is a wiring mistake, and no call checks for it).
  static AppParts Wire(AppServices services, AppEffects effects, AppOptions options = {});

  // Adds `service` to the features and answers it.
  template <typename S>
  std::shared_ptr<S> add(std::shared_ptr<S> service) {
    features.push_back(service);
    return service;
  }
};

class App {
 public:
  explicit App(AppParts parts);
  App(AppServices services, AppEffects effects, AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The shell whose window and events this application uses (set before Run).
  void setShell(platform::Shell* shell);

  // Lifecycle (called by the shell).
  void startup(const base::Context& ctx);
  void shutdown(const base::Context& ctx);
  // The start of a batch job (app/batch_command.h): the run context and the
  // saved cloud session only. What a studio that died left behind is not
  // touched: a studio may be running beside it.
  void startBatch(const base::Context& ctx);
  // The display went away (the desktop or the window told): the recording in
  // progress is finished (joined, listed) and the line to end with answered.
  // Once: a second caller waits for the first and gets the same line.
  std::string displayLost();

  AppStatus GetStatus();
  // Stops every job listed at the top of this file; nothing when none runs.
  void CancelJob();

  // The table of every method the page can call: each entry decodes the
  // page's JSON arguments into the method's parameters, calls it and encodes
  // its result; an error rejects the call with its text.
  platform::MethodTable Methods();

  // The desktop's services through the shell (nothing before startup).
  bool windowFocused();
  void notifyDesktop(const std::string& tag, const std::string& title, const std::string& body);

 private:
  // At start: what a studio that died left in the folders (app/leftovers.h).
  void removeDeadRunLeftovers();
  // The saved cloud session, when whole, configures the client.
  void restoreSession();

  AppParts parts_;
  int studioLock_ = -1;
  std::once_flag displayLostOnce_;
  std::string displayLostLine_;
};

// The one application of the process, with the real services.
AppParts NewAppParts(AppOptions options = {});
std::unique_ptr<App> NewApp(AppOptions options = {});

// The shell options of the studio window for `app`.
platform::AppOptions StudioOptions(App& app);

}  // namespace korvel::app
