// The application against the development cloud with a shell that keeps every
// event it is given, for the tests of the main road and the brand kit.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../unit/app/fake_shell.h"
#include "../../unit/app/home_fixture.h"
#include "api/client.h"
#include "app/app.h"
#include "app/workspace.h"
#include "base/files.h"
#include "project/click_log.h"
#include "project/files.h"
#include "recorder/service.h"
#include "render/assembler.h"
#include "platform/desktop_x11.h"
#include "support/cloud_dev_controls.h"
#include "support/cloud_dev_server.h"
#include "support/xvfb_server.h"

namespace korvel::app {

struct Progress {
  std::string title, detail;
  int percent = 0;
  bool operator==(const Progress&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Progress& p) {
  return os << p.percent << " " << p.title << " | " << p.detail;
}

// Keeps the events in order; `onEvent` plays the page's part when set.
class EventShell : public FakeShell {
 public:
  void EmitEvent(const base::Context& ctx, const std::string& name, const base::Json& payload) override {
    FakeShell::EmitEvent(ctx, name, payload);
    std::function<void(const std::string&)> hook;
    {
      std::lock_guard<std::mutex> lock(eventsMu);
      events.push_back({name, payload});
      hook = onEvent;
    }
    eventsCv.notify_all();
    if (hook) hook(name);
  }

  std::vector<Progress> progress() {
    std::lock_guard<std::mutex> lock(eventsMu);
    std::vector<Progress> out;
    for (const auto& [name, payload] : events) {
      if (name != kEventProgress) continue;
      out.push_back({payload["title"].get<std::string>(), payload["detail"].get<std::string>(),
                     payload["percent"].get<int>()});
    }
    return out;
  }
  std::vector<int> percents() {
    std::vector<int> out;
    for (const auto& p : progress()) out.push_back(p.percent);
    return out;
  }
  size_t count(const std::string& name) {
    std::lock_guard<std::mutex> lock(eventsMu);
    size_t n = 0;
    for (const auto& e : events) n += e.first == name;
    return n;
  }
  // Waits until `name` has been emitted `n` times; false after `limit`.
  bool waitFor(const std::string& name, size_t n, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(eventsMu);
    return eventsCv.wait_for(lock, limit, [&] {
      size_t c = 0;
      for (const auto& e : events) c += e.first == name;
      return c >= n;
    });
  }
  void clearEvents() {
    std::lock_guard<std::mutex> lock(eventsMu);
    events.clear();
  }

  std::mutex eventsMu;
  std::condition_variable eventsCv;
  std::vector<std::pair<std::string, base::Json>> events;
  std::function<void(const std::string&)> onEvent;
};

// A fresh home with a private X screen of 320x180 and the desktop on it.
class ScreenHomeFixture : public HomeFixture {
 protected:
  void SetUp() override {
    HomeFixture::SetUp();
    auto started = testing::XvfbServer::Start(320, 180);
    ASSERT_TRUE(started.ok()) << started.error().text();
    xvfb = std::move(started.value());
    desktop = std::make_unique<platform::X11Desktop>(xvfb->display());
    ASSERT_TRUE(desktop->connected());
  }

  std::unique_ptr<testing::XvfbServer> xvfb;
  std::unique_ptr<platform::X11Desktop> desktop;
};

class FlowsFixture : public HomeFixture {
 protected:
  void SetUp() override {
    HomeFixture::SetUp();
    ASSERT_TRUE(cloud.ok());
    client = std::make_shared<api::Client>();
    app = std::make_unique<App>(config::NewStore(), client, std::make_shared<recorder::Service>(),
                                std::make_shared<render::Assembler>(), AppEffects{});
    app->setShell(&shell);
    app->startup(base::Context::Background());
  }

  void connect() {
    auto status = app->ConnectWithCode(testing::CloudDevServer::kPairingCode, cloud.url());
    ASSERT_TRUE(status.ok()) << status.error().text();
    ASSERT_TRUE(status->connected);
  }

  // One recorded project "20250114-093000": a 160×90 recording of `seconds`
  // (with a tone when asked) and an empty click log.
  void recordProject(double seconds, bool withSound = false) {
    project = base::JoinPath(projects, "20250114-093000");
    ASSERT_FALSE(base::MkdirAll(project));
    testing::MakeTestVideo(file(project::kRawCaptureFile), seconds, 160, 90, withSound);
    ASSERT_FALSE(project::SaveEventLog(file(project::kEventsFile), 160, 90, 30, {}));
  }
  std::string file(const std::string& name) const { return base::JoinPath(project, name); }

  // The requests the cloud received for `path`, oldest first.
  std::vector<base::Json> received(const std::string& path) {
    std::vector<base::Json> out;
    for (const auto& r : testing::CloudDevRequests(cloud.url())) {
      if (r["path"] == path) out.push_back(r);
    }
    return out;
  }

  testing::CloudDevServer cloud;
  std::string project;  // set by recordProject
  EventShell shell;
  std::shared_ptr<api::Client> client;
  std::unique_ptr<App> app;
};

}  // namespace korvel::app
