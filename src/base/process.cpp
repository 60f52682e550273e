#include "base/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "base/files.h"
#include "base/log.h"

extern char** environ;

namespace korvel::base {

struct Process::Impl {
  std::mutex mu;
  bool reaped = false;
  bool killed_by_context = false;
  int stdin_fd = -1;
  int output_fd = -1;
  std::string output;
  std::thread reader;
  std::optional<Context> ctx;
  uint64_t hook = 0;
  std::optional<Error> exit_error;
  std::mutex wait_mu;
  int pid = -1;
  bool kill_group_on_exit = true;

  void kill() {
    std::lock_guard lock(mu);
    if (reaped) return;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }

  // The context ended: the child goes, and Wait answers the context's error.
  void killByContext() {
    {
      std::lock_guard lock(mu);
      if (reaped) return;
      killed_by_context = true;
    }
    kill();
  }

  // The reader thread: the combined output, until the child closes it.
  void collectOutput() {
    char buf[16384];
    for (;;) {
      ssize_t r = ::read(output_fd, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      std::lock_guard lock(mu);
      output.append(buf, static_cast<size_t>(r));
    }
  }
};

namespace {

void ignoreSigpipeOnce() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

std::string signalName(int sig) {
  const char* s = ::strsignal(sig);
  std::string name = s ? s : fmt::format("signal {}", sig);
  if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return name;
}

Error statusError(int status) {
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    if (code == 0) return {};
    return Error(fmt::format("exit status {}", code));
  }
  if (WIFSIGNALED(status)) return Error("signal: " + signalName(WTERMSIG(status)));
  return Error("exit status unknown");
}

// Every child is forked by this one thread, which lives as long as the
// process. A child asks to be killed when its parent goes (PR_SET_PDEATHSIG),
// but the kernel means the thread that forked it: a child forked by a bridge
// worker or a render task would be killed the moment that thread ended, and a
// child of a thread that is gone would never be. With one launcher thread
// that never ends, "the parent" is the whole studio.
class Launcher {
 public:
  static Launcher& instance() {
    static Launcher* launcher = new Launcher();  // never destroyed: children depend on its thread
    return *launcher;
  }

  // Runs `fork_step` on the launcher thread and answers its result.
  pid_t run(const std::function<pid_t()>& fork_step) {
    std::mutex done_mu;
    std::condition_variable done_cv;
    std::optional<pid_t> result;
    {
      std::lock_guard lock(mu_);
      queue_.push_back([&] {
        pid_t pid = fork_step();
        std::lock_guard done_lock(done_mu);
        result = pid;
        done_cv.notify_one();
      });
    }
    cv_.notify_one();
    std::unique_lock done_lock(done_mu);
    done_cv.wait(done_lock, [&] { return result.has_value(); });
    return *result;
  }

 private:
  Launcher() {
    // The thread takes no signals: they belong to the studio's own threads.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    std::thread([this] { loop(); }).detach();
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  [[noreturn]] void loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return !queue_.empty(); });
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      job();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
};

std::vector<std::string> currentEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

// Pointers into `strings`, ending with a null, as execve takes them.
std::vector<char*> execArray(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// What the child needs between fork and exec, prepared by the parent.
struct ChildSetup {
  const char* path;
  char* const* argv;
  char* const* envp;
  int stdin_fd;  // placed on 0
  int output_fd;  // placed on 1 and 2
  int exec_err_fd;
  const std::vector<std::pair<int, int>>& inherit_fds;
  pid_t studio;  // the parent to die with; 0: outlives it
};

// The child's side, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(const ChildSetup& c) {
  if (c.studio != 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The studio may have died between fork and prctl: then nobody is left
    // to send the signal.
    if (::getppid() != c.studio) ::_exit(127);
  }
  ::setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  int max_target = 2;
  for (auto [target, src] : c.inherit_fds) max_target = std::max(max_target, target);
  // Move inherited descriptors out of the way before placing them.
  int moved[16];
  size_t count = std::min<size_t>(c.inherit_fds.size(), 16);
  for (size_t i = 0; i < count; ++i) moved[i] = ::fcntl(c.inherit_fds[i].second, F_DUPFD_CLOEXEC, 64);
  ::dup2(c.stdin_fd, 0);
  ::dup2(c.output_fd, 1);
  ::dup2(c.output_fd, 2);
  for (size_t i = 0; i < count; ++i) ::dup2(moved[i], c.inherit_fds[i].first);
  for (int fd = 3; fd <= max_target; ++fd) {
    bool keep = false;
    for (size_t i = 0; i < count; ++i) keep = keep || c.inherit_fds[i].first == fd;
    if (!keep) ::close(fd);
  }
  // Everything else closes on exec, except what libraries opened without O_CLOEXEC.
  ::syscall(SYS_close_range, static_cast<unsigned>(max_target + 1), ~0U, 4U /*CLOSE_RANGE_CLOEXEC*/);
  ::fcntl(c.exec_err_fd, F_SETFD, FD_CLOEXEC);
  ::execve(c.path, c.argv, c.envp);
  int e = errno;
  [[maybe_unused]] ssize_t ignored = ::write(c.exec_err_fd, &e, sizeof e);
  ::_exit(127);
}

}  // namespace

std::vector<std::string> ChildEnvironment(std::vector<std::string> inherited, const std::vector<std::string>& extra) {
  for (const auto& entry : extra) {
    const std::string prefix = entry.substr(0, entry.find('=')) + "=";
    std::erase_if(inherited, [&](const std::string& v) { return v.compare(0, prefix.size(), prefix) == 0; });
    inherited.push_back(entry);
  }
  return inherited;
}

Error ExecutableNotFound(const std::string& program) {
  return Error(fmt::format("exec: \"{}\": executable file not found in $PATH", program), ErrorKind::NotFound);
}

Result<std::unique_ptr<Process>> Process::Start(const Context& ctx, const std::string& program,
                                                const std::vector<std::string>& args, ProcessOptions opts) {
  ignoreSigpipeOnce();
  if (ctx.Done()) return ctx.Err();
  std::string path = LookPath(program);
  if (path.empty()) {
    if (program.find('/') != std::string::npos) {
      return Error(fmt::format("fork/exec {}: no such file or directory", program), ErrorKind::NotFound);
    }
    return ExecutableNotFound(program);
  }

  std::vector<std::string> argv_store{program};
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::vector<std::string> env_store = ChildEnvironment(currentEnvironment(), opts.extra_env);
  std::vector<char*> argv = execArray(argv_store);
  std::vector<char*> envp = execArray(env_store);

  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  int exec_err[2] = {-1, -1};  // reports a failed exec back to the parent
  auto closeAll = [&] {
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], exec_err[0], exec_err[1]}) {
      if (fd >= 0) ::close(fd);
    }
  };
  if ((opts.stdin_pipe && ::pipe2(in_pipe, O_CLOEXEC) != 0) ||
      (opts.capture_output && ::pipe2(out_pipe, O_CLOEXEC) != 0) || ::pipe2(exec_err, O_CLOEXEC) != 0) {
    int e = errno;
    closeAll();
    return Error(fmt::format("fork/exec {}: {}", program, std::strerror(e)));
  }
  int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);

  const ChildSetup child{path.c_str(),
                         argv.data(),
                         envp.data(),
                         opts.stdin_pipe ? in_pipe[0] : devnull,
                         opts.capture_output ? out_pipe[1] : devnull,
                         exec_err[1],
                         opts.inherit_fds,
                         opts.die_with_studio ? ::getpid() : 0};
  int fork_errno = 0;  // errno is the launcher thread's own
  pid_t pid = Launcher::instance().run([&] {
    pid_t forked = ::fork();
    if (forked == 0) execChild(child);
    if (forked < 0) fork_errno = errno;
    return forked;
  });
  if (pid < 0) {
    int e = fork_errno;
    closeAll();
    if (devnull >= 0) ::close(devnull);
    return Error(fmt::format("fork/exec {}: {}", program, std::strerror(e)));
  }

  // Parent.
  ::setpgid(pid, pid);  // also set here so a kill right after start reaches the group
  if (devnull >= 0) ::close(devnull);
  ::close(exec_err[1]);
  exec_err[1] = -1;
  int child_errno = 0;
  ssize_t n;
  do {
    n = ::read(exec_err[0], &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  ::close(exec_err[0]);
  exec_err[0] = -1;
  if (n == static_cast<ssize_t>(sizeof child_errno)) {
    ::waitpid(pid, nullptr, 0);
    closeAll();
    return Error(fmt::format("fork/exec {}: {}", path, std::strerror(child_errno)));
  }

  std::unique_ptr<Process> p(new Process());
  p->pid_ = pid;
  p->impl_ = std::make_shared<Impl>();
  Impl* impl = p->impl_.get();
  impl->pid = pid;
  impl->kill_group_on_exit = opts.kill_group_on_exit;
  if (opts.stdin_pipe) {
    ::close(in_pipe[0]);
    impl->stdin_fd = in_pipe[1];
  }
  if (opts.capture_output) {
    ::close(out_pipe[1]);
    impl->output_fd = out_pipe[0];
    impl->reader = std::thread([impl] { impl->collectOutput(); });
  }
  impl->ctx = ctx;
  std::weak_ptr<Impl> weak = p->impl_;
  impl->hook = ctx.OnCancel([weak] {
    if (auto target = weak.lock()) target->killByContext();
  });
  return p;
}

Process::~Process() {
  if (!impl_) return;
  if (impl_->ctx) impl_->ctx->RemoveOnCancel(impl_->hook);
  bool reaped;
  {
    std::lock_guard lock(impl_->mu);
    reaped = impl_->reaped;
  }
  if (!reaped) {
    Kill();
    base::IgnoreError(Wait(), "only reaps it: nobody is left to read how it ended");
  }
  CloseStdin();
  if (impl_->reader.joinable()) impl_->reader.join();
  if (impl_->output_fd >= 0) ::close(impl_->output_fd);
}

Error Process::WriteStdin(std::string_view data) {
  std::lock_guard lock(impl_->mu);
  if (impl_->stdin_fd < 0) return Error("write |1: file already closed");
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(impl_->stdin_fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error(fmt::format("write |1: {}", std::strerror(errno)));
    }
    off += static_cast<size_t>(n);
  }
  return {};
}

void Process::CloseStdin() {
  std::lock_guard lock(impl_->mu);
  if (impl_->stdin_fd >= 0) ::close(impl_->stdin_fd);
  impl_->stdin_fd = -1;
}

Error Process::Wait() {
  std::lock_guard wait_lock(impl_->wait_mu);
  if (impl_->exit_error) return *impl_->exit_error;
  // Wait without reaping, so the pid cannot be reused while Kill may still signal it.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
  int status = 0;
  {
    std::lock_guard lock(impl_->mu);
    // Whatever the child left running in its group goes with it.
    if (impl_->kill_group_on_exit) ::kill(-pid_, SIGKILL);
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    impl_->reaped = true;
  }
  if (impl_->reader.joinable()) impl_->reader.join();
  Error err = statusError(status);
  bool by_context;
  {
    std::lock_guard lock(impl_->mu);
    by_context = impl_->killed_by_context;
  }
  if (by_context && impl_->ctx && impl_->ctx->Done()) err = impl_->ctx->Err();
  impl_->exit_error = err;
  return err;
}

bool Process::Exited() {
  std::lock_guard lock(impl_->mu);
  if (impl_->reaped) return true;
  siginfo_t info{};
  info.si_pid = 0;
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid != 0;
}

void Process::Kill() { impl_->kill(); }

std::string Process::Output() {
  std::lock_guard lock(impl_->mu);
  return impl_->output;
}

Result<std::string> RunCombined(const Context& ctx, const std::string& program, const std::vector<std::string>& args) {
  auto started = Process::Start(ctx, program, args);
  if (!started.ok()) return Result<std::string>(std::string(), started.error());
  auto& proc = started.value();
  Error err = proc->Wait();
  if (err && err.kind() != ErrorKind::Canceled) LogFailedRun(program, args, err.text(), proc->Output());
  return Result<std::string>(proc->Output(), err);
}

Error StartDetached(const std::string& program, const std::vector<std::string>& args) {
  ProcessOptions opts;
  opts.capture_output = false;
  opts.kill_group_on_exit = false;
  opts.die_with_studio = false;  // what the user opened stays open
  auto started = Process::Start(Context::Background(), program, args, opts);
  if (!started.ok()) return started.error();
  std::shared_ptr<Process> proc(std::move(started.value()));
  // Reap without killing: a plain wait, not the destructor's kill.
  std::thread([proc] {
    base::IgnoreError(proc->Wait(), "reaps the child without killing it; nobody reads how it ended");
  }).detach();
  return {};
}

}  // namespace korvel::base
