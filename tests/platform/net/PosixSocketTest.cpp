/*
 * Runs the POSIX socket against real loopback connections over IPv4 and IPv6. LoopbackPeer is the
 * server end, and PosixSocketTest builds a new peer and client for each case. Both ends live on
 * one thread, so the client has to start its connect() before the peer accepts, and the test then
 * polls the client until it reports the state wanted. Waits on either side have a time limit. The
 * resolve tests at the end need no server.
 */
#include "platform/net/PosixSocketFactory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>

namespace platform::net {

// Readable test names in ctest's listing.
void PrintTo(AddressFamily family, std::ostream* out)
{
    *out << (family == AddressFamily::IPv6 ? "IPv6" : "IPv4");
}

namespace {

// The server end of a loopback connection, driven from the test's own thread with short,
// bounded waits so a broken client fails the test instead of hanging it.
class LoopbackPeer {
public:
    // On failure m_listen stays at -1 and nothing is asserted here, so that SetUp() can choose
    // between skipping and failing.
    explicit LoopbackPeer(AddressFamily family) : m_family(family)
    {
        m_listen = ::socket(family == AddressFamily::IPv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        if (m_listen < 0)
            return;
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The zeroed address leaves the port at 0, which makes the kernel pick a free one at
        // bind(). Test runs side by side therefore do not fight over a fixed port.
        sockaddr_storage addr{};
        socklen_t length;
        if (family == AddressFamily::IPv6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            length = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&addr);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *a;
        }
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), length) != 0 || ::listen(m_listen, 4) != 0) {
            ::close(m_listen);
            m_listen = -1;
            return;
        }
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &length);
        // The port the kernel chose comes back from getsockname() in network byte order.
        m_port = ntohs(family == AddressFamily::IPv6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                                     : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    }
    ~LoopbackPeer()
    {
        closeConnection();
        if (m_listen >= 0)
            ::close(m_listen);
    }

    bool isListening() const { return m_listen >= 0; }
    std::uint16_t getPort() const { return m_port; }
    std::string getHost() const { return m_family == AddressFamily::IPv6 ? "::1" : "127.0.0.1"; }

    // Waits up to two seconds for a client and returns false if none comes. A receiveBuffer above
    // 0 sets the size of the kernel's receive buffer, so that a small one makes the sender stall
    // early; 0 keeps the default.
    bool acceptOne(int receiveBuffer = 0)
    {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1)
            return false;
        m_conn = ::accept(m_listen, nullptr, nullptr);
        if (m_conn >= 0 && receiveBuffer > 0)
            ::setsockopt(m_conn, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        return m_conn >= 0;
    }
    // A failed ASSERT_EQ leaves this method but not the test that called it.
    void send(std::string_view bytes) { ASSERT_EQ(::send(m_conn, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }
    /// Reads what is there within a short wait; at most `limit` bytes.
    std::string receive(std::size_t limit = 1 << 20, int waitMs = 200)
    {
        std::string out;
        pollfd p{m_conn, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1)
            return out;
        // A single recv() follows, so larger transfers need repeated calls. An empty result can
        // mean a timeout, the end of the stream or an error.
        out.resize(limit);
        const ssize_t n = ::recv(m_conn, out.data(), limit, MSG_DONTWAIT);
        out.resize(n > 0 ? std::size_t(n) : 0);
        return out;
    }
    void closeConnection()
    {
        if (m_conn >= 0)
            ::close(m_conn);
        // Keeps a second call, such as the destructor's after a test has closed the link, from
        // closing a descriptor number that may be in use again.
        m_conn = -1;
    }
    /// Closes with a reset, so the client's next sends fail rather than vanish.
    void resetConnection()
    {
        // Linger switched on with a time of zero makes close() send a reset in place of the
        // orderly end of stream.
        linger l{1, 0};
        ::setsockopt(m_conn, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        closeConnection();
    }

private:
    AddressFamily m_family;
    int m_listen = -1;
    int m_conn = -1;
    std::uint16_t m_port = 0;
};

// Polls the client every few milliseconds until `done` or about two seconds have passed.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 400; ++i) {
        if (done())
            return true;
        ::usleep(5000);
    }
    // One last try after the final sleep, so a condition met during that sleep still counts.
    // `done` can run 401 times in all, and a callback with side effects, like the one in
    // readUntil(), has to allow for that.
    return done();
}

std::string text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Runs its cases once for each address family in the instantiation below, with GetParam() naming
// the family for both ends.
class PosixSocketTest : public ::testing::TestWithParam<AddressFamily> {
protected:
    void SetUp() override
    {
        m_peer = std::make_unique<LoopbackPeer>(GetParam());
        if (!m_peer->isListening()) {
            // A machine may lack IPv6, so that case is skipped. Without an IPv4 loopback the tests
            // mean nothing, so that is a failure. Either way gtest does not run the test body.
            if (GetParam() == AddressFamily::IPv6)
                GTEST_SKIP() << "no IPv6 loopback on this machine";
            FAIL() << "cannot listen on 127.0.0.1";
        }
        m_socket = m_factory.create(GetParam());
    }

    // The order matters: connect() starts the handshake, the peer accepts it, and the probes then
    // find the result. A failed ASSERT_ ends this helper but not the calling test.
    void connectAndAccept(int receiveBuffer = 0)
    {
        ASSERT_TRUE(m_socket->connect(m_peer->getHost(), m_peer->getPort())) << m_socket->getLastError();
        ASSERT_TRUE(m_peer->acceptOne(receiveBuffer));
        ASSERT_TRUE(waitFor([&] { return m_socket->probeConnect() == ConnectState::Connected; }));
    }

    // Gathers bytes over many reads until `size` of them are there, the peer closes, a read fails
    // or waitFor() gives up. `last` receives the status of the final read. A size that cannot be
    // reached, such as 1000 for "bye", makes it read on to the close.
    std::string readUntil(std::size_t size, ReadStatus* last = nullptr)
    {
        std::string got;
        waitFor([&] {
            ReadResult r = m_socket->readAvailable();
            got += text(r.bytes);
            if (last)
                *last = r.status;
            return got.size() >= size || r.status == ReadStatus::PeerClosed || r.status == ReadStatus::Error;
        });
        return got;
    }

    PosixSocketFactory m_factory;
    std::unique_ptr<LoopbackPeer> m_peer;
    std::unique_ptr<Socket> m_socket;
};

TEST_P(PosixSocketTest, ConnectsAndExchangesBytesBothWays)
{
    EXPECT_EQ(m_socket->readAvailable().status, ReadStatus::NothingYet) << "before connect";
    connectAndAccept();
    EXPECT_EQ(m_socket->getFamily(), GetParam());
    EXPECT_EQ(m_socket->readAvailable().status, ReadStatus::NothingYet);

    // The explicit length of 12 keeps the zero bytes, since a view of the bare literal would end
    // at the first one. The literal is split after \xa3 because a hex escape would otherwise
    // swallow the digits that follow.
    ASSERT_TRUE(write(*m_socket, std::string_view("\x00\x00\x00\x08\xa3" "101\xa3" "007", 12)));
    EXPECT_EQ(m_peer->receive(), std::string("\x00\x00\x00\x08\xa3" "101\xa3" "007", 12));

    // TCP keeps no message borders, so the two sends may arrive in one read or several; the joined
    // text is what counts.
    m_peer->send("hello");
    m_peer->send(" world");
    ReadStatus last{};
    EXPECT_EQ(readUntil(11, &last), "hello world");
    EXPECT_EQ(last, ReadStatus::Data);
    EXPECT_EQ(m_socket->probeConnect(), ConnectState::Connected) << "a later probe sees the link still up";
}

TEST_P(PosixSocketTest, TellsPeerClosedFromNothingYetAndKeepsTheLastBytes)
{
    connectAndAccept();
    m_peer->send("bye");
    m_peer->closeConnection();
    ReadStatus last{};
    EXPECT_EQ(readUntil(1000, &last), "bye");
    EXPECT_EQ(last, ReadStatus::PeerClosed);
    EXPECT_EQ(m_socket->readAvailable().status, ReadStatus::PeerClosed) << "stays closed";
    EXPECT_EQ(m_socket->probeConnect(), ConnectState::Failed);
    EXPECT_FALSE(write(*m_socket, "late"));
}

TEST_P(PosixSocketTest, WritesBytesWrittenWhileConnecting)
{
    ASSERT_TRUE(m_socket->connect(m_peer->getHost(), m_peer->getPort()));
    ASSERT_TRUE(write(*m_socket, "early"));
    ASSERT_TRUE(m_peer->acceptOne());
    // No flush() is called in this test, so the early bytes have to leave through the write or the
    // probes.
    ASSERT_TRUE(waitFor([&] { return m_socket->probeConnect() == ConnectState::Connected; }));
    EXPECT_EQ(m_peer->receive(), "early");
}

// The kernel takes only part of a large payload; the rest must go out on later calls, in order,
// behind it and ahead of anything written later.
TEST_P(PosixSocketTest, PartialWritesLoseAndReorderNothing)
{
    // A 64 KiB receive buffer is tiny next to the 8 MiB payload, so the first write() cannot
    // finish in one go.
    connectAndAccept(64 * 1024);
    // The fixed seed gives the same payload on every run. Random bytes make a swapped or repeated
    // block show up, which a uniform payload would hide.
    std::mt19937 rng(7);
    std::string payload(8 * 1024 * 1024, '\0');
    for (char& c : payload)
        c = static_cast<char>(rng());
    ASSERT_TRUE(write(*m_socket, payload));
    EXPECT_GT(m_socket->getPendingWriteBytes(), 0u) << "the payload should not fit the socket buffers";
    ASSERT_TRUE(write(*m_socket, "tail"));
    payload += "tail";

    std::string received;
    // `idle` counts empty receives in a row and any data resets it. At 20 ms each, 100 of them end
    // the loop after about two seconds without progress. Each receive makes room in the kernel
    // buffers, and the flush() below uses that room for pending bytes.
    for (int idle = 0; received.size() < payload.size() && idle < 100;) {
        const std::string got = m_peer->receive(256 * 1024, 20);
        idle = got.empty() ? idle + 1 : 0;
        received += got;
        ASSERT_TRUE(m_socket->flush());
    }
    ASSERT_EQ(received.size(), payload.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 8 MiB strings on a mismatch.
    EXPECT_TRUE(received == payload) << "bytes reordered or corrupted";
    EXPECT_EQ(m_socket->getPendingWriteBytes(), 0u);
}

TEST_P(PosixSocketTest, WritingToAResetPeerFailsWithoutSigpipe)
{
    connectAndAccept();
    // The client may learn of the reset only after a write or two has succeeded, which is why the
    // write below is repeated until it fails.
    m_peer->resetConnection();
    // SIGPIPE is at its default here: a send without MSG_NOSIGNAL would end the test binary.
    const bool failed = waitFor([&] { return !write(*m_socket, std::string(1024, 'x')); });
    EXPECT_TRUE(failed);
    EXPECT_FALSE(m_socket->getLastError().empty());
    EXPECT_EQ(m_socket->probeConnect(), ConnectState::Failed);
}

TEST_P(PosixSocketTest, RefusedConnectionProbesFailed)
{
    // Read before the peer goes away. The host is spelled out below for the same reason: there is
    // no peer left to ask.
    const std::uint16_t port = m_peer->getPort();
    m_peer.reset(); // nothing listens there any more
    // True means that the attempt has started. The refusal shows up later, through probeConnect().
    ASSERT_TRUE(m_socket->connect(GetParam() == AddressFamily::IPv6 ? "::1" : "127.0.0.1", port));
    EXPECT_TRUE(waitFor([&] { return m_socket->probeConnect() == ConnectState::Failed; }));
    EXPECT_FALSE(m_socket->getLastError().empty());
    // A caller that reads without probing also learns of the failure, as the status is Error and
    // not NothingYet.
    EXPECT_EQ(m_socket->readAvailable().status, ReadStatus::Error);
}

TEST_P(PosixSocketTest, CloseDropsTheLinkAndIsSafeTwice)
{
    connectAndAccept();
    m_socket->close();
    m_socket->close();
    // After close() the socket answers as it does for a lost link: probes say Failed and writes
    // are refused.
    EXPECT_EQ(m_socket->probeConnect(), ConnectState::Failed);
    EXPECT_FALSE(write(*m_socket, "x"));
    EXPECT_EQ(m_peer->receive(16, 500), "") << "the peer sees end of stream";
}

// The names end up as /IPv4 and /IPv6 after each test's name, so one family can be picked with a
// gtest filter.
INSTANTIATE_TEST_SUITE_P(Loopback, PosixSocketTest, ::testing::Values(AddressFamily::IPv4, AddressFamily::IPv6),
    [](const auto& info) { return info.param == AddressFamily::IPv6 ? "IPv6" : "IPv4"; });

TEST(PosixSocketResolve, NamesTheFamiliesOfAHost)
{
    PosixSocketFactory factory;
    EXPECT_EQ(factory.resolve("127.0.0.1", 8100), std::vector<AddressFamily>{AddressFamily::IPv4});
    EXPECT_EQ(factory.resolve("::1", 8100), std::vector<AddressFamily>{AddressFamily::IPv6});
    // An empty host yields no families, the same answer a failed lookup gives.
    EXPECT_TRUE(factory.resolve("", 8100).empty());
    // What localhost maps to depends on the machine, so just two things are required: IPv4 is
    // among the families, and IPv6 leads if there are two.
    const auto local = factory.resolve("localhost", 8100);
    EXPECT_NE(std::find(local.begin(), local.end(), AddressFamily::IPv4), local.end());
    if (local.size() == 2) {
        EXPECT_EQ(local.front(), AddressFamily::IPv6) << "IPv6 first";
    }
}

TEST(PosixSocketResolve, ConnectRefusesAHostOutsideTheSocketsFamily)
{
    PosixSocketFactory factory;
    auto v4 = factory.create(AddressFamily::IPv4);
    // The wrong family is refused by connect() itself, so the caller does not have to wait for a
    // probe to find out.
    EXPECT_FALSE(v4->connect("::1", 8100));
    EXPECT_FALSE(v4->getLastError().empty());
    EXPECT_FALSE(v4->connect("", 8100));
    EXPECT_EQ(v4->probeConnect(), ConnectState::Failed);
}

} // namespace
} // namespace platform::net
