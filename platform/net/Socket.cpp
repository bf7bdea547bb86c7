/*
 * Passes a text to Socket::write by viewing its characters as bytes.
 */
#include "platform/net/Socket.h"

namespace platform::net {

bool write(Socket& socket, std::string_view bytes)
{
    return socket.write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace platform::net
