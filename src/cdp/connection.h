// cdp/connection.h: one DevTools connection over the browser's pipe. A reader
// thread splits the incoming bytes into messages, hands each answer to the
// command waiting for its id and keeps the load state of every attached page
// session (flattened sessions: the session id travels on each message). Every
// wait ends at once when its Context ends or the browser goes away.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/context.h"
#include "base/json.h"
#include "base/result.h"
#include "cdp/texts.h"

namespace korvel::cdp {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // Takes ownership of the parent's ends of the two pipes.
  static std::shared_ptr<Connection> Open(int write_fd, int read_fd);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Sends a command (to a page session when `session_id` is set) and waits for
  // its answer: the "result" object, or the browser's refusal as an error.
  base::Result<base::Json> Call(const base::Context& ctx, const std::string& method,
                                base::Json params = base::Json::object(), const std::string& session_id = "");

  // The session on a target, attached on first use with its page events on.
  base::Result<std::string> SessionFor(const base::Context& ctx, const std::string& target_id);

  // Load tracking of a session: how many load events it has seen, and whether
  // a navigation has started since the last one.
  struct LoadState {
    bool known = false;  // the session exists
    bool loading = false;
    uint64_t loads = 0;
  };
  LoadState Load(const std::string& session_id);
  // Marks a navigation we are about to start (so a wait never takes the
  // previous document's load for the new one), or one that made no new document.
  void SetLoading(const std::string& session_id, bool loading);
  // Waits until the session has seen more than `loads` load events.
  base::Error WaitForLoadAfter(const base::Context& ctx, const std::string& session_id, uint64_t loads);

  // Waits until the target's session (if any) has been detached.
  base::Error WaitDetached(const base::Context& ctx, const std::string& target_id);

  bool closed();
  // Stops the reader and closes both pipe ends; waits in flight fail.
  void Shutdown();

 private:
  Connection(int write_fd, int read_fd);
  void readLoop();
  void dispatch(const std::string& text);
  void onEvent(const std::string& method, const base::Json& params, const std::string& session_id);
  void closeLocked();
  // Waits for `pred` (under the lock) unless the context ends or the browser goes away.
  base::Error waitLocked(std::unique_lock<std::mutex>& lock, const base::Context& ctx,
                         const std::function<bool()>& pred);

  struct Pending {
    std::string method;
    bool done = false;
    base::Json result;
    base::Error error;
  };
  struct Session {
    std::string target_id;
    bool loading = false;
    uint64_t loads = 0;
  };

  int write_fd_ = -1;
  int read_fd_ = -1;
  int wake_fds_[2] = {-1, -1};  // lets Shutdown stop the reader's poll
  std::thread reader_;

  std::mutex write_mu_;
  std::mutex attach_mu_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool closed_ = false;
  int64_t next_id_ = 1;
  std::map<int64_t, Pending> pending_;
  std::map<std::string, Session> sessions_;  // by session id
  std::map<std::string, std::string> by_target_;  // target id -> session id
};

}  // namespace korvel::cdp
