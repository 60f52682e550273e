#include "platform/headless_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/log.h"
#include "platform/open_external.h"
#include "platform/texts.h"

namespace korvel::platform {
namespace {

// The signal handler may only write to a descriptor: it wakes Run's poll.
std::atomic<int> g_signal_fd{-1};

void onStopSignal(int) {
  int fd = g_signal_fd.load();
  if (fd >= 0) {
    char c = 's';
    ssize_t ignored = ::write(fd, &c, 1);
    (void)ignored;
  }
}

}  // namespace

HeadlessShell::HeadlessShell() {
  int fds[2];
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
  g_signal_fd.store(wake_write_);
  sigaction(SIGINT, &action, &old_int);
  sigaction(SIGTERM, &action, &old_term);

  base::Error err = session_.Begin(options, *this, ShellSession::Opener::kPerson);
  if (!err) {
    struct pollfd pfd {
      wake_read_, POLLIN, 0
    };
    while (::poll(&pfd, 1, -1) < 0 && errno == EINTR) {}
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
    ssize_t ignored = ::write(wake_write_, &c, 1);
    (void)ignored;
  }
}

void HeadlessShell::EmitEvent(const base::Context&, const std::string& name, const base::Json& payload) {
  session_.Emit(name, payload);
}

base::Result<std::string> HeadlessShell::OpenFileDialog(const base::Context&, const std::string&, const FileFilter&) {
  return std::string();
}

void HeadlessShell::BrowserOpenURL(const base::Context&, const std::string& url) {
  if (auto err = OpenExternal(url)) base::LogLine(err.text());  // the page gets no answer: diagnostics only
}

}  // namespace korvel::platform
