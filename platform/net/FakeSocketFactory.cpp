/*
 * Plays both ends of a scripted connection in memory: the test changes a FakePeer, and the
 * FakeSocket that shares it sees the change on its next call. The factory makes the two as a pair,
 * keeps the peer in its list and hands the socket to the caller. Incoming bytes go from deliver()
 * through the inbox to readAvailable(); outgoing ones go from write() through m_out and flush()
 * into m_received. An accepted handshake takes effect only when probeConnect() sees it, so until
 * then reads give nothing and writes stay queued.
 */
#include "platform/net/FakeSocketFactory.h"

#include <algorithm>

namespace platform::net {

void FakePeer::accept()
{
    m_handshake = Handshake::Accepted;
}

void FakePeer::refuse()
{
    m_handshake = Handshake::Refused;
}

void FakePeer::deliver(std::span<const std::uint8_t> bytes)
{
    m_inbox.push_back({std::vector<std::uint8_t>(bytes.begin(), bytes.end()), false});
}

void FakePeer::deliver(std::string_view bytes)
{
    deliver(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void FakePeer::closeFromPeer()
{
    // The close waits in line behind the chunks already delivered. m_peerClosed is set only when
    // readAvailable() takes this entry out, so until then probes and writes still find the link
    // up.
    m_inbox.push_back({{}, true});
}

void FakePeer::breakLink(std::string error)
{
    // A non-empty m_broken is itself the sign of a broken link, so an empty reason has to be
    // replaced. This skips the inbox: chunks not yet read can no longer be read.
    m_broken = error.empty() ? "broken" : std::move(error);
}

void FakePeer::setSendLimit(std::optional<std::size_t> bytesPerSend)
{
    m_sendLimit = bytesPerSend;
}

std::string FakePeer::getReceivedText() const
{
    return std::string(m_received.begin(), m_received.end());
}

// The client end of a FakePeer. Same contract as the real socket, including queued writes that
// go out on later calls when the peer's send limit holds them back.
class FakeSocket final : public Socket {
public:
    FakeSocket(AddressFamily family, std::shared_ptr<FakePeer> peer, std::shared_ptr<const FakeSocketFactory::Resolution> resolution)
        : m_family(family), m_peer(std::move(peer)), m_resolution(std::move(resolution))
    {
        // The parameter has been moved from by now, so the peer is reached through the member.
        m_peer->m_family = family;
    }
    // Destroying a socket that is still open marks its peer as closed by the client, just as an
    // explicit close() does.
    ~FakeSocket() override { close(); }

    bool connect(std::string_view host, std::uint16_t port) override
    {
        m_out.clear();
        m_peer->m_host = std::string(host);
        m_peer->m_port = port;
        // The map is shared with the factory and read at each connect, so a resolution set after
        // this socket was made still counts.
        auto families = FakeSocketFactory::lookUp(*m_resolution, host);
        if (std::find(families.begin(), families.end(), m_family) == families.end()) {
            m_error = "'" + std::string(host) + "' does not resolve in this family";
            return false;
        }
        m_peer->m_connectStarted = true;
        m_connecting = true;
        return true;
    }

    ConnectState probeConnect() override
    {
        if (!usable())
            return ConnectState::Failed;
        if (m_connected) {
            flush();
            return usable() ? ConnectState::Connected : ConnectState::Failed;
        }
        // The handshake is looked at only until the first Connected; a refuse() after that changes
        // nothing.
        switch (m_peer->m_handshake) {
        case FakePeer::Handshake::Waiting:
            return ConnectState::Pending;
        case FakePeer::Handshake::Refused:
            m_error = "connection refused";
            // With this cleared, write() refuses bytes instead of queueing them for a link that
            // will not come up.
            m_connecting = false;
            return ConnectState::Failed;
        case FakePeer::Handshake::Accepted:
            // Must be set before flush(), which holds the bytes written during the handshake until
            // it is true.
            m_connected = true;
            flush();
            return ConnectState::Connected;
        }
        return ConnectState::Failed;
    }

    ReadResult readAvailable() override
    {
        ReadResult result;
        if (m_closed || !m_peer->m_broken.empty()) {
            result.status = ReadStatus::Error;
            result.error = m_closed ? "not connected" : m_peer->m_broken;
            return result;
        }
        if (!m_connected)
            return result;
        flush();
        // Once the close has been read, each further read answers PeerClosed again.
        if (m_peer->m_peerClosed) {
            result.status = ReadStatus::PeerClosed;
            return result;
        }
        if (m_peer->m_inbox.empty())
            return result;
        FakePeer::Chunk chunk = std::move(m_peer->m_inbox.front());
        m_peer->m_inbox.pop_front();
        if (chunk.close) {
            m_peer->m_peerClosed = true;
            result.status = ReadStatus::PeerClosed;
            result.error = "closed by the peer";
            return result;
        }
        result.bytes = std::move(chunk.bytes);
        // An empty chunk uses up one read and reports NothingYet.
        result.status = result.bytes.empty() ? ReadStatus::NothingYet : ReadStatus::Data;
        return result;
    }

    bool write(std::span<const std::uint8_t> bytes) override
    {
        if (!usable() || (!m_connected && !m_connecting)) {
            m_error = "not connected";
            return false;
        }
        // A queue of exactly the limit is still accepted; one byte more breaks the link.
        if (m_out.size() + bytes.size() > kMaxPendingWriteBytes) {
            m_error = "the peer stopped reading: send buffer full";
            m_closed = true;
            return false;
        }
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
        return flush();
    }

    bool flush() override
    {
        if (!usable())
            return false;
        if (!m_connected || m_out.empty())
            return true;
        ++m_peer->m_sendCalls;
        // With 10 bytes queued and a limit of 4, three flushes take 4, 4 and 2. A limit of 0 takes
        // nothing but still counts as a send call.
        const std::size_t take = std::min(m_out.size(), m_peer->m_sendLimit.value_or(m_out.size()));
        m_peer->m_received.insert(m_peer->m_received.end(), m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(take));
        m_out.erase(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(take));
        return true;
    }

    std::size_t getPendingWriteBytes() const override { return m_out.size(); }

    void close() override
    {
        if (m_closed)
            return;
        m_closed = true;
        m_out.clear();
        m_peer->m_closedByClient = true;
    }

    AddressFamily getFamily() const override { return m_family; }
    std::string getLastError() const override { return m_peer->m_broken.empty() ? m_error : m_peer->m_broken; }

private:
    // A peer close ends the link too, but only once the client has read up to it.
    bool usable() const { return !m_closed && m_peer->m_broken.empty() && !m_peer->m_peerClosed; }

    AddressFamily m_family;
    std::shared_ptr<FakePeer> m_peer;
    std::shared_ptr<const FakeSocketFactory::Resolution> m_resolution;
    std::vector<std::uint8_t> m_out;
    bool m_connecting = false;
    bool m_connected = false;
    bool m_closed = false;
    std::string m_error;
};

void FakeSocketFactory::setResolution(std::string host, std::vector<AddressFamily> families)
{
    (*m_resolution)[std::move(host)] = std::move(families);
}

std::vector<AddressFamily> FakeSocketFactory::lookUp(const Resolution& resolution, std::string_view host)
{
    if (host.empty())
        return {};
    // The map's transparent comparison lets find() take the view without building a string.
    auto it = resolution.find(host);
    if (it == resolution.end())
        return {AddressFamily::IPv4};
    return it->second;
}

std::vector<AddressFamily> FakeSocketFactory::resolve(std::string_view host, std::uint16_t)
{
    return lookUp(*m_resolution, host);
}

std::unique_ptr<Socket> FakeSocketFactory::create(AddressFamily family)
{
    auto peer = std::make_shared<FakePeer>();
    // The flag is read once per socket; changing it later leaves existing peers as they are.
    if (m_autoAccept)
        peer->accept();
    m_peers.push_back(peer);
    return std::make_unique<FakeSocket>(family, peer, m_resolution);
}

std::shared_ptr<FakePeer> FakeSocketFactory::getLastPeer() const
{
    return m_peers.empty() ? nullptr : m_peers.back();
}

} // namespace platform::net
