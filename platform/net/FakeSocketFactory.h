#pragma once
// A scripted peer for tests of code that talks over a Socket. Every socket the factory makes
// gets a FakePeer the test holds: it accepts or refuses the connection, delivers bytes in chosen
// chunks (one chunk per read), closes or breaks the link, caps how many bytes each send takes,
// and keeps what the client sent. Nothing happens on its own: the test drives every step.
#include "platform/net/Socket.h"

#include <deque>
#include <map>
#include <optional>

namespace platform::net {

class FakePeer {
public:
    /// The handshake finishes: the next probe answers Connected.
    void accept();
    /// The handshake fails: the next probe answers Failed.
    void refuse();
    /// One chunk for one later read; chunks arrive in order, one per readAvailable.
    void deliver(std::span<const std::uint8_t> bytes);
    void deliver(std::string_view bytes);
    /// After the chunks already delivered, reads report PeerClosed and probes Failed.
    void closeFromPeer();
    /// The link breaks now: reads report Error, writes fail, probes answer Failed.
    void breakLink(std::string error = "connection reset by peer");
    /// Each send takes at most this many bytes (0: the kernel buffer is full, EAGAIN);
    /// nullopt takes everything.
    void setSendLimit(std::optional<std::size_t> bytesPerSend);

    /// Everything the client's sends handed over, in order.
    const std::vector<std::uint8_t>& getReceived() const { return m_received; }
    std::string getReceivedText() const;
    void clearReceived() { m_received.clear(); }
    std::size_t getSendCalls() const { return m_sendCalls; }

    const std::string& getHost() const { return m_host; }
    std::uint16_t getPort() const { return m_port; }
    AddressFamily getFamily() const { return m_family; }
    bool isConnectStarted() const { return m_connectStarted; }
    bool isClosedByClient() const { return m_closedByClient; }

private:
    friend class FakeSocket;
    enum class Handshake { Waiting, Accepted, Refused };
    struct Chunk {
        std::vector<std::uint8_t> bytes;
        bool close = false;
    };

    Handshake m_handshake = Handshake::Waiting;
    std::deque<Chunk> m_inbox;
    bool m_peerClosed = false;
    std::string m_broken;
    std::optional<std::size_t> m_sendLimit;
    std::vector<std::uint8_t> m_received;
    std::size_t m_sendCalls = 0;
    std::string m_host;
    std::uint16_t m_port = 0;
    AddressFamily m_family = AddressFamily::IPv4;
    bool m_connectStarted = false;
    bool m_closedByClient = false;
};

class FakeSocketFactory final : public SocketFactory {
public:
    /// What a host resolves to; a host never set resolves to IPv4 only, "" to nothing.
    void setResolution(std::string host, std::vector<AddressFamily> families);
    /// New peers accept the handshake at once (the first probe answers Connected).
    void setAutoAccept(bool autoAccept) { m_autoAccept = autoAccept; }

    std::vector<AddressFamily> resolve(std::string_view host, std::uint16_t port) override;
    std::unique_ptr<Socket> create(AddressFamily family) override;

    /// One peer per socket created, in creation order; they outlive their sockets.
    const std::vector<std::shared_ptr<FakePeer>>& getPeers() const { return m_peers; }
    /// The newest peer; null before any socket was made.
    std::shared_ptr<FakePeer> getLastPeer() const;

    using Resolution = std::map<std::string, std::vector<AddressFamily>, std::less<>>;
    static std::vector<AddressFamily> lookUp(const Resolution& resolution, std::string_view host);

private:
    // Shared with the sockets, which may outlive the factory.
    std::shared_ptr<Resolution> m_resolution = std::make_shared<Resolution>();
    std::vector<std::shared_ptr<FakePeer>> m_peers;
    bool m_autoAccept = false;
};

} // namespace platform::net
