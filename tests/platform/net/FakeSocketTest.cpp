/*
 * Pins down how the scripted socket behaves, so that tests built on it can rely on it. A test
 * creates a socket from m_factory, connects it and plays the remote end through the peer that
 * getLastPeer() returns. Nothing here waits for time to pass: the link moves on when the test acts
 * on the peer or calls the socket again. getLastPeer() has to follow the connect() it belongs to,
 * since a later connect() puts a new peer in its place.
 */
#include "platform/net/FakeSocketFactory.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

std::string text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class FakeSocketTest : public ::testing::Test {
protected:
    // Returns a socket whose handshake is already done. The checks are EXPECT_ and not ASSERT_,
    // because gtest's fatal assertions need a function that returns void.
    std::unique_ptr<Socket> connected()
    {
        auto socket = m_factory.create(AddressFamily::IPv4);
        EXPECT_TRUE(socket->connect("127.0.0.1", 8100));
        m_factory.getLastPeer()->accept();
        EXPECT_EQ(socket->probeConnect(), ConnectState::Connected);
        return socket;
    }
    FakeSocketFactory m_factory;
};

TEST_F(FakeSocketTest, HandshakeWaitsForThePeer)
{
    auto socket = m_factory.create(AddressFamily::IPv4);
    ASSERT_TRUE(socket->connect("game.example", 8100));
    auto peer = m_factory.getLastPeer();
    EXPECT_EQ(peer->getHost(), "game.example");
    EXPECT_EQ(peer->getPort(), 8100);
    // Probing twice shows that a probe does not move the handshake along by itself.
    EXPECT_EQ(socket->probeConnect(), ConnectState::Pending);
    EXPECT_EQ(socket->probeConnect(), ConnectState::Pending);
    peer->accept();
    EXPECT_EQ(socket->probeConnect(), ConnectState::Connected);

    auto refused = m_factory.create(AddressFamily::IPv4);
    ASSERT_TRUE(refused->connect("game.example", 8100));
    m_factory.getLastPeer()->refuse();
    EXPECT_EQ(refused->probeConnect(), ConnectState::Failed);
    // The refused attempt counts as well: one peer per connect().
    EXPECT_EQ(m_factory.getPeers().size(), 2u);
}

TEST_F(FakeSocketTest, ResolvesAsScripted)
{
    m_factory.setResolution("dual.example", {AddressFamily::IPv6, AddressFamily::IPv4});
    // An empty list scripts a failed lookup.
    m_factory.setResolution("nowhere.example", {});
    EXPECT_EQ(m_factory.resolve("dual.example", 1).front(), AddressFamily::IPv6);
    // Nothing was scripted for this host; a numeric address yields its own family.
    EXPECT_EQ(m_factory.resolve("10.0.0.1", 1), std::vector<AddressFamily>{AddressFamily::IPv4});
    EXPECT_TRUE(m_factory.resolve("nowhere.example", 1).empty());
    auto v6 = m_factory.create(AddressFamily::IPv6);
    // An IPv6 socket turns down an IPv4 literal but takes dual.example, whose scripted families
    // include IPv6.
    EXPECT_FALSE(v6->connect("10.0.0.1", 1));
    EXPECT_TRUE(v6->connect("dual.example", 1));
    EXPECT_EQ(m_factory.getLastPeer()->getFamily(), AddressFamily::IPv6);
}

TEST_F(FakeSocketTest, DeliversOneChunkPerReadThenThePeerClose)
{
    auto socket = connected();
    auto peer = m_factory.getLastPeer();
    EXPECT_EQ(socket->readAvailable().status, ReadStatus::NothingYet);
    peer->deliver("ab");
    peer->deliver("cde");
    // The close queues behind the two chunks, so the reads give "ab", then "cde", and PeerClosed
    // after that.
    peer->closeFromPeer();
    ReadResult first = socket->readAvailable();
    EXPECT_EQ(first.status, ReadStatus::Data);
    EXPECT_EQ(text(first.bytes), "ab");
    EXPECT_EQ(text(socket->readAvailable().bytes), "cde");
    EXPECT_EQ(socket->readAvailable().status, ReadStatus::PeerClosed);
    EXPECT_EQ(socket->readAvailable().status, ReadStatus::PeerClosed);
    EXPECT_EQ(socket->probeConnect(), ConnectState::Failed);
    EXPECT_FALSE(write(*socket, "x"));
}

TEST_F(FakeSocketTest, SendLimitHoldsBytesBackWithoutLosingOrReordering)
{
    auto socket = connected();
    auto peer = m_factory.getLastPeer();
    // With a limit of 0 the write still succeeds and its ten bytes wait in the socket.
    peer->setSendLimit(0);
    ASSERT_TRUE(write(*socket, "0123456789"));
    EXPECT_EQ(peer->getReceivedText(), "");
    EXPECT_EQ(socket->getPendingWriteBytes(), 10u);
    // The limit applies per call. This write sends "012", then flush() sends "345",
    // readAvailable() "678" and probeConnect() "9ab", which leaves "c" pending.
    peer->setSendLimit(3);
    ASSERT_TRUE(write(*socket, "abc"));
    EXPECT_EQ(peer->getReceivedText(), "012");
    ASSERT_TRUE(socket->flush());
    ASSERT_TRUE(socket->readAvailable().status == ReadStatus::NothingYet);
    EXPECT_EQ(socket->probeConnect(), ConnectState::Connected);
    EXPECT_EQ(peer->getReceivedText(), "0123456789ab");
    // No limit at all, so a single flush() empties the queue.
    peer->setSendLimit(std::nullopt);
    ASSERT_TRUE(socket->flush());
    EXPECT_EQ(peer->getReceivedText(), "0123456789abc");
    EXPECT_EQ(socket->getPendingWriteBytes(), 0u);
}

TEST_F(FakeSocketTest, BrokenLinkFailsEveryCall)
{
    auto socket = connected();
    auto peer = m_factory.getLastPeer();
    ASSERT_TRUE(write(*socket, "before"));
    peer->breakLink("connection reset by peer");
    EXPECT_FALSE(write(*socket, "after"));
    ReadResult r = socket->readAvailable();
    EXPECT_EQ(r.status, ReadStatus::Error);
    EXPECT_EQ(r.error, "connection reset by peer");
    EXPECT_EQ(socket->probeConnect(), ConnectState::Failed);
    EXPECT_EQ(peer->getReceivedText(), "before");
}

TEST_F(FakeSocketTest, WritesBeforeTheHandshakeGoOutAfterIt)
{
    auto socket = m_factory.create(AddressFamily::IPv4);
    ASSERT_TRUE(socket->connect("127.0.0.1", 8100));
    ASSERT_TRUE(write(*socket, "early"));
    auto peer = m_factory.getLastPeer();
    EXPECT_EQ(peer->getReceivedText(), "");
    peer->accept();
    EXPECT_EQ(socket->probeConnect(), ConnectState::Connected);
    EXPECT_EQ(peer->getReceivedText(), "early");
    // Destroying the socket counts as a close by the client.
    socket.reset();
    EXPECT_TRUE(peer->isClosedByClient()) << "the peer outlives its socket and sees the close";
}

} // namespace
} // namespace platform::net
