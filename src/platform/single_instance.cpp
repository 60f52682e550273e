#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "base/files.h"
#include "platform/texts.h"

namespace korvel::platform {

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaiseAnswer[] = "ok\n";
// A later start says its request as soon as it connects; one that says
// nothing for this long is not a studio.
constexpr auto kCallerDeadline = std::chrono::seconds(1);
constexpr size_t kMaxWaitingCallers = 8;

bool isDir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

base::Error sysError(const std::string& what) { return base::Error(what + ": " + std::strerror(errno)); }

// Fills `addr` for `path`; false when the path is too long for a socket.
bool socketAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // Keeps room for the closing zero left by the memset: with the 108 bytes Linux gives sun_path, a
  // path of 107 characters fits and one of 108 is refused.
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size());
  return true;
}

// Asks the studio listening on `path` to come forward; true when it answered.
// Every step has a deadline: a studio that hangs, or a socket whose queue is
// full, costs this start a few seconds at most.
bool requestRaise(const std::string& path) {
  sockaddr_un addr{};
  if (!socketAddress(path, &addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  timeval limit{2, 0};  // a full listen queue blocks connect for at most this long
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  bool answered = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, kRaiseRequest, sizeof kRaiseRequest - 1, MSG_NOSIGNAL) == sizeof kRaiseRequest - 1) {
    pollfd p{fd, POLLIN, 0};
    char buf[8] = {};
    answered = ::poll(&p, 1, 5000) == 1 && ::recv(fd, buf, sizeof buf - 1, 0) > 0 &&
               std::strncmp(buf, kRaiseAnswer, sizeof kRaiseAnswer - 1) == 0;
  }
  ::close(fd);
  return answered;
}

}  // namespace

struct SingleInstance::Impl {
  int lock_fd = -1;
  int listen_fd = -1;
  int wake[2] = {-1, -1};  // written to end the listening thread
  std::string socket_path;
  std::mutex mu;
  std::function<void()> on_raise;
  std::thread listener;

  // One thread serves every caller in turn. A caller that connects and says
  // nothing is dropped at its deadline and never holds up the others: the
  // waiting callers are polled together, each with its own deadline, and the
  // oldest is let go when too many wait at once.
  void serve() {
    using Clock = std::chrono::steady_clock;
    struct Caller {
      int fd;
      Clock::time_point deadline;
      std::string said;
    };
    std::deque<Caller> callers;
    auto drop = [&](size_t i) {
      ::close(callers[i].fd);
      callers.erase(callers.begin() + static_cast<std::ptrdiff_t>(i));
    };
    for (;;) {
      std::vector<pollfd> fds = {{listen_fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
      for (const Caller& c : callers) fds.push_back({c.fd, POLLIN, 0});
      int timeout = -1;
      if (!callers.empty()) {
        auto next = callers.front().deadline;
        for (const Caller& c : callers) next = std::min(next, c.deadline);
        timeout = static_cast<int>(
            std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count() + 1));
      }
      if (::poll(fds.data(), fds.size(), timeout) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[1].revents) break;
      // Answered callers leave the list: walk it from the end.
      for (size_t i = callers.size(); i-- > 0;) {
        if (!fds[i + 2].revents) continue;
        char buf[16];
        ssize_t n = ::recv(callers[i].fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0) {
          if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
          drop(i);
          continue;
        }
        callers[i].said.append(buf, static_cast<size_t>(n));
        if (callers[i].said.size() < sizeof kRaiseRequest - 1) continue;
        if (callers[i].said.compare(0, sizeof kRaiseRequest - 1, kRaiseRequest) == 0) {
          std::function<void()> fn;
          {
            std::lock_guard lock(mu);
            fn = on_raise;
          }
          if (fn) fn();
          ::send(callers[i].fd, kRaiseAnswer, sizeof kRaiseAnswer - 1, MSG_NOSIGNAL);
        }
        drop(i);
      }
      auto now = Clock::now();
      for (size_t i = callers.size(); i-- > 0;) {
        if (callers[i].deadline <= now) drop(i);
      }
      if (fds[0].revents) {
        int client = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
          if (callers.size() >= kMaxWaitingCallers) drop(0);
          callers.push_back({client, Clock::now() + kCallerDeadline, {}});
        }
      }
    }
    for (const Caller& c : callers) ::close(c.fd);
  }
};

base::Result<std::string> RuntimeDir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg && isDir(xdg)) return std::string(xdg);
  std::string dir = fmt::format("/tmp/korvel-studio-{}", ::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return sysError(kErrCreatePrefix + dir);
  struct stat st {};
  // Someone else's folder of that name must not decide whether the studio starts.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    return base::Error(kErrFolderPrefix + dir + kErrFolderNotPrivate);
  }
  return dir;
}

std::string InstanceName(const std::string& settingsDir) {
  // FNV-1a: the same folder gives the same name in every build.
  uint64_t h = 1469598103934665603ull;
  // The bytes are hashed as given, so callers must keep to one spelling of the folder: a trailing
  // slash is enough to change the input.
  for (unsigned char c : settingsDir) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return fmt::format("korvel-studio-{:016x}", h);
}

base::Result<std::unique_ptr<SingleInstance>> SingleInstance::Acquire(const std::string& dir, const std::string& name,
                                                                      Outcome* outcome) {
  std::string lockPath = base::JoinPath(dir, name + ".lock");
  std::string socketPath = base::JoinPath(dir, name + ".sock");
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return sysError(kErrOpenPrefix + lockPath);

  // The holder may be starting (socket not yet listening) or closing (lock
  // about to be released): try both ways for a few seconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      base::Error err = sysError(kErrLockPrefix + lockPath);
      ::close(fd);
      return err;
    }
    if (requestRaise(socketPath)) {
      ::close(fd);
      *outcome = Outcome::RaisedRunning;
      return std::unique_ptr<SingleInstance>();
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::close(fd);
      return base::Error(kErrLockHeldPrefix + lockPath + kErrLockHeldSuffix);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  std::unique_ptr<SingleInstance> inst(new SingleInstance());
  inst->impl_ = std::make_unique<Impl>();
  Impl& impl = *inst->impl_;
  impl.lock_fd = fd;
  impl.socket_path = socketPath;
  sockaddr_un addr{};
  if (!socketAddress(socketPath, &addr)) return base::Error(kErrSocketPathTooLong + socketPath);
  // A socket left by a studio that crashed: the lock says nobody listens on it.
  ::unlink(socketPath.c_str());
  impl.listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (impl.listen_fd < 0) return sysError(kErrCreateSocket);
  mode_t old = ::umask(077);
  int bound = ::bind(impl.listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (bound != 0 || ::listen(impl.listen_fd, 64) != 0) return sysError(kErrListenPrefix + socketPath);
  if (::pipe2(impl.wake, O_CLOEXEC) != 0) return sysError(kErrCreatePipe);
  impl.listener = std::thread([&impl] { impl.serve(); });
  *outcome = Outcome::First;
  return inst;
}

void SingleInstance::Listen(std::function<void()> onRaise) {
  std::lock_guard lock(impl_->mu);
  impl_->on_raise = std::move(onRaise);
}

SingleInstance::~SingleInstance() {
  if (!impl_) return;
  if (impl_->listener.joinable()) {
    // One byte makes wake[0] readable and ends the endless poll. The join must come before the
    // closes below, or the thread could poll a descriptor number already reused for something
    // else.
    [[maybe_unused]] auto n = ::write(impl_->wake[1], "x", 1);
    impl_->listener.join();
  }
  for (int fd : {impl_->wake[0], impl_->wake[1], impl_->listen_fd}) {
    if (fd >= 0) ::close(fd);
  }
  if (!impl_->socket_path.empty()) ::unlink(impl_->socket_path.c_str());
  // The lock goes last, so a new studio never binds a socket this one removes.
  if (impl_->lock_fd >= 0) ::close(impl_->lock_fd);
}

}  // namespace korvel::platform
