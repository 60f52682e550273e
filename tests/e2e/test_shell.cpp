/*
 * Begins the shared session, blocks in sigwait until a stop signal arrives, then ends it; a failed
 * Begin returns at once without End.
 */
#include "test_shell.h"

#include <signal.h>

namespace korvel::e2e {

base::Error TestShell::Run(const platform::AppOptions& options) {
  base::Error err = session_.Begin(options, *this, platform::ShellSession::Opener::kPerson);
  if (err) return err;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  int sig = 0;
  sigwait(&stop, &sig);
  session_.End(options);
  return {};
}

}  // namespace korvel::e2e
