// Points HOME and XDG_CONFIG_HOME at a fresh folder for one test, so the
// projects folder and the settings file are the test's own. The session bus
// is pointed at nothing there too: a developer's own secret service must
// never receive a test's token (tests of the secret service bring their own bus).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "support/env_guard.h"
#include "support/test_support.h"

namespace korvel::testing {

class HomeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("HOME", home.path());
    env_.set("XDG_CONFIG_HOME", home.file(".config"));
    env_.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.file("no-session-bus"));
    projects = base::JoinPath(home.path(), "Videos", "KORVEL Studio");
  }

  // A project folder `name` holding a "raw_capture.mp4" of `bytes` bytes.
  std::string makeProject(const std::string& name, size_t bytes = 16) {
    std::string dir = base::JoinPath(projects, name);
    WriteFile(base::JoinPath(dir, "raw_capture.mp4"), std::string(bytes, 'v'));
    return dir;
  }

  TempDir home;
  std::string projects;

 private:
  EnvGuard env_;
};

}  // namespace korvel::testing
