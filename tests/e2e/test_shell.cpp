/*
 * Runs an application session without a window, recording window operations and answering file
 * dialogs from a queue. Run blocks the calling thread until a stop signal, while the other methods
 * can be called from other threads. One mutex guards both the queue and the log.
 */
#include "test_shell.h"

#include <signal.h>

namespace korvel::e2e {

base::Error TestShell::Run(const platform::AppOptions& options) {
  base::Error err = session_.Begin(options, *this);
  if (err) return err;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  int sig = 0;
  // The signals must already be blocked, or their default action would end the process before the
  // session is closed.
  sigwait(&stop, &sig);
  session_.End(options);
  return {};
}

void TestShell::EmitEvent(const base::Context&, const std::string& name, const base::Json& payload) {
  session_.Emit(name, payload);
}

base::Result<std::string> TestShell::OpenFileDialog(const base::Context&, const std::string& title,
                                                    const platform::FileFilter& filter) {
  // Logged before the lock is taken, because log() locks the same non-recursive mutex and would
  // deadlock under it.
  log("OpenFileDialog " + title + " | " + filter.display_name + " | " + filter.pattern);
  std::lock_guard lock(mu_);
  if (answers_.empty()) return std::string();
  std::string path = std::move(answers_.front());
  answers_.pop_front();
  return path;
}

void TestShell::WindowSetSize(const base::Context&, int w, int h) {
  log("SetSize " + std::to_string(w) + "x" + std::to_string(h));
}
void TestShell::WindowSetMinSize(const base::Context&, int w, int h) {
  log("SetMinSize " + std::to_string(w) + "x" + std::to_string(h));
}
void TestShell::WindowSetPosition(const base::Context&, int x, int y) {
  log("SetPosition " + std::to_string(x) + "," + std::to_string(y));
}

void TestShell::QueueDialogAnswer(std::string path) {
  std::lock_guard lock(mu_);
  answers_.push_back(std::move(path));
}

std::vector<std::string> TestShell::WindowLog() {
  std::lock_guard lock(mu_);
  return log_;
}

void TestShell::log(std::string entry) {
  std::lock_guard lock(mu_);
  log_.push_back(std::move(entry));
}

}  // namespace korvel::e2e
