/*
 * Finds the user id behind the other end of an IPv4 TCP connection by asking the kernel's socket
 * diagnostics over netlink. This works for peers on the same machine, whose socket the kernel can
 * look up. One request names the connection from the peer's side and one reply carries the owner;
 * a failed step gives -1.
 */
#include "platform/peer_owner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace korvel::platform {

long PeerOwner(int fd) {
  sockaddr_in local{}, peer{};
  socklen_t len = sizeof(local);
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 || local.sin_family != AF_INET) return -1;
  len = sizeof(peer);
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET) return -1;

  int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (diag < 0) return -1;
  struct {
    nlmsghdr head;
    inet_diag_req_v2 req;
  } ask{};
  ask.head.nlmsg_len = sizeof(ask);
  ask.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  // Without the dump flag this asks for one exact socket, so a single recv is enough.
  ask.head.nlmsg_flags = NLM_F_REQUEST;
  ask.req.sdiag_family = AF_INET;
  ask.req.sdiag_protocol = IPPROTO_TCP;
  ask.req.idiag_states = ~0u;
  // The peer's own socket: its end is the source, ours the destination.
  ask.req.id.idiag_sport = peer.sin_port;
  // If the peer connects from port 51000 to our 40000, the source is 51000 and the destination
  // 40000. Both are already in network byte order, as the request expects.
  ask.req.id.idiag_dport = local.sin_port;
  ask.req.id.idiag_src[0] = peer.sin_addr.s_addr;
  ask.req.id.idiag_dst[0] = local.sin_addr.s_addr;
  ask.req.id.idiag_if = 0;
  ask.req.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  ask.req.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  long owner = -1;
  if (::sendto(diag, &ask, sizeof(ask), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) ==
      static_cast<ssize_t>(sizeof(ask))) {
    alignas(nlmsghdr) char buf[1024];
    ssize_t n = ::recv(diag, buf, sizeof(buf), 0);
    auto* reply = reinterpret_cast<nlmsghdr*>(buf);
    // A failed lookup comes back as an error message of another type and leaves the owner at -1.
    if (n > 0 && NLMSG_OK(reply, static_cast<unsigned>(n)) && reply->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      const auto* msg = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
      owner = static_cast<long>(msg->idiag_uid);
    }
  }
  ::close(diag);
  return owner;
}

}  // namespace korvel::platform
