// app/autopilot_service.h: the Autopilot from the page: a run in its own
// project folder with the studio window out of the way, the user's answers to
// the run's questions through the one-place continue queue, and stopping
// through the run's cancel (the page, F10 during the run, or closing the
// window). Only one run at a time: the recorder and the controlled browser's
// profile are shared, so a second start during a run is refused instead of
// disturbing the first.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/continue_queue.h"
#include "app/feature_service.h"
#include "app/job_slot.h"
#include "app/service_host.h"
#include "autopilot/records.h"
#include "base/result.h"
#include "config/store.h"

namespace korvel::autopilot {
class Runner;
}

namespace korvel::app {

class AutopilotService : public FeatureService {
 public:
  AutopilotService(ServiceHost& host, config::Store cfg, std::shared_ptr<autopilot::Runner> runner);

  void AddMethods(platform::MethodTable& table) override;
  // A run going is told to stop (its question answered "no") and cancelled.
  void Shutdown() override;

  // One run at a time: a second start while a run is going is refused.
  base::Result<autopilot::RunResult> StartAutopilot(const autopilot::RunRequest& req);
  void ContinueAutopilot(bool answer);
  void StopAutopilot();

  // The run's question to the user: shows the window, tells the page, and
  // waits for an answer on `queue` or the end of `runCtx`.
  std::function<bool(const std::string&, const std::string&, int)> waitForUser(const base::Context& runCtx,
                                                                               std::shared_ptr<ContinueQueue> queue);
  // The queue the user's answers go to (none between runs), and the cancel
  // of a run whose context is made elsewhere.
  void setContinueQueue(std::shared_ptr<ContinueQueue> queue);
  std::shared_ptr<ContinueQueue> continueQueue();
  void holdCancel(base::CancelFunc cancel);

 private:
  ServiceHost& host_;
  config::Store cfg_;
  // The runner holds references to the client and the recorder it was made on.
  std::shared_ptr<autopilot::Runner> runner_;
  JobSlot job_;  // the one run
  std::mutex mu_;  // guards the queue
  std::shared_ptr<ContinueQueue> queue_;
};

}  // namespace korvel::app
