// app/command_line.h: the studio's few command-line options. The studio is
// configured by its settings file; the options only ask for help, the
// version, or (from scripts/run.sh, never in an installed studio) the address
// of a local development cloud offered as a one-click demo.
#pragma once

#include <string>
#include <vector>

#include "app/batch_command.h"

namespace korvel::app {

struct CommandLine {
  enum class Action { Run, Help, Version, Batch, Error };
  Action action = Action::Run;
  std::string demo_cloud;  // "http://127.0.0.1:PORT" or empty
  // Tests only, not in --help: the window may be driven through
  // WebKitWebDriver (see AutomationAllowed).
  bool automation = false;
  BatchCommand batch;  // for Action::Batch
  std::string error;  // Spanish text for Action::Error
};

// `args` without the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Whether --automation may take effect: only when WebKitWebDriver started
// the studio. The driver is then the parent process (`parent_executable`,
// as /proc names it) and has set WEBKIT_INSPECTOR_SERVER
// (`inspector_server`, null when unset) to the loopback port it connects to.
// A command line, a desktop entry or a script has another parent, so a
// remote inspector any local process could drive never opens from them.
bool AutomationAllowed(const std::string& parent_executable, const char* inspector_server);

// The text of --help (ends with a newline).
std::string StudioUsage();
// "korvel-studio 1.0.0\n".
std::string StudioVersionText();

}  // namespace korvel::app
