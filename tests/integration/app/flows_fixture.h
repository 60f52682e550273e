// The application against the development cloud with the fake shell, which
// keeps every event it is given, for the tests of the main road and the brand kit.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/client.h"
#include "app/app.h"
#include "app/texts.h"
#include "app/workspace.h"
#include "base/files.h"
#include "platform/desktop_x11.h"
#include "project/click_log.h"
#include "project/files.h"
#include "recorder/service.h"
#include "render/assembler.h"
#include "support/app_builder.h"
#include "support/cloud_dev_controls.h"
#include "support/cloud_dev_server.h"
#include "support/fake_shell.h"
#include "support/home_fixture.h"
#include "support/xvfb_server.h"

namespace korvel::app {

using korvel::testing::AppBuilder;
using korvel::testing::FakeShell;
using korvel::testing::HomeFixture;
using korvel::testing::Progress;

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
    app = AppBuilder().client(client).shell(&shell).start();
  }

  void connect() {
    auto status = app->account->ConnectWithCode(testing::CloudDevServer::kPairingCode, cloud.url());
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
  FakeShell shell;
  std::shared_ptr<api::Client> client;
  std::unique_ptr<testing::TestApp> app;
};

}  // namespace korvel::app
