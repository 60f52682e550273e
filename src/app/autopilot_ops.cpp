// The Autopilot from the page: a run in its own project folder with the studio
// window out of the way, the user's answers to the run's questions through the
// one-place continue queue, and stopping through the run's cancel (the page,
// F10 during the run, or closing the window). Only one run at a time: the
// recorder and the controlled browser's profile are shared, so a second start
// during a run is refused instead of disturbing the first.
#include <memory>

#include "app/app.h"
#include "app/texts.h"
#include "app/workspace.h"
#include "autopilot/run_rules.h"
#include "autopilot/runner.h"
#include "project/files.h"
#include "base/files.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "recorder/hotkeys.h"

namespace korvel::app {

base::Result<autopilot::RunResult> App::StartAutopilot(const autopilot::RunRequest& req) {
  // Claimed before anything else, so a refused start leaves no folder and no
  // changed settings behind.
  auto job = autopilotJob_.TryStart(baseContext(), "autopilot");
  if (!job) return base::Error(kAutopilotAlreadyRunning);

  const std::string url = base::TrimSpace(req.url);
  if (!url.empty()) {
    // Only web addresses, refused before the address is kept or a folder made.
    RETURN_IF_ERROR(autopilot::checkStartAddress(url));
    // The form offers the last address next time; failing to keep it is not
    // worth stopping the run for.
    auto state = cfg_.Load();
    if (state.ok()) {
      config::State updated = state.value();
      updated.last_autopilot_url = url;
      base::IgnoreError(cfg_.Save(updated), "the address is only a suggestion for the next run");
    }
  }

  auto dir = newProjectDir(effects_.clock);
  if (!dir.ok()) return base::Result<autopilot::RunResult>(autopilot::RunResult{}, dir.error());

  const base::Context runCtx = job->ctx();
  auto queue = std::make_shared<ContinueQueue>();
  setUserContinueQueue(queue);
  if (effects_.setCaptureExclusion) effects_.setCaptureExclusion(true);
  hideFromRecording();

  // Runs before the job's handle goes: the run's context ends with the handle.
  base::ScopeExit cleanUp([this] {
    clearHotkeys();
    setUserContinueQueue(nullptr);
    if (effects_.setCaptureExclusion) effects_.setCaptureExclusion(false);
    withShell([](platform::Shell& s, const base::Context& ctx) {
      s.WindowUnminimise(ctx);
      s.WindowShow(ctx);
    });
  });

  clearHotkeys();
  if (effects_.desktop) {
    // F10 stops the run directly; F9 has nothing to pause during a run.
    setStopHotkeys(recorder::StartHotkeys(*effects_.desktop, nullptr, [this] { StopAutopilot(); }));
  }
  auto result = autopilot_->Run(runCtx, dir.value(), req, pageProgress(), autopilotWaitForUser(runCtx, queue));
  // A run that recorded nothing leaves no folder behind: it would never be listed.
  if (!result.ok() && !base::PathExists(base::JoinPath(dir.value(), project::kRawCaptureFile))) {
    base::IgnoreError(base::RemoveAll(dir.value()),
                      "the run failed, which is the answer; an empty folder is never listed");
  }
  return result;
}

std::function<bool(const std::string&, const std::string&, int)> App::autopilotWaitForUser(
    const base::Context& runCtx, std::shared_ptr<ContinueQueue> queue) {
  return [this, runCtx, queue](const std::string& reason, const std::string& prompt, int step) {
    withShell([](platform::Shell& s, const base::Context& ctx) {
      s.WindowUnminimise(ctx);
      s.WindowShow(ctx);
    });
    base::Json payload = base::Json::object();
    payload["reason"] = reason;
    payload["prompt"] = prompt;
    payload["step_number"] = step;
    emitEvent(kEventAutopilotNeedsUser, payload);

    std::optional<bool> answer = queue ? queue->Take(runCtx) : std::nullopt;
    // A stopped run answers false even when a "continue" was already waiting.
    if (runCtx.Done() || !answer || !*answer) return false;
    hideFromRecording();
    return true;
  };
}

void App::ContinueAutopilot(bool answer) {
  if (auto queue = userContinueQueue()) queue->TryPut(answer);
}

void App::StopAutopilot() { stopAutopilotJob(); }

}  // namespace korvel::app
