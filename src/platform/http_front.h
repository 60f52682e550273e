// platform/http_front.h: the bridge's front door. One thread accepts the
// loopback connections and reads each request head against a deadline for the
// whole head, without taking a worker: a slow, idle or unauthorised socket
// costs a small buffer, their number is capped (the oldest goes first) and
// each is closed when its time is up. A complete head is classified by the
// owner and then answered at once (refusals, the launch redirect), kept on
// this thread as an event stream, or handed with the bytes read so far to a
// worker that serves the full request. Event streams hold no worker, and a
// page that leaves is noticed as soon as its socket closes.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace korvel::platform {

struct FrontLimits {
  // The whole request (head and body) must arrive within this time, counted
  // from the connection (or from the end of the previous answer on a kept one).
  std::chrono::milliseconds request_deadline{5000};
  size_t max_head_bytes = 16 * 1024;
  // A longer body is refused (413) from its head.
  size_t max_body_bytes = 32u << 20;
  // Connections not (yet) served: still sending their head, or being
  // refused. A new one past this closes the oldest. With the streams this
  // stays well under the 1024 descriptors a desktop session often allows.
  size_t max_waiting = 256;
  // Connections of any kind from a program of another user (the kernel
  // names each peer's owner); past this that user's oldest is closed. The
  // studio's own user is held to the caps above only.
  size_t max_per_other_user = 16;
  size_t max_streams = 128;
  // Events queued for a page that does not read them; past this it is dropped.
  size_t max_stream_backlog = 8u << 20;
  // A comment line on idle streams, for the page and anything in between.
  std::chrono::seconds stream_comment_every{15};
  // Workers that serve full requests (calls, page files, media): this many
  // always, more while all are busy, up to max_workers.
  int workers = 48;
  int max_workers = 256;
  // On a worker: each write of the answer may wait this long.
  std::chrono::seconds write_timeout{5};
  // Requests served on one kept connection before it is closed.
  int max_requests_per_connection = 100;
};

// What to do with a complete head.
struct HeadVerdict {
  enum class Kind { kAnswer, kStream, kServe };
  Kind kind = Kind::kAnswer;
  std::string answer;  // kAnswer: the whole response; the connection is then closed
};

class HttpFront {
 public:
  // Runs on the front thread: keep it quick and free of I/O.
  using Classify = std::function<HeadVerdict(std::string_view head)>;
  // Runs on a worker with the connection's bytes (the head first); answers
  // whether the connection stays open for another request. `last` asks the
  // server to close it after this answer.
  using Serve = std::function<bool(httplib::Stream& stream, bool last)>;

  HttpFront(FrontLimits limits, Classify classify, Serve serve);
  ~HttpFront();  // stops
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds 127.0.0.1 on a port the system picks; answers the port.
  base::Result<int> Start();
  // Ends the event streams, closes every waiting connection and waits for
  // the workers to finish their requests.
  void Stop();

  // Queues one event text ("event: ...\ndata: ...\n\n") for every stream.
  void Publish(std::string message);

  size_t streamCount() const;
  size_t waitingCount() const;

  struct Loop;

 private:
  std::unique_ptr<Loop> loop_;
};

}  // namespace korvel::platform
