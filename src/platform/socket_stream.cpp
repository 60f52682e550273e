/*
 * Carries a connection over a non-blocking socket by following a recv or send that would block
 * with a poll. read and is_readable share pos_, the mark up to which buf_ is consumed, and turn to
 * the socket once it reaches the end. Reads draw on one fixed deadline, while each wait in write
 * gets the full timeout again.
 */
#include "platform/socket_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace korvel::platform {
namespace {

// Takes getpeername or getsockname, which share a signature. A failed call or an address that is
// not IPv4 leaves ip empty and port 0.
template <typename Get>
void address(Get get, int fd, std::string& ip, int& port) {
  sockaddr_in addr{};
  socklen_t len = sizeof(addr);
  ip.clear();
  port = 0;
  if (get(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET) return;
  char text[INET_ADDRSTRLEN];
  if (::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof(text))) ip = text;
  port = ntohs(addr.sin_port);
}

}  // namespace

int MsUntil(SteadyTime t) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - std::chrono::steady_clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
}

bool WaitForSocket(int fd, short events, int timeout_ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

SocketStream::SocketStream(int fd, std::string bytes, SteadyTime read_deadline, std::chrono::milliseconds write_timeout)
    : fd_(fd),
      buf_(std::move(bytes)),
      read_deadline_(read_deadline),
      write_timeout_ms_(static_cast<int>(write_timeout.count())) {}

bool SocketStream::is_readable() const {
  return pos_ < buf_.size() || WaitForSocket(fd_, POLLIN, MsUntil(read_deadline_));
}

bool SocketStream::is_writable() const { return WaitForSocket(fd_, POLLOUT, write_timeout_ms_); }

ssize_t SocketStream::read(char* ptr, size_t size) {
  // Buffered bytes are returned without topping up from the socket: with 30 left and a size of
  // 100, this call gives 30.
  if (pos_ < buf_.size()) {
    size_t n = std::min(size, buf_.size() - pos_);
    std::memcpy(ptr, buf_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  for (;;) {
    ssize_t n = ::recv(fd_, ptr, size, 0);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (!WouldBlock() || !WaitForSocket(fd_, POLLIN, MsUntil(read_deadline_))) return -1;
  }
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
  size_t done = 0;
  while (done < size) {
    // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE, which by default ends
    // the process.
    ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && WouldBlock() && WaitForSocket(fd_, POLLOUT, write_timeout_ms_)) {
      continue;
    } else {
      return -1;
    }
  }
  return static_cast<ssize_t>(size);
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const { address(::getpeername, fd_, ip, port); }
void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const { address(::getsockname, fd_, ip, port); }

}  // namespace korvel::platform
