// How long a bound call takes while local sockets crowd the bridge: some send
// half a request head, one byte every 3 s, without a cookie; others hold the
// event stream open; others are long calls (10 s each, as a slow cloud holds
// them). Run by hand:
//   bridge_bench [slow sockets, 200] [event streams, 100] [long calls, 0]
// Prints the call's time, or that it got no answer within 30 s.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/bridge_server.h"
#include "platform_bridge_client.h"

namespace {

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

void sendAll(int fd, const std::string& bytes) {
  ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  (void)n;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvel;
  using Clock = std::chrono::steady_clock;
  int slow_count = argc > 1 ? std::atoi(argv[1]) : 200;
  int stream_count = argc > 2 ? std::atoi(argv[2]) : 100;
  int long_count = argc > 3 ? std::atoi(argv[3]) : 0;

  platform::BridgeConfig config;
  config.methods = {
      {"GetStatus", [](const base::Json&) -> base::Result<base::Json> { return base::Json("ok"); }},
      {"Slow",
       [](const base::Json&) -> base::Result<base::Json> {
         std::this_thread::sleep_for(std::chrono::seconds(10));
         return base::Json("slow");
       }},
  };
  platform::BridgeServer server(std::move(config));
  auto launch = server.Start();
  if (!launch.ok()) {
    std::fprintf(stderr, "%s\n", launch.error().text().c_str());
    return 1;
  }
  testing::BridgeClient bridge(launch.value());
  if (!bridge.Launch()) return 1;
  const std::string host = "Host: 127.0.0.1:" + std::to_string(bridge.port) + "\r\n";

  std::vector<int> fds;
  for (int i = 0; i < stream_count; ++i) {
    int fd = connectTo(bridge.port);
    if (fd < 0) continue;
    sendAll(fd, "GET /bridge/events HTTP/1.1\r\n" + host + "Cookie: " + bridge.cookie + "\r\n\r\n");
    fds.push_back(fd);
  }
  const std::string head = "GET /bridge/methods HTTP/1.1\r\n" + host;
  std::vector<int> slow;
  for (int i = 0; i < slow_count; ++i) {
    int fd = connectTo(bridge.port);
    if (fd < 0) continue;
    sendAll(fd, head.substr(0, head.size() / 2));
    slow.push_back(fd);
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    for (size_t at = head.size() / 2; !stop && at < head.size(); ++at) {
      for (int fd : slow) sendAll(fd, head.substr(at, 1));
      for (int i = 0; i < 300 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  std::vector<std::thread> long_calls;
  for (int i = 0; i < long_count; ++i) long_calls.emplace_back([&] { bridge.Call("Slow"); });
  std::this_thread::sleep_for(std::chrono::seconds(1));

  httplib::Client cli("127.0.0.1", bridge.port);
  cli.set_connection_timeout(30, 0);
  cli.set_read_timeout(30, 0);
  cli.set_write_timeout(30, 0);
  auto h = bridge.headers();
  h.emplace("Origin", bridge.origin);
  auto start = Clock::now();
  auto res = cli.Post("/bridge/call/GetStatus", h, "[]", "application/json");
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  if (res && res->status == 200) {
    std::printf("%d slow heads, %d event streams, %d long calls: call answered in %lld ms\n", slow_count, stream_count,
                long_count, static_cast<long long>(ms));
  } else {
    std::printf("%d slow heads, %d event streams, %d long calls: no answer within 30 s\n", slow_count, stream_count,
                long_count);
  }
  stop = true;
  trickle.join();
  for (auto& t : long_calls) t.join();
  for (int fd : fds) ::close(fd);
  for (int fd : slow) ::close(fd);
  return 0;
}
