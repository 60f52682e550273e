// Makes the application for a test the way the tests wire it: the settings
// store of the test's home, a cloud client, a recorder, the studio's other
// services around them (AppServices::Wire), the effects and options the test
// replaces, and the test's shell. What a test does not choose is the plain
// part (an unconfigured client, a recorder on the default desktop, no
// effects), so a builder names only what the test is about.
//
//   auto app = AppBuilder().client(client).shell(&shell).start();
//   app->GetStatus();                          // the application's own
//   app->production->AnalyzeRecording(...);    // a feature service's
#pragma once

#include <memory>
#include <utility>

#include "api/client.h"
#include "app/app.h"
#include "autopilot/runner.h"
#include "config/store.h"
#include "dubbing/service.h"
#include "eduguide/generator.h"
#include "platform/desktop.h"
#include "platform/shell.h"
#include "platform/token_safe.h"
#include "recorder/service.h"
#include "render/assembler.h"

namespace korvel::testing {

// The application together with the parts it was wired from, so a test calls
// a feature service directly (app->workspace->ListProjects()) as the page
// calls it through the method table.
class TestApp : public app::AppParts, public app::App {
 public:
  explicit TestApp(app::AppParts parts) : app::AppParts(parts), app::App(std::move(parts)) {}
  TestApp(app::AppServices services, app::AppEffects effects, app::AppOptions options = {})
      : TestApp(app::AppParts::Wire(std::move(services), std::move(effects), std::move(options))) {}
};

class AppBuilder {
 public:
  AppBuilder& client(std::shared_ptr<api::Client> client) {
    client_ = std::move(client);
    return *this;
  }
  AppBuilder& recorder(std::shared_ptr<recorder::Service> recorder) {
    recorder_ = std::move(recorder);
    return *this;
  }
  // The recorder records `desktop` and the application's effects use it.
  AppBuilder& recordingOn(platform::Desktop* desktop) {
    desktop_ = desktop;
    return *this;
  }
  AppBuilder& effects(app::AppEffects effects) {
    effects_ = std::move(effects);
    return *this;
  }
  // Dubbing and guides with no cloud behind them.
  AppBuilder& offlineSideServices() {
    offlineSideServices_ = true;
    return *this;
  }
  // One service made by the test instead of the studio's own.
  AppBuilder& autopilot(std::shared_ptr<autopilot::Runner> runner) {
    autopilot_ = std::move(runner);
    return *this;
  }
  AppBuilder& eduGuide(std::shared_ptr<eduguide::Generator> guides) {
    eduGuide_ = std::move(guides);
    return *this;
  }
  AppBuilder& dubbing(std::shared_ptr<dubbing::Service> dubs) {
    dubbing_ = std::move(dubs);
    return *this;
  }
  AppBuilder& options(app::AppOptions options) {
    options_ = std::move(options);
    return *this;
  }
  AppBuilder& shell(platform::Shell* shell) {
    shell_ = shell;
    return *this;
  }

  // The application, its shell set, not started.
  std::unique_ptr<TestApp> build() {
    if (!client_) client_ = std::make_shared<api::Client>();
    if (desktop_) effects_.desktop = desktop_;
    if (!recorder_) {
      recorder::ServiceConfig cfg;
      cfg.desktop = desktop_;
      recorder_ = std::make_shared<recorder::Service>(cfg);
    }
    app::AppServices services =
        app::AppServices::Wire(platform::NewSettingsStore(), client_, recorder_, effects_.desktop);
    if (offlineSideServices_) {
      services.dubbing = std::make_shared<dubbing::Service>(nullptr, nullptr);
      services.eduGuide = std::make_shared<eduguide::Generator>(nullptr);
    }
    if (autopilot_) services.autopilot = autopilot_;
    if (eduGuide_) services.eduGuide = eduGuide_;
    if (dubbing_) services.dubbing = dubbing_;
    auto made = std::make_unique<TestApp>(std::move(services), effects_, options_);
    if (shell_) made->setShell(shell_);
    return made;
  }
  // The application built and started, as the shell starts it.
  std::unique_ptr<TestApp> start() {
    auto made = build();
    made->startup(base::Context::Background());
    return made;
  }

 private:
  std::shared_ptr<api::Client> client_;
  std::shared_ptr<recorder::Service> recorder_;
  platform::Desktop* desktop_ = nullptr;
  app::AppEffects effects_;
  app::AppOptions options_;
  bool offlineSideServices_ = false;
  std::shared_ptr<autopilot::Runner> autopilot_;
  std::shared_ptr<eduguide::Generator> eduGuide_;
  std::shared_ptr<dubbing::Service> dubbing_;
  platform::Shell* shell_ = nullptr;
};

}  // namespace korvel::testing
