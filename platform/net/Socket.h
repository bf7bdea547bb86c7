#pragma once
// A non-blocking TCP client connection, and the factory that resolves hosts and makes sockets.
// No call ever waits: connect only starts, probeConnect tells pending from up from failed, read
// takes what has arrived, write queues what the kernel will not take yet and sends it on later
// calls (no byte lost or reordered). Writing to a closed peer never raises SIGPIPE.
// The real implementation is PosixSocketFactory; FakeSocketFactory scripts a peer for tests.
// Socket errors are outside input: they come back as states and texts, never as exceptions.
// All calls are for the main thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

enum class AddressFamily { IPv4, IPv6 };

enum class ConnectState {
    Pending,   ///< the handshake has not finished yet
    Connected, ///< the link is up (and, on later probes, still stands)
    Failed,    ///< refused, unreachable, reset or closed: a new socket is needed
};

enum class ReadStatus {
    Data,       ///< `bytes` holds everything that had arrived
    NothingYet, ///< the link stands, no byte has arrived
    PeerClosed, ///< the peer closed its side; `bytes` may still hold its last bytes
    Error,      ///< the link broke (reset, not connected); `error` says why
};

struct ReadResult {
    ReadStatus status = ReadStatus::NothingYet;
    std::vector<std::uint8_t> bytes;
    std::string error;
};

class Socket {
public:
    virtual ~Socket() = default;

    /// Resolves the host in this socket's family and starts connecting to the first address.
    /// False, with `getLastError`, when the host does not resolve in the family or no socket
    /// could be made; true means only that the attempt started.
    virtual bool connect(std::string_view host, std::uint16_t port) = 0;
    /// Cheap and never waiting; meant to be called every 0.1 s. Once Connected, later probes
    /// answer whether the link still stands. Also sends queued bytes once the link is up.
    virtual ConnectState probeConnect() = 0;
    /// Everything that has arrived, up to kMaxReadBytes per call. Also sends queued bytes.
    virtual ReadResult readAvailable() = 0;
    /// Queues the bytes and sends as much as the kernel takes now. False when the link is known
    /// to be broken (the bytes are then dropped); bytes written before the connection is up are
    /// sent once it is.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    /// Sends queued bytes; false when the link broke.
    virtual bool flush() = 0;
    /// Bytes written but not yet taken by the kernel.
    virtual std::size_t getPendingWriteBytes() const = 0;
    /// Drops the link and any queued bytes. Safe to call twice.
    virtual void close() = 0;
    virtual AddressFamily getFamily() const = 0;
    /// The reason of the last failure, for the log.
    virtual std::string getLastError() const = 0;

    static constexpr std::size_t kMaxReadBytes = 4 * 1024 * 1024;
    /// A peer that reads nothing while we keep writing: past this many queued bytes, write
    /// fails and the link counts as broken, rather than memory growing without end.
    static constexpr std::size_t kMaxPendingWriteBytes = 16 * 1024 * 1024;
};

class SocketFactory {
public:
    virtual ~SocketFactory() = default;
    /// The families the host resolves to, each once, IPv6 first. Empty when it does not resolve.
    virtual std::vector<AddressFamily> resolve(std::string_view host, std::uint16_t port) = 0;
    virtual std::unique_ptr<Socket> create(AddressFamily family) = 0;
};

/// Socket::write for bytes held in a text.
bool write(Socket& socket, std::string_view bytes);

} // namespace platform::net
