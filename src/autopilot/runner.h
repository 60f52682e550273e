// autopilot/runner.h: the Autopilot. It opens the platform in a visible
// browser, records the whole screen, and lets the cloud agent drive the page
// one step at a time (listing the controls, a screenshot, the agent's answer,
// the AI cursor and the action at a viewer's pace), noting each narrated step
// against the recording clock. It ends with the recording finalised, a timed
// "script.json" and, on request, "recipe.json".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "api/client.h"
#include "autopilot/records.h"
#include "base/context.h"
#include "base/progress.h"
#include "base/result.h"
#include "cdp/switches.h"
#include "platform/desktop.h"
#include "recorder/service.h"

namespace korvel::autopilot {

using ProgressFunc = base::ProgressFunc;
// Asks the user (title, prompt, step number) and blocks until they decide:
// true to continue, false to stop.
using WaitForUserFunc = std::function<bool(const std::string& title, const std::string& prompt, int step)>;

struct RunnerConfig {
  platform::Desktop* desktop = nullptr;  // the system desktop when null
  std::string browserPath;  // found with findBrowserBinary when empty
  std::string profileDir;  // config::BrowserProfileDir() when empty
  std::string cookiesPath;  // cookiesFilePath() when empty
  std::vector<cdp::Switch> extraSwitches;  // added to the browser's switches (tests)
  double pace = 1.0;  // scales the fixed waits; tests shorten them
};

class Runner {
 public:
  Runner(api::Client& client, recorder::Service& recorder, RunnerConfig cfg = {});

  // Runs one Autopilot into `projectDir` (made by the caller). `ctx` ends when
  // the user stops: the loop then ends at the start of its next pass and the
  // run still finalises its recording and script. Only a failure before the
  // recording starts, or a failed finalisation, is an error.
  base::Result<RunResult> Run(const base::Context& ctx, const std::string& projectDir, const RunRequest& req,
                              const ProgressFunc& progress = nullptr, const WaitForUserFunc& waitForUser = nullptr);

 private:
  api::Client& client_;
  recorder::Service& recorder_;
  RunnerConfig cfg_;
};

}  // namespace korvel::autopilot
