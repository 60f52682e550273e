#include "app/command_line.h"

#include <gtest/gtest.h>

#include "korvel/version.h"

namespace korvel::app {
namespace {

using Action = CommandLine::Action;

TEST(ParseCommandLine, ActionsAndTheDemoCloud) {
  const struct {
    std::vector<std::string> args;
    Action action;
    std::string demo;
    std::string error;
  } cases[] = {
      {{}, Action::Run, "", ""},
      {{"--help"}, Action::Help, "", ""},
      {{"-h"}, Action::Help, "", ""},
      {{"--version"}, Action::Version, "", ""},
      {{"--demo-cloud", "http://127.0.0.1:8787"}, Action::Run, "http://127.0.0.1:8787", ""},
      {{"--demo-cloud=http://localhost:41234/"}, Action::Run, "http://localhost:41234", ""},
      // Help wins over what follows, a wrong option before it does not.
      {{"--help", "--bogus"}, Action::Help, "", ""},
      {{"--bogus", "--help"}, Action::Error, "", "opción desconocida: --bogus"},
      {{"extra"}, Action::Error, "", "opción desconocida: extra"},
      {{"--demo-cloud"}, Action::Error, "", "falta la dirección después de --demo-cloud"},
      // A pairing code must never be sent to another machine through this option.
      {{"--demo-cloud", "https://cloud.example.com"},
       Action::Error,
       "",
       "--demo-cloud espera una nube de desarrollo local (http://127.0.0.1:PUERTO): https://cloud.example.com"},
      {{"--demo-cloud", "http://127.0.0.1:80@evil.example"},
       Action::Error,
       "",
       "--demo-cloud espera una nube de desarrollo local (http://127.0.0.1:PUERTO): http://127.0.0.1:80@evil.example"},
  };
  for (const auto& c : cases) {
    CommandLine cl = ParseCommandLine(c.args);
    // args[0] is read only when there is one; the first case has none.
    std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(cl.action, c.action) << shown;
    EXPECT_EQ(cl.demo_cloud, c.demo) << shown;
    EXPECT_EQ(cl.error, c.error) << shown;
    EXPECT_FALSE(cl.automation) << shown;
  }
}

// The window may be driven by WebKitWebDriver only when asked on the command line.
TEST(ParseCommandLine, AutomationOnlyWhenGiven) {
  EXPECT_TRUE(ParseCommandLine({"--automation"}).automation);
  CommandLine both = ParseCommandLine({"--automation", "--demo-cloud", "http://127.0.0.1:9"});
  EXPECT_EQ(both.action, Action::Run);
  EXPECT_TRUE(both.automation);
  EXPECT_EQ(both.demo_cloud, "http://127.0.0.1:9");
  // The switch takes no value, so the form with =1 is an error and not a second way to turn it on.
  EXPECT_EQ(ParseCommandLine({"--automation=1"}).action, Action::Error);
}

// Only a studio WebKitWebDriver started may be driven: the driver is its
// parent and has named the loopback port it connects to.
TEST(AutomationAllowed, OnlyUnderWebKitWebDriver) {
  const std::string driver = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebDriver";
  const struct {
    std::string parent;
    const char* inspector;
    bool allowed;
  } cases[] = {
      {driver, "127.0.0.1:44135", true},
      {"/usr/bin/WebKitWebDriver", "127.0.0.1:1", true},
      {driver, nullptr, false},
      {driver, "", false},
      {driver, "127.0.0.1:", false},
      {driver, "0.0.0.0:44135", false},
      {driver, "127.0.0.1:44135x", false},
      {driver, "127.0.0.1:123456", false},
      {"/usr/bin/bash", "127.0.0.1:44135", false},
      {"/usr/bin/node", "127.0.0.1:44135", false},
      {"/tmp/WebKitWebDriver-not", "127.0.0.1:44135", false},
      {"", "127.0.0.1:44135", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AutomationAllowed(c.parent, c.inspector), c.allowed)
        << c.parent << " " << (c.inspector ? c.inspector : "-");
  }
  // And --help does not offer it.
  EXPECT_EQ(StudioUsage().find("--automation"), std::string::npos);
}

TEST(StudioVersionText, IsTheBuildVersion) {
  EXPECT_EQ(StudioVersionText(), std::string("korvel-studio ") + KORVEL_VERSION + "\n");
  EXPECT_STRNE(KORVEL_VERSION, "");
}

}  // namespace
}  // namespace korvel::app
