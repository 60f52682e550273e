#include "app/main_entry.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/client.h"
#include "app/app.h"
#include "app/command_line.h"
#include "app/diagnostics.h"
#include "app/job_log.h"
#include "app/job_notices.h"
#include "app/local_media.h"
#include "app/texts.h"
#include "base/files.h"
#include "base/log.h"
#include "base/memory.h"
#include "config/folders.h"
#include "config/store.h"
#include "embedded/frontend.h"
#include "platform/desktop_application.h"
#include "platform/gtk_shell.h"
#include "platform/headless_shell.h"
#include "platform/lean_webkit.h"
#include "platform/single_instance.h"
#include "platform/token_safe.h"
#include "recorder/service.h"

namespace korvel::app {
namespace {

// The screen cast's restore token lives in the settings. A settings file that
// does not load whole is left as it is: the portal then simply asks again.
recorder::RestoreTokenStore settingsRestoreTokens(config::Store store) {
  return {[store] { return store.Load()->screencast_restore_token; },
          [store](const std::string& token) {
            auto s = store.Load();
            if (!s.ok()) return;
            s->screencast_restore_token = token;
            base::IgnoreError(store.Save(*s), "without the token the desktop asks again for the screen next time");
          }};
}

}  // namespace

AppParts NewAppParts(AppOptions options) {
  AppEffects effects = AppEffects::System();
  // The client makes its own HTTP client with the 180-second limit per request.
  auto client = std::make_shared<api::Client>();
  recorder::ServiceConfig recorderConfig;
  recorderConfig.desktop = effects.desktop;
  recorderConfig.restoreTokens = settingsRestoreTokens(platform::NewSettingsStore());
  auto recorder = std::make_shared<recorder::Service>(recorderConfig);
  AppServices services = AppServices::Wire(platform::NewSettingsStore(), client, recorder, effects.desktop);
  return AppParts::Wire(std::move(services), std::move(effects), std::move(options));
}

std::unique_ptr<App> NewApp(AppOptions options) { return std::make_unique<App>(NewAppParts(std::move(options))); }

platform::AppOptions StudioOptions(App& app) {
  platform::AppOptions o;
  o.title = kWindowTitle;
  o.width = kWindowWidth;
  o.height = kWindowHeight;
  o.min_width = kWindowMinWidth;
  o.min_height = kWindowMinHeight;
  o.background = {15, 17, 23, 1};
  o.assets = &embedded::frontend();
  o.local_handler = ServeLocalMedia;
  o.on_startup = [&app](const base::Context& ctx) { app.startup(ctx); };
  o.on_shutdown = [&app](const base::Context& ctx) { app.shutdown(ctx); };
  o.on_display_lost = [&app] { return app.displayLost(); };
  o.methods = app.Methods();
  // The method the page's "Acerca de / Copiar diagnóstico" shows; it runs the
  // tools for their versions, so it is not answered from a cache.
  o.methods.push_back(
      {kDiagnosticsMethod, [](const base::Json&) -> base::Result<base::Json> {
         // The studio's settings (NewApp's store); what could not be read stays empty.
         config::State state = platform::NewSettingsStore().Load().value();
         DiagnosticFacts facts = GatherDiagnostics(base::Context::Background(), state);
         return base::Json(DiagnosticsReport(facts, {state.access_token, state.screencast_restore_token}));
       }});
  LogJobCalls(
      o.methods, LoggedJobs(),
      [](const std::string& line) {
        base::LogLine(line);
        RecentJobLines().add(line);
      },
      LoggedFailures());
  NotifyJobEnds(
      o.methods, [&app] { return app.windowFocused(); },
      [&app](const JobNotice& n) { app.notifyDesktop(n.tag, n.title, n.body); });
  return o;
}

namespace {

// The settings folder of the account itself (its home in the password
// database), whatever HOME and XDG_CONFIG_HOME say: the one whose studio
// carries the plain AppStream ID.
std::string accountSettingsDir() {
  const passwd* pw = ::getpwuid(::getuid());
  if (!pw || !pw->pw_dir) return {};
  return base::JoinPath(base::JoinPath(pw->pw_dir, ".config"), config::kAppFolderName);
}

// The display the environment names, "" when it names none.
std::string namedDisplay() {
  for (const char* var : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return {};
}

}  // namespace

int RunStudio(int argc, char** argv) {
  base::KeepFreedMemoryReturnable();
  CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  switch (cl.action) {
    case CommandLine::Action::Help:
      std::fputs(StudioUsage().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::fputs(StudioVersionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Error:
      std::fprintf(stderr, "korvel-studio: %s\n\n%s", cl.error.c_str(), StudioUsage().c_str());
      return 2;
    case CommandLine::Action::Batch:
      // A job of its own: no window, no single instance, no word to a running studio.
      return RunBatchCommand(cl.batch);
    case CommandLine::Action::Run:
      break;
  }
  if (cl.automation) {
    char parent[PATH_MAX];
    std::string link = "/proc/" + std::to_string(::getppid()) + "/exe";
    ssize_t n = ::readlink(link.c_str(), parent, sizeof(parent) - 1);
    std::string exe = n > 0 ? std::string(parent, static_cast<size_t>(n)) : std::string();
    if (!AutomationAllowed(exe, std::getenv("WEBKIT_INSPECTOR_SERVER"))) {
      std::fprintf(stderr, "korvel-studio: %s\n", kErrAutomationNotDriver);
      return 2;
    }
  }

  // A page or browser that goes away mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  // WebKit starts its remote inspector (a TCP port any local process could
  // drive the page through) when these are set; only the test automation
  // mode may have it.
  if (!cl.automation) {
    unsetenv("WEBKIT_INSPECTOR_SERVER");
    unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
  // While this is the only thread: it changes the environment.
  platform::KeepWebKitLean();
  const bool windowed = platform::GtkShell::OpenDisplay();
  // A display that is named but does not open (gone, or not this user's) is
  // said, or the studio would seem to start and show nothing.
  if (!windowed && !namedDisplay().empty()) std::fprintf(stderr, kHeadlessFallbackFmt, namedDisplay().c_str());

  // One studio per settings folder (that is, per user): a second start brings
  // the first window forward and ends. The session bus does it when there is
  // one; without it, a lock file and a socket in the runtime folder.
  platform::DesktopApplication::Outcome outcome{};
  auto desktop = platform::DesktopApplication::Claim(
      platform::ApplicationId(config::AppConfigDir(), accountSettingsDir()), windowed, &outcome);
  if (!desktop.ok()) {
    std::fprintf(stderr, "%s\n", desktop.error().text().c_str());
    return 1;
  }
  if (outcome == platform::DesktopApplication::Outcome::RaisedRunning) {
    std::puts(kAlreadyOpen);
    return 0;
  }
  std::unique_ptr<platform::SingleInstance> lockInstance;
  if (!(*desktop)->OnBus()) {
    auto runtimeDir = platform::RuntimeDir();
    if (!runtimeDir.ok()) {
      std::fprintf(stderr, "%s\n", runtimeDir.error().text().c_str());
      return 1;
    }
    platform::SingleInstance::Outcome held{};
    auto instance =
        platform::SingleInstance::Acquire(*runtimeDir, platform::InstanceName(config::AppConfigDir()), &held);
    if (!instance.ok()) {
      std::fprintf(stderr, "%s\n", instance.error().text().c_str());
      return 1;
    }
    if (held == platform::SingleInstance::Outcome::RaisedRunning) {
      std::puts(kAlreadyOpen);
      return 0;
    }
    lockInstance = std::move(instance.value());
  }
  // A token an older studio sealed in the settings file goes to the
  // desktop's secret service now that one runs.
  if (base::Error moved = platform::NewSettingsStore().MoveTokenToSecretService()) base::LogLine(moved.text());

  AppOptions options;
  options.demoCloudURL = cl.demo_cloud;
  auto app = NewApp(std::move(options));
  std::unique_ptr<platform::Shell> shell;
  if (windowed) {
    auto gtk = std::make_unique<platform::GtkShell>(cl.automation);
    gtk->SetDesktopApplication(desktop->get());
    shell = std::move(gtk);
  } else {
    auto headless = std::make_unique<platform::HeadlessShell>();
    headless->SetDesktopApplication(desktop->get());
    shell = std::move(headless);
  }
  app->setShell(shell.get());
  auto raise = [shell = shell.get()] {
    shell->WindowUnminimise(base::Context::Background());
    shell->WindowShow(base::Context::Background());
  };
  (*desktop)->OnActivate(raise);
  if (lockInstance) lockInstance->Listen(raise);
  base::Error err = shell->Run(StudioOptions(*app));
  // No raise request may reach a shell that is gone.
  lockInstance.reset();
  (*desktop)->OnActivate(nullptr);
  if (err) {
    std::fprintf(stderr, "%s\n", err.text().c_str());
    return 1;
  }
  return 0;
}

}  // namespace korvel::app
