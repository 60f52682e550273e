/*
 * Runs an application session with no window, keeping the process alive until SIGINT, SIGTERM or
 * RequestStop ends it. Both ways of stopping write a byte to one pipe, whose read end is a source
 * in the GLib main context that Run iterates. Events go out through the session, notifications
 * through the desktop application if one is set.
 */
#include "platform/headless_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <glib-unix.h>

#include <atomic>
#include <cerrno>

#include "base/log.h"
#include "platform/desktop_application.h"
#include "platform/open_external.h"
#include "platform/texts.h"

namespace korvel::platform {
namespace {

// The signal handler may only write to a descriptor: it wakes Run's loop.
std::atomic<int> g_signal_fd{-1};

void onStopSignal(int) {
  int fd = g_signal_fd.load();
  if (fd >= 0) {
    char c = 's';
    [[maybe_unused]] ssize_t ignored = ::write(fd, &c, 1);
  }
}

}  // namespace

HeadlessShell::HeadlessShell() {
  int fds[2];
  // Non-blocking, so a write from the signal handler can't hang on a full pipe; the bytes already
  // in it are enough to wake the loop.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_ = fds[0];
    wake_write_ = fds[1];
  }
}

HeadlessShell::~HeadlessShell() {
  if (wake_read_ >= 0) ::close(wake_read_);
  if (wake_write_ >= 0) ::close(wake_write_);
}

base::Error HeadlessShell::Run(const AppOptions& options) {
  if (wake_read_ < 0) return base::Error(kErrHeadlessShell);
  struct sigaction action {
  }, old_int{}, old_term{};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // Set before the handlers go in, so that the first signal already finds the pipe.
  g_signal_fd.store(wake_write_);
  sigaction(SIGINT, &action, &old_int);
  sigaction(SIGTERM, &action, &old_term);

  base::Error err = session_.Begin(options, *this, ShellSession::Opener::kPerson);
  if (err.ok()) {
    // The main context carries the desktop application's bus traffic (a later
    // start's activation, notifications) until a stop request arrives.
    bool stop = false;
    // A stop that came during Begin is not lost: its byte waits in the pipe and fires this source
    // on the first iteration.
    g_unix_fd_add(
        wake_read_, G_IO_IN,
        [](gint, GIOCondition, gpointer data) -> gboolean {
          *static_cast<bool*>(data) = true;
          // The loop ends only once this has run, so the source never outlives the local flag it
          // points to.
          return G_SOURCE_REMOVE;
        },
        &stop);
    while (!stop) g_main_context_iteration(nullptr, TRUE);
    // The handlers are still installed here, so a second Ctrl+C doesn't kill the process during
    // shutdown.
    session_.End(options);
  }

  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  g_signal_fd.store(-1);
  return err;
}

void HeadlessShell::RequestStop() {
  {
    char c = 's';
    [[maybe_unused]] ssize_t ignored = ::write(wake_write_, &c, 1);
  }
}

void HeadlessShell::EmitEvent(const base::Context&, const std::string& name, const base::Json& payload) {
  session_.Emit(name, payload);
}

void HeadlessShell::Notify(const base::Context&, const std::string& tag, const std::string& title,
                           const std::string& body) {
  if (app_) app_->Notify(tag, title, body);
}

// Succeeds at once with an empty path, as there is nobody to ask.
base::Result<std::string> HeadlessShell::OpenFileDialog(const base::Context&, const std::string&, const FileFilter&) {
  return std::string();
}

void HeadlessShell::BrowserOpenURL(const base::Context&, const std::string& url) {
  if (auto err = OpenExternal(url)) base::LogLine(err.text());  // the page gets no answer: diagnostics only
}

}  // namespace korvel::platform
