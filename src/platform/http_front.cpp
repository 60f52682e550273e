/*
 * Accepts loopback HTTP connections on one epoll thread, holds each until its request is complete,
 * then refuses it, turns it into an event stream or moves it to a worker. The map conns belongs to
 * that thread alone; other threads reach it through inbox and returned, which they fill under mu
 * before writing to the wake-up counter. A descriptor has one owner at a time (conns, a worker or
 * an entry in returned), and whoever holds it closes it. Handlers may erase the connection they
 * are given, so a Conn reference must not be used after them without a new lookup.
 */
#include "platform/http_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/peer_owner.h"
#include "platform/request_head.h"
#include "platform/socket_stream.h"
#include "platform/texts.h"
#include "platform/worker_pool.h"

namespace korvel::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Deadlines are only checked by the sweep, so a connection can outlive its own by about this much:
// 5000 ms may become 5100 ms.
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// After a refusal the peer may still be sending its body: closing at once
// would reset the connection and lose the answer, so its bytes are read and
// dropped for a moment first.
constexpr auto kLinger = std::chrono::seconds(2);

constexpr std::string_view kStreamHead =
    "HTTP/1.1 200 OK\r\n"
    "Cache-Control: no-cache\r\n"
    "Content-Type: text/event-stream\r\n"
    "Transfer-Encoding: chunked\r\n"
    "X-Accel-Buffering: no\r\n"
    "\r\n";
// Tells the page (and tests) that it is subscribed from here on.
constexpr std::string_view kConnected = ": connected\n\n";
// A line that starts with a colon is a comment in the event-stream format, so the page gets no
// event from it.
constexpr std::string_view kKeepAlive = ": keep-alive\n\n";
constexpr std::string_view kStreamEnd = "0\r\n\r\n";

std::string plainAnswer(int status, const char* reason, std::string_view text) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(text.size()) +
         "\r\nConnection: close\r\n\r\n" + std::string(text);
}

// One piece of a chunked body.
std::string chunk(std::string_view data) {
  // The size is in hex and counts only the data: the 13 bytes of kConnected are preceded by
  // "d\r\n". Empty data would come out as "0\r\n\r\n", the same bytes as kStreamEnd, and end the
  // body.
  char size[24];
  std::snprintf(size, sizeof(size), "%zx\r\n", data.size());
  std::string out(size);
  out.append(data);
  out.append("\r\n");
  return out;
}

}  // namespace

// Once the thread runs, the methods belong to it, apart from giveBack and the job inside dispatch,
// which run on workers, and wake, which may be called from other threads.
struct HttpFront::Loop {
  // A connection starts in kWaiting. A refusal takes it through kAnswering to kLingering; a stream
  // stays in kStream until it is dropped. One that goes to a worker leaves conns while still
  // kWaiting.
  enum class State { kWaiting, kAnswering, kLingering, kStream };
  struct Conn {
    State state = State::kWaiting;
    std::string in, out;
    // `since` decides which connection is the oldest, `deadline` is checked by sweep for all but
    // streams, and `last_write` times the keep-alive of streams.
    Clock::time_point since, deadline, last_write;
    int served = 0;  // requests already answered on this connection
    size_t request_end = 0;  // once the head is admitted: where its body ends in `in`
    long owner = -1;  // the peer's user id (-1: unknown)
  };
  struct Returned {
    int fd;
    std::string bytes;
    int served;
    long owner;
  };

  FrontLimits limits;
  Classify classify;
  Serve serve;

  int listen_fd = -1, epoll_fd = -1, wake_fd = -1;
  std::thread thread;
  std::unique_ptr<WorkerPool> pool;
  // Changed on the front thread only, in step with the states in conns; atomic so that the counts
  // can be read from other threads.
  std::atomic<size_t> streams{0}, waiting{0};
  std::atomic<bool> running{false};

  std::mutex mu;  // guards the three below
  bool stopping = false;
  std::vector<std::string> inbox;  // events to send
  std::vector<Returned> returned;  // kept connections a worker gave back

  long own_user = static_cast<long>(::geteuid());

  // Front thread only.
  std::unordered_map<int, Conn> conns;
  bool accepting = true;

  ~Loop() {
    for (int fd : {listen_fd, epoll_fd, wake_fd}) {
      if (fd >= 0) ::close(fd);
    }
  }

  void wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_fd, &one, sizeof(one));  // a full counter already wakes the loop
  }

  void watch(int fd, uint32_t events, int op = EPOLL_CTL_MOD) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    ::epoll_ctl(epoll_fd, op, fd, &ev);
  }

  void add(int fd, std::string bytes, int served, long owner) {
    Conn c;
    c.in = std::move(bytes);
    c.served = served;
    c.owner = owner;
    // A connection back from a worker starts afresh here too: it gets a full deadline and counts
    // as new when the oldest is sought.
    c.since = Clock::now();
    c.deadline = c.since + limits.request_deadline;
    conns.emplace(fd, std::move(c));
    ++waiting;
    watch(fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD);
  }

  // Erasing kills references and iterators to the entry, so loops over conns pick their
  // descriptors first and drop them afterwards.
  void drop(int fd) {
    auto it = conns.find(fd);
    if (it == conns.end()) return;
    if (it->second.state == State::kWaiting) --waiting;
    if (it->second.state == State::kStream) --streams;
    conns.erase(it);
    ::close(fd);  // also leaves the epoll set
  }

  // Connections no page is served on (still sending their head, or being
  // refused) are the ones to give up: the oldest goes, since a real page
  // sends its head at once.
  bool dropOldestUnserved() {
    int oldest = -1;
    Clock::time_point when = Clock::time_point::max();
    for (const auto& [fd, c] : conns) {
      if (c.state != State::kStream && c.since < when) {
        when = c.since;
        oldest = fd;
      }
    }
    if (oldest < 0) return false;
    drop(oldest);
    return true;
  }

  // Another user's program gets a few connections of any kind, so it can
  // neither crowd out the studio's own page nor make it lose its place.
  void capOtherUser(long owner) {
    // An unknown owner (-1) is not counted as another user; only the general caps apply to it.
    if (owner < 0 || owner == own_user) return;
    int oldest = -1;
    size_t held = 0;
    Clock::time_point when = Clock::time_point::max();
    for (const auto& [fd, c] : conns) {
      if (c.owner != owner) continue;
      ++held;
      if (c.since < when) {
        when = c.since;
        oldest = fd;
      }
    }
    // Runs before the new connection is added: with a limit of 16 and 16 held, one goes and the
    // new one makes 16 again.
    if (held >= limits.max_per_other_user && oldest >= 0) drop(oldest);
  }

  void acceptAll() {
    for (;;) {
      int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Closing one frees a descriptor, so the accept is worth trying again.
          if (dropOldestUnserved()) continue;
          // Nothing to give up: wait for the next sweep instead of spinning.
          accepting = false;
          watch(listen_fd, 0);
        }
        return;
      }
      long owner = PeerOwner(fd);
      capOtherUser(owner);
      // Streams have a cap of their own and are taken out of the count; what remains includes
      // refusals still being sent or lingering.
      if (conns.size() - streams.load() >= limits.max_waiting) dropOldestUnserved();
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
      add(fd, "", 0, owner);
    }
  }

  // Sends what is queued; false when the connection is gone.
  bool flush(int fd, Conn& c) {
    size_t sent = 0;
    while (sent < c.out.size()) {
      ssize_t n = ::send(fd, c.out.data() + sent, c.out.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && WouldBlock()) {
        break;
      } else {
        // The caller's Conn is gone after this, which is what the false result tells it.
        drop(fd);
        return false;
      }
    }
    c.out.erase(0, sent);
    if (sent > 0) c.last_write = Clock::now();
    const uint32_t reading = EPOLLIN | EPOLLRDHUP;
    if (!c.out.empty()) {
      // A stream stays watched for reading so that a page leaving is noticed. A refusal is watched
      // for writing only: reading the end of a half-closed peer would drop it before the rest of
      // its answer went out.
      watch(fd, c.state == State::kStream ? reading | EPOLLOUT : EPOLLOUT);
    } else if (c.state == State::kAnswering) {
      ::shutdown(fd, SHUT_WR);
      // The answer is out and the write side is shut, so the peer sees its end; what still comes
      // in is read and dropped until the peer closes or kLinger runs out.
      c.state = State::kLingering;
      c.deadline = Clock::now() + kLinger;
      watch(fd, reading);
    } else {
      watch(fd, reading);
    }
    return true;
  }

  void answer(int fd, Conn& c, std::string text) {
    if (c.state == State::kWaiting) --waiting;
    c.state = State::kAnswering;
    c.in.clear();
    c.out = std::move(text);
    // Replaces the request deadline: from here it limits how long the peer may take to accept the
    // answer.
    c.deadline = Clock::now() + limits.write_timeout;
    flush(fd, c);
  }

  void startStream(int fd, Conn& c) {
    if (streams.load() >= limits.max_streams) {
      return answer(fd, c, plainAnswer(503, "Service Unavailable", kErrTooManyEventStreams));
    }
    // No state check is needed: tryHead is the only caller and runs on waiting connections only.
    --waiting;
    ++streams;
    c.state = State::kStream;
    c.in.clear();
    c.out = std::string(kStreamHead) + chunk(kConnected);
    flush(fd, c);
  }

  void dispatch(int fd, std::string bytes, int served, Clock::time_point deadline, long owner) {
    // With a limit of 100, a connection that has had 99 answers gets its hundredth with `last` set
    // and is then closed, whatever serve returns.
    bool last = served + 1 >= limits.max_requests_per_connection;
    pool->Enqueue([this, fd, bytes = std::move(bytes), served, last, deadline, owner]() mutable {
      // The whole request is in `bytes`: the worker never waits for the peer
      // to send, only (briefly) for it to take the answer.
      SocketStream stream(fd, std::move(bytes), deadline, limits.write_timeout);
      bool keep = false;
      try {
        keep = serve(stream, last) && !last;
      } catch (...) {
        keep = false;
      }
      if (keep)
        giveBack(fd, stream.leftover(), served + 1, owner);
      else
        ::close(fd);
    });
  }

  void giveBack(int fd, std::string bytes, int served, long owner) {
    {
      std::lock_guard<std::mutex> lock(mu);
      // Tested under the same lock that Stop takes to set it: an entry is either queued in time to
      // be closed by the loop or by Stop, or the worker closes the descriptor itself.
      if (!stopping) {
        returned.push_back({fd, std::move(bytes), served, owner});
        fd = -1;
      }
    }
    if (fd >= 0)
      ::close(fd);
    else
      wake();
  }

  // A complete head in the buffer: decide what it gets.
  void tryHead(int fd, Conn& c, size_t searched_from) {
    size_t end = c.in.find("\r\n\r\n", searched_from);
    if (end == std::string::npos) {
      // Checked only while the end of the head is missing; a buffer of exactly the limit still
      // waits for more.
      if (c.in.size() > limits.max_head_bytes) {
        answer(fd, c, plainAnswer(431, "Request Header Fields Too Large", kErrHeadTooLarge));
      }
      return;
    }
    HeadVerdict verdict;
    try {
      verdict = classify(std::string_view(c.in).substr(0, end + 4));
    } catch (...) {
      // If classify throws, the verdict keeps its default kind, kAnswer, so this text is sent as a
      // refusal.
      verdict.answer = plainAnswer(500, "Internal Server Error", "error interno");
    }
    switch (verdict.kind) {
      case HeadVerdict::Kind::kAnswer:
        return answer(fd, c, std::move(verdict.answer));
      case HeadVerdict::Kind::kStream:
        return startStream(fd, c);
      case HeadVerdict::Kind::kServe: {
        long long length = AnnouncedBodyLength(std::string_view(c.in).substr(0, end + 4));
        if (length < 0) {
          return answer(fd, c, plainAnswer(411, "Length Required", kErrBodyLengthRequired));
        }
        if (static_cast<unsigned long long>(length) > limits.max_body_bytes) {
          return answer(fd, c, plainAnswer(413, "Payload Too Large", kErrBodyTooLarge));
        }
        // With the blank line found at 120 and a body of 50 bytes this is 174. It is above zero
        // even without a body, which lets readSome use zero for "head not admitted yet".
        c.request_end = end + 4 + static_cast<size_t>(length);
        return tryBody(fd, c);
      }
    }
  }

  // Hands the request to a worker once its body is here in full.
  void tryBody(int fd, Conn& c) {
    if (c.in.size() < c.request_end) return;
    // Everything needed later is copied out before the erase, which destroys c. Bytes past
    // request_end go along too; the worker returns what it did not use through leftover.
    std::string bytes = std::move(c.in);
    int served = c.served;
    long owner = c.owner;
    Clock::time_point deadline = c.deadline;
    --waiting;
    // The descriptor must leave both conns and the epoll set before dispatch, or this thread could
    // read from or close a socket that a worker is using.
    conns.erase(fd);
    ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
    dispatch(fd, std::move(bytes), served, deadline, owner);
  }

  // Reads what the socket holds; false when it closed or failed.
  bool readSome(int fd, Conn& c) {
    char buf[16 * 1024];
    for (;;) {
      ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
      if (n > 0) {
        if (c.state != State::kWaiting) continue;  // a body nobody asked for
        // The blank line may be split between two reads, so the search steps back three bytes:
        // with 100 bytes held it resumes at 97.
        size_t before = c.in.size();
        c.in.append(buf, static_cast<size_t>(n));
        if (c.request_end > 0)
          tryBody(fd, c);
        else
          tryHead(fd, c, before >= 3 ? before - 3 : 0);
        // The request is whole (or refused): the rest belongs to whoever took it.
        auto it = conns.find(fd);
        // Looked up again because tryBody or tryHead may have erased the entry that c refers to.
        if (it == conns.end() || it->second.state != State::kWaiting) return true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && WouldBlock()) return true;
      return false;
    }
  }

  void onEvent(int fd, uint32_t events) {
    // An earlier event of the same batch may have dropped this connection.
    auto it = conns.find(fd);
    if (it == conns.end()) return;
    Conn& c = it->second;
    if (c.state == State::kStream && (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
      return drop(fd);  // the page left
    }
    if ((events & EPOLLOUT) && !flush(fd, c)) return;
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
      // Hang-ups and errors are read as well, so a request sent just before the peer closed its
      // side is still taken.
      if (!readSome(fd, c)) drop(fd);
    }
  }

  void publish(const std::vector<std::string>& messages) {
    std::string framed;
    for (const auto& m : messages) framed += chunk(m);
    std::vector<int> slow;
    for (auto& [fd, c] : conns) {
      if (c.state != State::kStream) continue;
      c.out += framed;
      if (c.out.size() > limits.max_stream_backlog) slow.push_back(fd);
    }
    for (int fd : slow) drop(fd);
    // flush can drop a connection and so change the map; it therefore runs over a separate list.
    std::vector<int> fds;
    for (auto& [fd, c] : conns) {
      if (c.state == State::kStream && !c.out.empty()) fds.push_back(fd);
    }
    for (int fd : fds) flush(fd, conns.at(fd));
  }

  // Handles the wake-up counter; false when stopping.
  bool onWake() {
    uint64_t count = 0;
    // Resets the counter before the queues are taken. An item queued later raises it again and
    // wakes the loop once more; reading it after the swap could swallow that signal.
    [[maybe_unused]] ssize_t n = ::read(wake_fd, &count, sizeof(count));
    std::vector<std::string> messages;
    std::vector<Returned> back;
    bool stop = false;
    {
      std::lock_guard<std::mutex> lock(mu);
      messages.swap(inbox);
      back.swap(returned);
      stop = stopping;
    }
    for (auto& r : back) {
      // Done even when stopping, so that these connections are in conns and run closes them at its
      // end.
      add(r.fd, std::move(r.bytes), r.served, r.owner);
      // The next head may already be here in full: no read would announce it.
      tryHead(r.fd, conns.at(r.fd), 0);
    }
    if (!messages.empty()) publish(messages);
    return !stop;
  }

  void sweep() {
    auto now = Clock::now();
    std::vector<int> late, idle;
    for (auto& [fd, c] : conns) {
      if (c.state == State::kStream) {
        if (now - c.last_write >= limits.stream_comment_every) idle.push_back(fd);
      } else if (now >= c.deadline) {
        late.push_back(fd);
      }
    }
    for (int fd : late) drop(fd);
    for (int fd : idle) {
      Conn& c = conns.at(fd);
      c.out += chunk(kKeepAlive);
      // Set even if nothing can be sent, or a peer that does not read would have another comment
      // queued at every sweep.
      c.last_write = now;
      flush(fd, c);
    }
    if (!accepting) {
      accepting = true;
      watch(listen_fd, EPOLLIN);
    }
  }

  void run() {
    std::vector<epoll_event> events(256);
    auto next_sweep = Clock::now() + kSweepEvery;
    bool live = true;
    while (live) {
      // The wait ends in time for the next sweep; when it fails, as on a signal, n is negative and
      // no event is handled.
      int n = ::epoll_wait(epoll_fd, events.data(), static_cast<int>(events.size()), MsUntil(next_sweep));
      for (int i = 0; i < n && live; ++i) {
        int fd = events[i].data.fd;
        if (fd == listen_fd)
          acceptAll();
        else if (fd == wake_fd)
          live = onWake();
        else
          onEvent(fd, events[i].events);
      }
      if (Clock::now() >= next_sweep) {
        sweep();
        next_sweep = Clock::now() + kSweepEvery;
      }
    }
    // Streams end cleanly so pages see the end; everything else just closes.
    for (auto& [fd, c] : conns) {
      if (c.state == State::kStream) {
        c.out += kStreamEnd;
        // One attempt without waiting: a page that is not reading may miss the end, but cannot
        // hold up the stop.
        [[maybe_unused]] ssize_t sent = ::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
      }
      ::close(fd);
    }
    conns.clear();
    streams = 0;
    waiting = 0;
  }
};

HttpFront::HttpFront(FrontLimits limits, Classify classify, Serve serve) : loop_(std::make_unique<Loop>()) {
  loop_->limits = limits;
  loop_->classify = std::move(classify);
  loop_->serve = std::move(serve);
}

// Also fine on a front that was never started, since Stop then returns at once.
HttpFront::~HttpFront() { Stop(); }

base::Result<int> HttpFront::Start() {
  Loop& l = *loop_;
  if (l.running) return base::Error(kErrBridgeRunning);
  l.listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (l.listen_fd < 0) return base::Error(kErrBridgePort);
  int one = 1;
  ::setsockopt(l.listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname then reads the chosen port back into addr.
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  if (::bind(l.listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(l.listen_fd, SOMAXCONN) != 0 ||
      ::getsockname(l.listen_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return base::Error(kErrBridgePort);
  }
  l.epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
  l.wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Descriptors opened before a failure stay in the Loop, whose destructor closes them.
  if (l.epoll_fd < 0 || l.wake_fd < 0) return base::Error(kErrBridgeStart);
  l.watch(l.listen_fd, EPOLLIN, EPOLL_CTL_ADD);
  l.watch(l.wake_fd, EPOLLIN, EPOLL_CTL_ADD);
  // The upper bound is never below `workers`: 48 with a maximum of 16 gives 48.
  l.pool = std::make_unique<WorkerPool>(static_cast<size_t>(std::max(1, l.limits.workers)),
                                        static_cast<size_t>(std::max(l.limits.workers, l.limits.max_workers)));
  // Set before the thread starts, so that Publish accepts messages from then on.
  l.running = true;
  l.thread = std::thread([&l] { l.run(); });
  return static_cast<int>(ntohs(addr.sin_port));
}

void HttpFront::Stop() {
  Loop& l = *loop_;
  {
    std::lock_guard<std::mutex> lock(l.mu);
    if (!l.running || l.stopping) return;
    l.stopping = true;
  }
  l.wake();
  if (l.thread.joinable()) l.thread.join();
  // Only after the join: until it ends, the loop may still hand requests to the pool.
  l.pool->Shutdown();
  // Needs no lock: the loop has ended, and workers that finish after `stopping` was set close
  // their own connections.
  for (auto& r : l.returned) ::close(r.fd);
  l.returned.clear();
  l.running = false;
}

void HttpFront::Publish(std::string message) {
  Loop& l = *loop_;
  {
    std::lock_guard<std::mutex> lock(l.mu);
    // Messages sent before Start or once stopping has begun are discarded.
    if (!l.running || l.stopping) return;
    l.inbox.push_back(std::move(message));
  }
  l.wake();
}

size_t HttpFront::streamCount() const { return loop_->streams.load(); }
size_t HttpFront::waitingCount() const { return loop_->waiting.load(); }

}  // namespace korvel::platform
