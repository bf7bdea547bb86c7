// The link over real sockets: a loopback peer in the test answers one request, so the probe,
// read and write paths meet the platform's real TCP client at least once.
#include "tests/game/link/LinkFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "game/link/Proto.h"

namespace game::linktest {
namespace {

class LoopbackTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ServerDataMgr::setSocketFactory(nullptr); // the real sockets
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(m_listen, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::listen(m_listen, 1), 0);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::fcntl(m_listen, F_SETFL, O_NONBLOCK);
    }
    void TearDown() override
    {
        if (m_peer >= 0)
            ::close(m_peer);
        if (m_listen >= 0)
            ::close(m_listen);
        LinkTest::TearDown();
    }

    /// Runs frames until the peer's side has accepted the client.
    bool acceptPeer()
    {
        for (int i = 0; i < 600 && m_peer < 0; ++i) {
            runFrames(1);
            m_peer = ::accept(m_listen, nullptr, nullptr);
        }
        if (m_peer >= 0)
            ::fcntl(m_peer, F_SETFL, O_NONBLOCK);
        return m_peer >= 0;
    }

    /// Reads from the peer's side until `count` bytes came or a second of frames passed.
    codec::Bytes readPeer(std::size_t count)
    {
        codec::Bytes got;
        for (int i = 0; i < 60 && got.size() < count; ++i) {
            std::uint8_t buf[4096];
            const auto n = ::recv(m_peer, buf, sizeof buf, 0);
            if (n > 0)
                got.insert(got.end(), buf, buf + n);
            else
                runFrames(1);
        }
        return got;
    }

    int m_listen = -1;
    int m_peer = -1;
    int m_port = 0;
};

TEST_F(LoopbackTest, ARequestAndItsReplyCrossARealSocket)
{
    auto connected = countEvent("connectTcpSc");
    ServerDataMgr::connect("127.0.0.1", m_port);
    ASSERT_TRUE(acceptPeer());
    runFrames(2 * kFramesPerPoll);
    ASSERT_EQ(*connected, 1);

    std::vector<Got> got;
    net->send(Proto::rank::worship, Value{{"topn", 2}}, record(got));
    const codec::Bytes expected{0x00, 0x00, 0x00, 0x0F, 0xA3, 0x31, 0x38, 0x31, 0xA3, 0x30, 0x30, 0x31,
                                0x81, 0xA4, 0x74, 0x6F, 0x70, 0x6E, 0x02};
    EXPECT_EQ(readPeer(expected.size()), expected);

    const auto answer = reply(Proto::rank::worship, 1, 1);
    ASSERT_EQ(::send(m_peer, answer.data(), answer.size(), 0), static_cast<ssize_t>(answer.size()));
    for (int i = 0; i < 60 && got.empty(); ++i)
        runFrames(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body["retStatus"], 1);

    // The server going away is noticed and a new connection is tried.
    log().expectError("消息异常");
    ::close(m_peer);
    m_peer = -1;
    for (int i = 0; i < 60 && link().IsConnect; ++i)
        runFrames(1);
    EXPECT_FALSE(link().IsConnect);
    EXPECT_TRUE(acceptPeer()) << "reconnected to the same address";
}

} // namespace
} // namespace game::linktest
