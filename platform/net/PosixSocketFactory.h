#pragma once
// The real sockets: BSD sockets with getaddrinfo, O_NONBLOCK, MSG_NOSIGNAL (or SO_NOSIGPIPE).
// Host resolution goes through getaddrinfo, which may wait on a DNS server for a name that is
// not a literal address or in the hosts file; the game's server address is configured as one.
#include "platform/net/Socket.h"

namespace platform::net {

class PosixSocketFactory final : public SocketFactory {
public:
    std::vector<AddressFamily> resolve(std::string_view host, std::uint16_t port) override;
    std::unique_ptr<Socket> create(AddressFamily family) override;
};

} // namespace platform::net
