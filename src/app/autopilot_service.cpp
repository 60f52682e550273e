#include "app/autopilot_service.h"

#include "app/bind_method.h"
#include "app/texts.h"
#include "app/workspace.h"
#include "autopilot/run_rules.h"
#include "autopilot/runner.h"
#include "base/files.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "project/files.h"
#include "recorder/hotkeys.h"

namespace korvel::app {

AutopilotService::AutopilotService(ServiceHost& host, config::Store cfg, std::shared_ptr<autopilot::Runner> runner)
    : host_(host), cfg_(std::move(cfg)), runner_(std::move(runner)) {}

void AutopilotService::AddMethods(platform::MethodTable& table) {
  using binding::bind;
  table.insert(table.end(), {
                                bind(*this, "StartAutopilot", &AutopilotService::StartAutopilot),
                                bind(*this, "ContinueAutopilot", &AutopilotService::ContinueAutopilot),
                                bind(*this, "StopAutopilot", &AutopilotService::StopAutopilot),
                            });
}

void AutopilotService::Shutdown() { StopAutopilot(); }

base::Result<autopilot::RunResult> AutopilotService::StartAutopilot(const autopilot::RunRequest& req) {
  // Claimed before anything else, so a refused start leaves no folder and no
  // changed settings behind.
  auto job = job_.TryStart(host_.baseContext(), "autopilot");
  if (!job) return base::Error(kAutopilotAlreadyRunning);

  const std::string url = base::TrimSpace(req.url);
  if (!url.empty()) {
    // Only web addresses, refused before the address is kept or a folder made.
    RETURN_IF_ERROR(autopilot::CheckStartAddress(url));
    // The form offers the last address next time; failing to keep it is not
    // worth stopping the run for.
    auto state = cfg_.Load();
    if (state.ok()) {
      config::State updated = state.value();
      updated.last_autopilot_url = url;
      base::IgnoreError(cfg_.Save(updated), "the address is only a suggestion for the next run");
    }
  }

  const AppEffects& effects = host_.effects();
  auto dir = newProjectDir(effects.clock);
  if (!dir.ok()) return base::Result<autopilot::RunResult>(autopilot::RunResult{}, dir.error());

  const base::Context runCtx = job->ctx();
  auto queue = std::make_shared<ContinueQueue>();
  setContinueQueue(queue);
  if (effects.setCaptureExclusion) effects.setCaptureExclusion(true);
  host_.hideFromRecording();

  // Runs before the job's handle goes: the run's context ends with the handle.
  base::ScopeExit cleanUp([this, &effects] {
    host_.clearHotkeys();
    setContinueQueue(nullptr);
    if (effects.setCaptureExclusion) effects.setCaptureExclusion(false);
    host_.showWindow();
  });

  host_.clearHotkeys();
  if (effects.desktop) {
    // F10 stops the run directly; F9 has nothing to pause during a run.
    host_.setStopHotkeys(recorder::StartHotkeys(*effects.desktop, nullptr, [this] { StopAutopilot(); }));
  }
  auto result = runner_->Run(runCtx, dir.value(), req, host_.pageProgress(), waitForUser(runCtx, queue));
  // A run that recorded nothing leaves no folder behind: it would never be listed.
  if (!result.ok() && !base::PathExists(base::JoinPath(dir.value(), project::kRawCaptureFile))) {
    base::IgnoreError(base::RemoveAll(dir.value()),
                      "the run failed, which is the answer; an empty folder is never listed");
  }
  return result;
}

std::function<bool(const std::string&, const std::string&, int)> AutopilotService::waitForUser(
    const base::Context& runCtx, std::shared_ptr<ContinueQueue> queue) {
  return [this, runCtx, queue](const std::string& reason, const std::string& prompt, int step) {
    host_.showWindow();
    base::Json payload = base::Json::object();
    payload["reason"] = reason;
    payload["prompt"] = prompt;
    payload["step_number"] = step;
    host_.emitEvent(kEventAutopilotNeedsUser, payload);

    std::optional<bool> answer = queue ? queue->Take(runCtx) : std::nullopt;
    // A stopped run answers false even when a "continue" was already waiting.
    if (runCtx.Done() || !answer || !*answer) return false;
    host_.hideFromRecording();
    return true;
  };
}

void AutopilotService::ContinueAutopilot(bool answer) {
  if (auto queue = continueQueue()) queue->TryPut(answer);
}

void AutopilotService::StopAutopilot() {
  if (auto queue = continueQueue()) queue->TryPut(false);
  job_.Cancel();
}

void AutopilotService::setContinueQueue(std::shared_ptr<ContinueQueue> queue) {
  std::lock_guard<std::mutex> lock(mu_);
  queue_ = std::move(queue);
}

std::shared_ptr<ContinueQueue> AutopilotService::continueQueue() {
  std::lock_guard<std::mutex> lock(mu_);
  return queue_;
}

void AutopilotService::holdCancel(base::CancelFunc cancel) { job_.Hold(std::move(cancel)); }

}  // namespace korvel::app
