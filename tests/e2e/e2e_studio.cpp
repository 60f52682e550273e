// The studio as the end-to-end tests drive it: the real application and page
// behind the bridge, in a fresh home folder, with the development cloud behind
// the cloud client and the test shell around it. It prints one line
// "E2E {json}" (the cloud's address, the home folder, a ready video for the
// file dialog, the log of a stand-in desktop opener that always gives up) and
// then the shell's launch line, and runs until SIGTERM.
//
// Beside the application's methods the bridge offers a few test controls,
// all named "E2E...": queue a file dialog answer, read the window log, count
// the calls of a method, slow a method down, and emit an event as the
// application would.
//
// Options: --display starts a private Xvfb screen first (recording tests);
// --demo offers the development cloud as the page's one-click demo.
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/app.h"
#include "base/files.h"
#include "base/json.h"
#include "support/cloud_dev_server.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"
#include "test_shell.h"

namespace korvel::e2e {
namespace {

using base::Json;

// What the tests observe of the method calls, on the bridge side.
class CallProbe {
 public:
  // Counts the call and answers how long it should be held back.
  std::chrono::milliseconds begin(const std::string& method) {
    std::lock_guard lock(mu_);
    ++counts_[method];
    auto it = delays_.find(method);
    return std::chrono::milliseconds(it == delays_.end() ? 0 : it->second);
  }
  int count(const std::string& method) {
    std::lock_guard lock(mu_);
    return counts_[method];
  }
  void setDelay(const std::string& method, int ms) {
    std::lock_guard lock(mu_);
    delays_[method] = ms;
  }

 private:
  std::mutex mu_;
  std::map<std::string, int> counts_;
  std::map<std::string, int> delays_;
};

base::Result<std::string> textArg(const Json& args, size_t i) {
  if (!args.is_array() || args.size() <= i || !args[i].is_string()) {
    return base::Error("argumento " + std::to_string(i + 1) + ": se esperaba un texto");
  }
  return args[i].get<std::string>();
}

void addControls(platform::AppOptions& options, TestShell& shell, std::shared_ptr<CallProbe> probe) {
  for (auto& m : options.methods) {
    auto inner = m.handler;
    std::string name = m.name;
    m.handler = [probe, inner, name](const Json& args) -> base::Result<Json> {
      auto delay = probe->begin(name);
      if (delay.count() > 0) std::this_thread::sleep_for(delay);
      return inner(args);
    };
  }
  auto& table = options.methods;
  table.push_back({"E2EQueueDialogAnswer", [&shell](const Json& args) -> base::Result<Json> {
                     TRY(auto path, textArg(args, 0));
                     shell.queueDialogAnswer(path);
                     return Json(nullptr);
                   }});
  table.push_back({"E2EWindowLog", [&shell](const Json&) -> base::Result<Json> { return Json(shell.windowOps()); }});
  table.push_back({"E2ECallCount", [probe](const Json& args) -> base::Result<Json> {
                     TRY(auto method, textArg(args, 0));
                     return Json(probe->count(method));
                   }});
  table.push_back({"E2ESetDelay", [probe](const Json& args) -> base::Result<Json> {
                     TRY(auto method, textArg(args, 0));
                     if (args.size() < 2 || !args[1].is_number_integer()) {
                       return base::Error("argumento 2: se esperaba un entero");
                     }
                     probe->setDelay(method, args[1].get<int>());
                     return Json(nullptr);
                   }});
  table.push_back({"E2EEmit", [&shell](const Json& args) -> base::Result<Json> {
                     TRY(auto name, textArg(args, 0));
                     shell.Emit(name, args.size() > 1 ? args[1] : Json(nullptr));
                     return Json(nullptr);
                   }});
}

int run(int argc, char** argv) {
  bool withDisplay = false;
  bool withDemo = false;  // the page offers the development cloud as a one-click demo
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--display") withDisplay = true;
    if (std::string(argv[i]) == "--demo") withDemo = true;
  }
  // Every thread started from here on inherits the blocked stop signals, so
  // the shell's sigwait is the one place that receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  korvel::testing::TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", base::JoinPath(home.path(), ".config").c_str(), 1);
  // The user's Trash is the test home's own.
  ::setenv("XDG_DATA_HOME", base::JoinPath(home.path(), ".local", "share").c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  std::unique_ptr<korvel::testing::XvfbServer> xvfb;
  if (withDisplay) {
    auto started = korvel::testing::XvfbServer::Start(640, 360);
    if (!started.ok()) {
      std::fprintf(stderr, "e2e: Xvfb: %s\n", started.error().text().c_str());
      return 1;
    }
    xvfb = std::move(started).value();
    ::setenv("DISPLAY", xvfb->display().c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }

  korvel::testing::CloudDevServer cloud;
  if (!cloud.ok()) {
    std::fprintf(stderr, "e2e: korvel-cloud-dev did not start\n");
    return 1;
  }
  // A short video with sound outside the projects folder, for the file dialog.
  std::string fixtures = base::JoinPath(home.path(), "fixtures");
  if (base::Error err = base::MkdirAll(fixtures); err) {
    std::fprintf(stderr, "e2e: %s\n", err.text().c_str());
    return 1;
  }
  // The desktop's opener, as on a desktop with no program for the target:
  // it notes what it was given and gives up (as xdg-open does, status 3).
  const std::string bin = base::JoinPath(fixtures, "bin");
  const std::string opened = base::JoinPath(fixtures, "opened.log");
  korvel::testing::WriteFile(base::JoinPath(bin, "xdg-open"),
                             "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened +
                                 "'\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
  ::chmod(base::JoinPath(bin, "xdg-open").c_str(), 0755);
  const char* path = std::getenv("PATH");
  ::setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  std::string video = base::JoinPath(fixtures, "clip de prueba.mp4");
  korvel::testing::MakeTestVideo(video, 3.0, 320, 180, true);

  app::AppOptions appOptions;
  if (withDemo) appOptions.demoCloudURL = cloud.url();
  auto app = app::NewApp(std::move(appOptions));
  TestShell shell;
  app->setShell(&shell);
  platform::AppOptions options = app::StudioOptions(*app);
  addControls(options, shell, std::make_shared<CallProbe>());

  Json info = Json::object();
  info["cloud"] = cloud.url();
  info["home"] = home.path();
  info["video"] = video;
  info["opened"] = opened;
  info["display"] = xvfb ? xvfb->display() : "";
  std::printf("E2E %s\n", base::DumpJsonCompact(info).c_str());
  std::fflush(stdout);

  base::Error err = shell.Run(options);
  if (err) {
    std::fprintf(stderr, "%s\n", err.text().c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace korvel::e2e

int main(int argc, char** argv) { return korvel::e2e::run(argc, argv); }
