// platform/socket_stream.h: a connection as a bridge worker serves it, for
// cpp-httplib's request handling: the bytes the front door already read come
// first, then the (non-blocking) socket, waited on with deadlines: the whole
// request must have arrived by `read_deadline`, and each write may wait
// `write_timeout`.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

namespace korvel::platform {

using SteadyTime = std::chrono::steady_clock::time_point;

// Milliseconds left until `t` (0 once it has passed), for poll().
int MsUntil(SteadyTime t);
// True when the socket is ready for `events` (or failed, which the next call reports).
bool WaitForSocket(int fd, short events, int timeout_ms);
// The last socket call would have blocked (EAGAIN).
bool WouldBlock();

class SocketStream : public httplib::Stream {
 public:
  SocketStream(int fd, std::string bytes, SteadyTime read_deadline, std::chrono::milliseconds write_timeout);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

  // Bytes read past this request: the start of the next one.
  std::string leftover() const { return buf_.substr(pos_); }

 private:
  int fd_;
  std::string buf_;
  size_t pos_ = 0;
  SteadyTime read_deadline_;
  int write_timeout_ms_;
};

}  // namespace korvel::platform
