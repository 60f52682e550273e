/*
 * Runs the development cloud as a child process for as long as the object lives. The constructor
 * starts it and takes its address from the first line it prints; the destructor cancels the
 * context and then waits for the exit. A failed start is recorded as a test failure without
 * throwing, and url_ is left unset.
 */
#include "support/cloud_dev_server.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/process.h"
#include "base/text.h"
#include "support/test_support.h"

namespace korvel::testing {

std::string CloudDevServer::ExecutablePath() { return BuildDir() + "/tools/cloud-dev/korvel-cloud-dev"; }

CloudDevServer::CloudDevServer() : ctx_(base::Context::Background()) {
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  ctx_ = ctx;
  cancel_ = cancel;
  auto started = base::Process::Start(ctx_, ExecutablePath(), {"--port", "0"});
  if (!started.ok()) {
    ADD_FAILURE() << "korvel-cloud-dev: " << started.error().text();
    return;
  }
  proc_ = std::move(started).value();
  const std::string prefix = "listening on ";
  // Waits for a whole line, so a half-printed address is never taken; an early exit ends the wait
  // before the 15 s.
  Eventually([&] { return proc_->Output().find('\n') != std::string::npos || proc_->Exited(); },
             std::chrono::seconds(15));
  const std::string out = proc_->Output();
  const auto nl = out.find('\n');
  if (nl != std::string::npos) {
    std::string line = base::TrimSpace(out.substr(0, nl));
    if (base::StartsWith(line, prefix))
      url_ = line.substr(prefix.size());
    else
      ADD_FAILURE() << "korvel-cloud-dev printed: " << out;
    return;
  }
  ADD_FAILURE() << "korvel-cloud-dev did not start: " << proc_->Output();
}

CloudDevServer::~CloudDevServer() {
  if (cancel_) cancel_();
  if (proc_) (void)proc_->Wait();  // cancelled: it ends by the signal
}

}  // namespace korvel::testing
