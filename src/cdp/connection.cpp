#include "cdp/connection.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cdp/framing.h"

namespace korvel::cdp {

namespace {

// Puts the method before the browser's message and a string "data" after it in parentheses:
// message "No target" with data "x" for Page.enable reads "Page.enable: No target (x)". An error
// without a string message is shown as its whole JSON text.
base::Error refusal(const std::string& method, const base::Json& error) {
  std::string message = error.is_object() && error.contains("message") && error["message"].is_string()
                            ? error["message"].get<std::string>()
                            : base::DumpJsonCompact(error);
  if (error.is_object() && error.contains("data") && error["data"].is_string()) {
    message += " (" + error["data"].get<std::string>() + ")";
  }
  return base::Error(method + ": " + message);
}

std::string stringField(const base::Json& j, const char* key) {
  if (!j.is_object()) return "";
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

}  // namespace

std::shared_ptr<Connection> Connection::Open(int write_fd, int read_fd) {
  std::shared_ptr<Connection> conn(new Connection(write_fd, read_fd));
  // The thread gets a raw pointer on purpose: a shared one would keep the connection alive while
  // the loop runs, so the destructor that stops the loop would not be reached.
  conn->reader_ = std::thread([raw = conn.get()] { raw->readLoop(); });
  return conn;
}

Connection::Connection(int write_fd, int read_fd) : write_fd_(write_fd), read_fd_(read_fd) {
  // If this fails, readLoop polls the browser's pipe alone and ends only on its end of file or an
  // error.
  if (::pipe2(wake_fds_, O_CLOEXEC) != 0) wake_fds_[0] = wake_fds_[1] = -1;
}

Connection::~Connection() { Shutdown(); }

void Connection::Shutdown() {
  {
    std::lock_guard lock(mu_);
    closeLocked();
  }
  if (wake_fds_[1] >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_fds_[1], &b, 1);
  }
  if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) reader_.join();
  std::lock_guard wlock(write_mu_);
  for (int* fd : {&write_fd_, &read_fd_, &wake_fds_[0], &wake_fds_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// The caller holds mu_. Commands already answered keep their answer; the others are marked done
// with an error, which lets their Call return.
void Connection::closeLocked() {
  if (closed_) return;
  closed_ = true;
  for (auto& [id, p] : pending_) {
    if (!p.done) {
      p.done = true;
      p.error = base::Error(kBrowserClosed);
    }
  }
  cv_.notify_all();
}

bool Connection::closed() {
  std::lock_guard lock(mu_);
  return closed_;
}

void Connection::readLoop() {
  FrameSplitter splitter;
  char buf[65536];
  for (;;) {
    pollfd fds[2] = {{read_fd_, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
    int n = ::poll(fds, wake_fds_[0] >= 0 ? 2 : 1, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Checked before the data, so a shutdown ends the loop even while the browser keeps sending.
    if (wake_fds_[0] >= 0 && (fds[1].revents & POLLIN)) break;
    // A hang-up or error also goes on to read: bytes still buffered come out first, then 0 or -1
    // ends the loop.
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t r = ::read(read_fd_, buf, sizeof buf);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r <= 0) break;
    for (auto& message : splitter.Feed(std::string_view(buf, static_cast<size_t>(r)))) dispatch(message);
  }
  std::lock_guard lock(mu_);
  closeLocked();
}

void Connection::dispatch(const std::string& text) {
  Message msg = DecodeMessage(text);
  if (msg.kind == Message::Kind::Ignored) return;
  std::lock_guard lock(mu_);
  if (msg.kind == Message::Kind::Answer) {
    auto it = pending_.find(msg.id);
    if (it == pending_.end()) return;  // its waiter gave up already
    Pending& p = it->second;
    if (msg.refused)
      p.error = refusal(p.method, msg.body);
    else
      p.result = std::move(msg.body);
    p.done = true;
    cv_.notify_all();
    return;
  }
  onEvent(msg.method, msg.params, msg.session_id);
}

// Called by dispatch with mu_ held. A detach names its session in the params, the page events in
// the message's own session id; events of unknown sessions are dropped.
void Connection::onEvent(const std::string& method, const base::Json& params, const std::string& session_id) {
  if (method == "Target.detachedFromTarget") {
    std::string sid = stringField(params, "sessionId");
    auto it = sessions_.find(sid);
    if (it != sessions_.end()) {
      by_target_.erase(it->second.target_id);
      sessions_.erase(it);
    }
    cv_.notify_all();
    return;
  }
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return;
  Session& s = it->second;
  if (method == "Page.loadEventFired") {
    // A counter and not just a flag: a waiter that noted 2 loads is satisfied by the third, even
    // if another navigation sets `loading` again before it wakes.
    s.loads++;
    s.loading = false;
    cv_.notify_all();
  } else if (method == "Page.frameStartedLoading" && stringField(params, "frameId") == s.target_id) {
    // The main frame of a page target carries the target's id.
    s.loading = true;
  }
}

base::Error Connection::waitLocked(std::unique_lock<std::mutex>& lock, const base::Context& ctx,
                                   const std::function<bool()>& pred) {
  // The hook only wakes the waiter; a weak reference keeps a late call harmless.
  std::weak_ptr<Connection> weak = weak_from_this();
  // The hook's callback takes mu_, so the lock is dropped while the hook is set up; a callback run
  // at once on this thread would otherwise deadlock. The wait below tests its condition before
  // sleeping, so nothing that happened meanwhile is missed.
  lock.unlock();
  base::CancelHook hook(ctx, [weak] {
    if (auto self = weak.lock()) {
      std::lock_guard l(self->mu_);
      self->cv_.notify_all();
    }
  });
  lock.lock();
  cv_.wait(lock, [&] { return pred() || closed_ || ctx.Done(); });
  if (pred()) return {};
  if (ctx.Done()) return ctx.Err();
  return base::Error(kBrowserClosed);
}

base::Result<base::Json> Connection::Call(const base::Context& ctx, const std::string& method, base::Json params,
                                          const std::string& session_id) {
  if (ctx.Done()) return ctx.Err();
  int64_t id;
  {
    std::lock_guard lock(mu_);
    if (closed_) return base::Error(kBrowserClosed);
    id = next_id_++;
    pending_[id].method = method;
  }
  base::Json msg = base::Json::object();
  msg["id"] = id;
  msg["method"] = method;
  msg["params"] = params.is_null() ? base::Json::object() : std::move(params);
  if (!session_id.empty()) msg["sessionId"] = session_id;
  std::string frame = EncodeFrame(base::DumpJsonCompact(msg));

  base::Error write_error;
  {
    std::lock_guard wlock(write_mu_);
    size_t off = 0;
    while (off < frame.size() && write_fd_ >= 0) {
      ssize_t n = ::write(write_fd_, frame.data() + off, frame.size() - off);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
    if (off < frame.size()) write_error = base::Error(kBrowserClosed);
  }

  std::unique_lock lock(mu_);
  base::Error err = write_error;
  if (err.ok()) err = waitLocked(lock, ctx, [&] { return pending_[id].done; });
  Pending p = std::move(pending_[id]);
  pending_.erase(id);
  // An answer that arrived together with the end of the context still counts.
  if (p.done) {
    if (p.error) return p.error;
    return p.result;
  }
  return err;
}

base::Result<std::string> Connection::SessionFor(const base::Context& ctx, const std::string& target_id) {
  std::lock_guard attach(attach_mu_);
  {
    std::lock_guard lock(mu_);
    auto it = by_target_.find(target_id);
    if (it != by_target_.end()) return it->second;
  }
  base::Json params = {{"targetId", target_id}, {"flatten", true}};
  TRY(auto attached, Call(ctx, "Target.attachToTarget", params));
  std::string sid = stringField(attached, "sessionId");
  if (sid.empty()) return base::Error(kErrAttachNoSession);
  {
    std::lock_guard lock(mu_);
    sessions_[sid].target_id = target_id;
    by_target_[target_id] = sid;
  }
  auto enabled = Call(ctx, "Page.enable", base::Json::object(), sid);
  if (!enabled.ok()) {
    std::lock_guard lock(mu_);
    sessions_.erase(sid);
    by_target_.erase(target_id);
    return enabled.error();
  }
  return sid;
}

Connection::LoadState Connection::Load(const std::string& session_id) {
  std::lock_guard lock(mu_);
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return {};
  return {true, it->second.loading, it->second.loads};
}

void Connection::SetLoading(const std::string& session_id, bool loading) {
  std::lock_guard lock(mu_);
  auto it = sessions_.find(session_id);
  if (it != sessions_.end()) it->second.loading = loading;
}

base::Error Connection::WaitForLoadAfter(const base::Context& ctx, const std::string& session_id, uint64_t loads) {
  std::unique_lock lock(mu_);
  bool gone = false;
  base::Error err = waitLocked(lock, ctx, [&] {
    auto it = sessions_.find(session_id);
    gone = it == sessions_.end();
    return gone || it->second.loads > loads;
  });
  if (err) return err;
  if (gone) return base::Error(kErrPageClosedLoading);
  return {};
}

}  // namespace korvel::cdp

namespace korvel::cdp {

// Succeeds at once for a target that was never attached; otherwise the detach event in onEvent
// removes the entry and wakes this wait.
base::Error Connection::WaitDetached(const base::Context& ctx, const std::string& target_id) {
  std::unique_lock lock(mu_);
  return waitLocked(lock, ctx, [&] { return by_target_.count(target_id) == 0; });
}

}  // namespace korvel::cdp
