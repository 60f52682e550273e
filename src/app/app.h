// app/app.h: the application object whose methods the page calls. It wires the
// long-lived services together once, restores the cloud session at start,
// tears running jobs down at exit, reports status, connects and disconnects the
// tenant, forwards progress and hotkeys to the page as events, moves the
// window in and out of the recording floating bar, opens folders, files and
// addresses for the user, and serves project media to the page.
//
// Bound calls run on the bridge's threads, several at once: the hotkey release
// and the continue queue are guarded by one lock held only while a field is
// read or replaced; each kind of job holds its own JobSlot.
//
// Every folder or file a bound method is given must lie inside the projects
// folder (see app/containment.h); a project runs one render, dub render, guide
// export or analysis at a time; CancelJob stops the running render, analysis,
// narration, guide generation or export, video import, publication, log-in,
// account refresh and brand kit sync.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/records.h"
#include "app/app_status.h"
#include "app/containment.h"
#include "app/continue_queue.h"
#include "app/job_slot.h"
#include "app/project_summary.h"
#include "app/recovery.h"
#include "app/step_media_service.h"
#include "app/texts.h"
#include "autopilot/records.h"
#include "base/context.h"
#include "base/progress.h"
#include "base/result.h"
#include "config/store.h"
#include "dubbing/dub_records.h"
#include "dubbing/job_records.h"
#include "dubbing/languages.h"
#include "eduguide/guide.h"
#include "platform/desktop.h"
#include "platform/shell.h"
#include "platform/trash.h"
#include "project/folder.h"
#include "recorder/options.h"
#include "recorder/session_type.h"
#include "render/assemble_request.h"

namespace korvel::api {
class Client;
}
namespace korvel::recorder {
class Service;
struct MediaDevices;
}  // namespace korvel::recorder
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

// The long-lived services the application ties together, each made once.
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

class App {
 public:
  // REQUIRES: every service of `services` is set (a missing one stops the
  // process here: it is a wiring mistake, and no call checks for it).
  App(AppServices services, AppEffects effects);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The shell whose window and events this application uses (set before Run).
  void setShell(platform::Shell* shell) { shell_ = shell; }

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

  // Status and connection.
  AppStatus GetStatus();
  base::Result<AppStatus> ConnectTenant(const std::string& tenantURL, const std::string& email,
                                        const std::string& password);
  base::Result<AppStatus> ConnectWithCode(const std::string& code, const std::string& serverURL);
  base::Error DisconnectTenant();
  base::Result<api::MeResponse> GetAccountInfo();
  base::Result<std::vector<std::string>> ListOpenWindows();
  recorder::MediaDevices ListMediaDevices();
  // What recording allows in this desktop session (Wayland: no window list,
  // no global F9/F10, no click log), for the page to say before it starts.
  recorder::CaptureLimits GetCaptureLimits();

  // Window manoeuvres (nothing happens before the shell has started).
  void MinimizeApp();
  void RestoreApp();
  void EnterFloatingBar();
  void ExitFloatingBar();
  // Before a recording starts: the window leaves the screen, and the
  // controls go to the desktop's status area where it has one (F9 and F10
  // work either way), so no frame holds the studio.
  void LeaveRecordedArea();

  // The desktop's services through the shell (nothing before startup).
  bool windowFocused();
  void notifyDesktop(const std::string& tag, const std::string& title, const std::string& body);
  // An output (final video, dub, guide PDF) among the desktop's recent files.
  void addRecentFile(const std::string& path);

  // Opening things for the user.
  void OpenExternalURL(const std::string& url);
  base::Error OpenFolder(const std::string& path);
  base::Error PlayVideo(const std::string& path);
  base::Error OpenLocalFile(const std::string& path);

  // Project workspace.
  base::Result<std::vector<ProjectSummary>> ListProjects();
  // Deleting a project or a dub moves its folder to the user's Trash (deleted
  // for good where there is none); CanMoveToTrash tells which beforehand, and
  // RestoreFromTrash puts a deleted folder back at `path`.
  base::Error DeleteProject(const std::string& path);
  base::Result<bool> CanMoveToTrash(const std::string& path);
  base::Error RestoreFromTrash(const std::string& path);
  base::Result<api::ScriptResponse> LoadProjectScript(const std::string& projectDir);
  base::Error SaveScript(const std::string& projectDir, const api::ScriptResponse& script);
  base::Result<ProjectSummary> ImportVideoFile();

  // Production flows
  base::Result<std::string> StartRecording(const recorder::Options& opts);
  base::Error PauseRecording();
  base::Error ResumeRecording();
  base::Result<recorder::RecordingResult> StopRecording();
  base::Result<api::ScriptResponse> AnalyzeRecording(const std::string& projectDir, const std::string& language,
                                                     const std::string& tone, const std::string& contextHint);
  base::Result<api::TTSResponse> GenerateNarration(const std::string& projectDir, const std::string& voiceID,
                                                   const std::string& style,
                                                   const std::vector<api::TTSSegmentInput>& segments);
  base::Result<render::AssembleResult> RenderSegmentedVideo(const render::AssembleRequest& req);
  base::Result<api::PublishResponse> PublishToKorvel(const api::PublishRequest& req);
  // A local development cloud the page offers as a one-click demo (scripts/run.sh); "" in a real studio.
  std::string demoCloudURL;
  // Cancels the running render, analysis, narration, guide generation and
  // export, a video import, and every call waiting on the cloud (log-in,
  // account, brand kit sync, publication); the dubbing jobs and the Autopilot have their own
  // stops. Nothing when none runs.
  void CancelJob();
  // The wait before a failed narration step is tried again; none sleeps on the context.
  std::function<void(const base::Context&, std::chrono::milliseconds)> narrationRetryPause;

  // The page's remembered choices (record and render options): an object of
  // short plain values the page writes and reads back at the next start, kept
  // beside the settings. GetPageChoices answers {} when none were saved.
  base::Json GetPageChoices();
  base::Result<bool> SavePageChoices(const base::Json& choices);

  // Brand kit
  config::BrandKit GetBrandKit();
  base::Result<config::BrandKit> SaveBrandKit(const config::BrandKit& kit);
  base::Result<config::BrandKit> SyncBrandKitFromCloud();
  base::Result<std::string> SelectBrandFile(const std::string& kind);

  // Serves files of the projects folder at "/local-media?path=...".
  platform::LocalReply localMediaHandler(const platform::LocalRequest& req);

  // Shared by the other operations of the application.
  void emitProgress(const std::string& title, const std::string& detail, int percent);
  void emitEvent(const std::string& name, const base::Json& payload);
  void clearHotkeys();
  void setStopHotkeys(std::function<void()> release);
  // Holds the cancel of a new dubbing job, cancelling the one before it.
  void setCancelDubbing(base::CancelFunc cancel);
  void clearCancelDubbing();
  void setCancelAutopilot(base::CancelFunc cancel);
  void setUserContinueQueue(std::shared_ptr<ContinueQueue> queue);
  std::shared_ptr<ContinueQueue> userContinueQueue();
  // The continue/stop steps of stopping a running Autopilot.
  void stopAutopilotJob();
  // The shell's run context; none before startup.
  std::optional<base::Context> shellContext() const;

  // ---- Autopilot, dubbing and guide operations (autopilot_ops.cpp,
  // dubbing_ops.cpp, guide_ops.cpp) ----
  // One run at a time: a second start while a run is going is refused.
  base::Result<autopilot::RunResult> StartAutopilot(const autopilot::RunRequest& req);
  void ContinueAutopilot(bool answer);
  void StopAutopilot();
  // The run's question to the user: shows the window, tells the page, and
  // waits for an answer on `queue` or the end of `runCtx`.
  std::function<bool(const std::string&, const std::string&, int)> autopilotWaitForUser(
      const base::Context& runCtx, std::shared_ptr<ContinueQueue> queue);

  std::vector<dubbing::LanguageOption> GetDubLanguages();
  base::Result<std::vector<dubbing::DubSummary>> ListProjectDubs(const std::string& projectDir);
  base::Result<dubbing::DubProject> LoadProjectDub(const std::string& projectDir, const std::string& code);
  base::Error SaveProjectDub(const dubbing::DubProject& project);
  base::Error DeleteProjectDub(const std::string& projectDir, const std::string& code);
  // The three dubbing jobs; starting one cancels the one running.
  base::Result<dubbing::DubProject> TranslateProjectDub(const dubbing::TranslateRequest& req);
  base::Result<dubbing::DubProject> GenerateDubVoices(const dubbing::GenerateVoicesRequest& req);
  base::Result<dubbing::RenderResult> RenderDubVideo(const dubbing::RenderRequest& req);
  void CancelDubbing();

  base::Result<eduguide::EduGuide> GenerateEduGuide(const eduguide::GenerateRequest& req);
  base::Result<eduguide::EduGuide> LoadEduGuide(const std::string& projectDir);
  base::Error SaveEduGuide(const std::string& projectDir, const eduguide::EduGuide& guide);
  base::Result<std::string> RecaptureGuideFrame(const std::string& projectDir, int stepId, double seconds);
  base::Result<eduguide::ExportResult> ExportEduGuide(const eduguide::ExportRequest& req);
  // ---- end of Autopilot, dubbing and guide operations ----

  // The long-lived services, for the operations of other features.
  config::Store& cfg() { return cfg_; }
  api::Client& client() { return *client_; }
  recorder::Service& recorder() { return *recorder_; }
  render::Assembler& renderer() { return *renderer_; }
  // Adds the methods of the feature services App wires.
  void bindServices(platform::MethodTable& table);

 private:
  base::Result<AppStatus> finishLogin(const base::Result<api::LoginResponse>& login);
  // Runs `op` with the shell and its context, when both are there.
  void withShell(const std::function<void(platform::Shell&, const base::Context&)>& op);

  mutable std::mutex ctx_mu_;
  std::optional<base::Context> ctx_;
  config::Store cfg_;
  std::shared_ptr<api::Client> client_;
  std::shared_ptr<recorder::Service> recorder_;
  std::shared_ptr<render::Assembler> renderer_;
  // The runner holds references to the client and the recorder: it goes first.
  std::shared_ptr<autopilot::Runner> autopilot_;
  std::shared_ptr<eduguide::Generator> eduGuide_;
  std::shared_ptr<dubbing::Service> dubbing_;

  std::mutex job_mu_;  // guards the two fields below
  std::function<void()> stopHotkeys_;
  std::shared_ptr<ContinueQueue> userContinueCh_;
  // One Autopilot run (a second start is refused) and one dubbing job (a new
  // one replaces the one running).
  JobSlot autopilotJob_;
  JobSlot dubbingJob_;
  // One render, dub render, guide export or analysis per project; one
  // narration per project.
  ProjectJobs projectJobs_;
  ProjectJobs narrationJobs_;
  // Calls CancelJob stops, several at once: log-in, account, brand kit sync,
  // publication, guide generation, video import.
  JobGroup cancellableCalls_;
  template <typename Call>
  auto runDubbingJob(Call call);
  // The shell's context, or the background before startup.
  base::Context baseContext() const;
  // The import after the dialog, under the import's own job.
  base::Result<ProjectSummary> importChosenVideo(const base::Context& ctx, const std::string& source);
  // At start: what a studio that died left in the folders (app/leftovers.h).
  void removeDeadRunLeftovers();
  int studioLock_ = -1;
  // What the page may name on disk; the dialogs add the files the user picked.
  PathGuard paths_;
  StepMediaService stepMedia_{paths_};
  // The render request with every path checked and resolved.
  base::Result<render::AssembleRequest> containedRenderRequest(const render::AssembleRequest& req);
  // A file a render reads (render/render_settings.h): blank stays blank; a
  // brand file may also be one the saved brand kit holds. Answers it resolved.
  base::Result<std::string> renderFile(const std::string& path, bool brandFile);
  // Moves a checked folder to the Trash (or deletes it where there is none).
  base::Error removeToTrash(const std::string& resolved);
  // A progress callback that forwards every report to emitProgress.
  base::ProgressFunc pageProgress();

  // Recordings finished at start (recovery.h): the thread doing it, and the
  // message the page has not been given yet (under job_mu_).
  std::thread recovery_;
  std::string recoveryNotice_;
  void recoverRecordings(const base::Context& ctx);
  void noteRecovered(const std::string& message);
  // Recordings that ended on a full disk, finished once there is room.
  std::unique_ptr<PendingRecordings> pending_;  // under pendingMu_
  std::mutex pendingMu_;
  void endPending();  // stops waiting (outside the lock: its task may be telling the page)
  // A recording whose finish failed but left its segments waits for room.
  // `ended`: this studio ended it; otherwise only an interrupted one waits.
  void waitForRoom(const std::string& projectDir, bool ended);
  void recordingEnded(const base::Error& why, const base::Result<recorder::RecordingResult>& kept);

  // After a recording: the status-area controls go, and the window comes
  // back in front of the program that was recorded.
  void returnFromRecording();
  // The window leaves the screen the Autopilot records (unmapped).
  void hideFromRecording();
  // Keeps the status-area controls' time current while they show.
  std::mutex controls_mu_;
  std::condition_variable controls_cv_;
  bool controlsShown_ = false;
  std::thread controlsTicker_;
  // `wait`: until the ticker has ended (it always stops at its next tick).
  void stopControlsTicker(bool wait = true);

  std::once_flag displayLostOnce_;
  std::string displayLostLine_;
  std::string recordingDir_;  // the folder of the last recording started (under job_mu_)

  AppEffects effects_;
  platform::Shell* shell_ = nullptr;
};

// The one application of the process, with the real services.
std::unique_ptr<App> NewApp();

// The shell options of the studio window for `app`.
platform::AppOptions StudioOptions(App& app);

}  // namespace korvel::app
