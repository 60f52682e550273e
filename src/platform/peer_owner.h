// platform/peer_owner.h: which user holds the other end of a loopback TCP
// connection, from the kernel's socket table (sock_diag). On loopback every
// peer has the same address; the owner's user id is what tells one local
// program's user from another's.
#pragma once

namespace korvel::platform {

// The user id owning the socket at the other end of `fd` (an accepted
// IPv4 loopback connection), or -1 when the kernel does not say.
long PeerOwner(int fd);

}  // namespace korvel::platform
