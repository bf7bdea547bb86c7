// The server under hostile and heavy use: fairness between clients, registration limits,
// bounded memory, timeouts, the connection cap, and logins of rows from before keyed hashes.
// The server runs on the test's own thread here, one pass at a time, where a test counts passes.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <mutex>
#include <thread>

#include "server/PlayerStore.h"
#include "server/ServerLog.h"
#include "tests/server/ServerHarness.h"
#include "tests/server/TestClient.h"

namespace server::test {
namespace {

using namespace std::chrono_literals;

int status(const Value& reply) { return reply.is_object() ? reply.value("retStatus", -1) : -1; }

/// Captures the server's log lines for the test's lifetime.
class LogCapture {
public:
    LogCapture()
    {
        m_old = setLogSink([this](LogLevel, std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines += std::string(line) + "\n";
        });
        setLogLevel(LogLevel::Info);
    }
    ~LogCapture()
    {
        setLogSink(m_old);
        setLogLevel(LogLevel::Error);
    }
    std::string text()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    LogSink m_old;
    std::mutex m_mutex;
    std::string m_lines;
};

ServerConfig unlimited()
{
    ServerConfig c;
    c.registrationsPerConnection = {1e9, 1ms};
    c.registrationsPerAddress = {1e9, 1ms};
    return c;
}

/// A server driven pass by pass from the test thread.
class ManualServer {
public:
    explicit ManualServer(const std::filesystem::path& db, ServerConfig config = unlimited())
    {
        config.listen = ListenAddress{"127.0.0.1", 0, false};
        config.dbPath = db.string();
        config.service = ServerHarness::testService();
        std::string error;
        m_server = Server::create(std::move(config), &error);
        if (!m_server)
            throw std::runtime_error(error);
    }
    Server& operator*() { return *m_server; }
    Server* operator->() { return m_server.get(); }

    /// Passes until ready() or a few seconds went by.
    template <typename Ready>
    bool passUntil(Ready ready)
    {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!ready()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            m_server->runOnce(10);
        }
        return true;
    }

    /// Registers and logs a guest in on c, serving passes meanwhile.
    bool login(TestClient& c)
    {
        c.send(121);
        std::optional<game::codec::Frame> reg;
        if (!passUntil([&] { return (reg = c.receive(0)).has_value(); }))
            return false;
        const std::string text = (*reg->body)["retResult"];
        c.send(120, Value{{"piAccount", text}, {"piPassword", text}});
        std::optional<game::codec::Frame> in;
        return passUntil([&] { return (in = c.receive(0)).has_value(); }) && status(*in->body) == 1;
    }

private:
    std::unique_ptr<Server> m_server;
};

/// Frames already waiting on c, without waiting for more.
int framesWaiting(TestClient& c)
{
    int n = 0;
    while (c.receive(0))
        ++n;
    return n;
}

/// A client socket with a small receive window, so unread replies back up in the server.
int slowReader(std::uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/// Sends heartbeats whose replies (some 6 MB) outgrow every kernel buffer, never reading, until
/// all are sent, the server closes, or stop() says so.
template <typename Stop>
void floodWithoutReading(int fd, Stop stop)
{
    Bytes burst;
    for (int i = 0; i < 250'000; ++i) {
        const auto f = *game::codec::encodeFrame(101, i % 999 + 1);
        burst.insert(burst.end(), f.begin(), f.end());
    }
    // The burst goes round until the server acts: how much the kernel's buffers absorb on
    // loopback depends on the build's speed, so no fixed amount is sure to be enough.
    std::size_t sent = 0;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!stop() && std::chrono::steady_clock::now() < end) {
        const ssize_t n = ::send(fd, burst.data() + sent, burst.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent = (sent + static_cast<std::size_t>(n)) % burst.size();
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        else
            std::this_thread::sleep_for(1ms);
    }
}

struct FairCase {
    const char* name;
    bool otherLoggedIn;
};

class Fairness : public ::testing::TestWithParam<FairCase> {};

TEST_P(Fairness, APipelineOfRegistrationsDelaysAnotherClientByAPassAtMost)
{
    setLogLevel(LogLevel::Error);
    TempDir dir;
    ManualServer srv(dir.path() / "fair.db");
    TestClient attacker(srv->port());
    TestClient other(srv->port());
    srv->runOnce(10); // accept both
    if (GetParam().otherLoggedIn) {
        ASSERT_TRUE(srv.login(other));
    }

    Bytes pipeline;
    for (int seq = 1; seq <= 100; ++seq) {
        const auto f = *game::codec::encodeFrame(121, seq);
        pipeline.insert(pipeline.end(), f.begin(), f.end());
    }
    attacker.sendRaw(pipeline);
    // Both sends are in the server's socket buffers before its next pass.
    other.send(101);
    std::this_thread::sleep_for(20ms);

    srv->runOnce(100);
    auto reply = other.receive(0);
    if (!reply) {
        srv->runOnce(100); // the heartbeat may only have been read in the first pass
        reply = other.receive(0);
    }
    ASSERT_TRUE(reply) << "no reply within two passes";
    EXPECT_EQ(reply->id, "101");
    EXPECT_LE(framesWaiting(attacker), 8) << "the attacker got at most its share of two passes";

    // The rest of the pipeline is still served, in order.
    int served = 0;
    ASSERT_TRUE(srv.passUntil([&] { return (served += framesWaiting(attacker)) >= 92; }));
}

INSTANTIATE_TEST_SUITE_P(Other, Fairness,
    ::testing::Values(FairCase{"LoggedIn", true}, FairCase{"Newcomer", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerLimits, RegistrationsAreLimitedPerConnectionAndPerAddress)
{
    setLogLevel(LogLevel::Error);
    TempDir dir;
    ServerConfig config;
    config.registrationsPerConnection = {2, 1h};
    config.registrationsPerAddress = {3, 1h};
    ServerHarness harness(dir.path() / "limits.db", ServerHarness::testService(), config);
    TestClient a(harness.port());
    EXPECT_EQ(status(a.request(121)), 1);
    EXPECT_EQ(status(a.request(121)), 1);
    const Value third = a.request(121);
    EXPECT_EQ(status(third), 0) << "the connection's limit";
    EXPECT_NE(third.value("retMsg", "").find("too many"), std::string::npos) << third;

    TestClient b(harness.port());
    EXPECT_EQ(status(b.request(121)), 1);
    EXPECT_EQ(status(b.request(121)), 0) << "the address's limit, over both connections";
    EXPECT_EQ(status(b.request(101)), 1) << "the connection is still served";
}

TEST(ServerMemory, OnlyRegistrationsAreKeptInMemoryAndRefusalsLeaveNothing)
{
    setLogLevel(LogLevel::Error);
    TempDir dir;
    ManualServer srv(dir.path() / "mem.db");
    TestClient c(srv->port());
    srv->runOnce(10);
    // Refused before login: a body of 200 KiB each, and nothing is kept for any of them.
    // Sent from a thread of its own: the bodies outgrow the socket buffers, and this thread
    // runs the server's passes.
    std::thread sender([&] {
        for (int i = 0; i < 20; ++i)
            c.send(214, Value(std::string(200 * 1024, 'x')));
    });
    int refused = 0;
    const bool answered = srv.passUntil([&] { return (refused += framesWaiting(c)) == 20; });
    sender.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(srv->resends().size(), 0u);

    ASSERT_TRUE(srv.login(c));
    EXPECT_EQ(srv->resends().size(), 1u) << "the registration, for a resend on this connection";
    // A logged-in player's answers go to the database with their changes, not to memory.
    for (int i = 0; i < 10; ++i)
        c.send(214, Value("Name" + std::to_string(i)));
    int named = 0;
    ASSERT_TRUE(srv.passUntil([&] { return (named += framesWaiting(c)) == 10; }));
    EXPECT_EQ(srv->resends().size(), 1u);
}

TEST(ServerMemory, TheResendCacheHasOneCapOverAllOwners)
{
    ResendCache cache;
    const Bytes hash = {1, 2, 3};
    for (std::size_t i = 0; i < ResendCache::kTotal + 50; ++i)
        cache.store({"c" + std::to_string(i), 121, 1, hash}, Value("answer"), 1000);
    EXPECT_EQ(cache.size(), ResendCache::kTotal);
    EXPECT_FALSE(cache.find({"c0", 121, 1, hash}, 1000)) << "the oldest give way";
    EXPECT_TRUE(cache.find({"c" + std::to_string(ResendCache::kTotal + 49), 121, 1, hash}, 1000));
    cache.forget("c" + std::to_string(ResendCache::kTotal + 49));
    EXPECT_EQ(cache.size(), ResendCache::kTotal - 1);
}

TEST(ServerMemory, AClientThatDoesNotReadIsDroppedAsRepliesPileUp)
{
    LogCapture log;
    TempDir dir;
    ServerConfig config = unlimited();
    config.maxPendingWrite = 64 * 1024;
    ServerHarness harness(dir.path() / "slow.db", ServerHarness::testService(), config);
    const int fd = slowReader(harness.port());
    ASSERT_GE(fd, 0);
    floodWithoutReading(fd, [&] { return log.text().find("does not read its replies") != std::string::npos; });
    const auto wait = std::chrono::steady_clock::now() + 5s;
    while (log.text().find("does not read its replies") == std::string::npos && std::chrono::steady_clock::now() < wait)
        std::this_thread::sleep_for(10ms);
    close(fd);
    EXPECT_NE(log.text().find("does not read its replies"), std::string::npos) << log.text();
}

struct TimeoutCase {
    const char* name;
    const char* logged;
    void (*act)(int fd);
};

class Timeouts : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(Timeouts, EachDropsItsClient)
{
    LogCapture log;
    TempDir dir;
    ServerConfig config = unlimited();
    // Only the limit under test is short.
    config.silentLimit = std::string(GetParam().name) == "Silent" ? 300ms : 60s;
    config.partialFrameLimit = std::string(GetParam().name) == "PartialFrame" ? 300ms : 60s;
    config.stalledWriteLimit = std::string(GetParam().name) == "StalledWrite" ? 300ms : 60s;
    ServerHarness harness(dir.path() / "timeouts.db", ServerHarness::testService(), config);
    TestClient keeper(harness.port());
    const int fd = slowReader(harness.port());
    ASSERT_GE(fd, 0);
    GetParam().act(fd);

    const auto end = std::chrono::steady_clock::now() + 10s;
    while (log.text().find(GetParam().logged) == std::string::npos && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
        if (std::string(GetParam().name) != "Silent") {
            ASSERT_EQ(status(keeper.request(101)), 1); // the other client stays, and is not silent
        }
    }
    close(fd);
    EXPECT_NE(log.text().find(GetParam().logged), std::string::npos) << log.text();
    EXPECT_EQ(std::string(GetParam().name) == "Silent" ? 1 : status(keeper.request(101)), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Timeouts,
    ::testing::Values(
        TimeoutCase{"Silent", "silent for over", [](int) {}},
        TimeoutCase{"PartialFrame", "frame left incomplete", [](int fd) {
            const std::uint8_t part[] = {0, 0, 0, 8, 0xA3, '1'};
            [[maybe_unused]] auto n = ::send(fd, part, sizeof part, MSG_NOSIGNAL);
        }},
        TimeoutCase{"StalledWrite", "took no reply bytes", [](int fd) { floodWithoutReading(fd, [] { return false; }); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerLimits, AtTheCapANewcomerTakesTheMostIdleClientsPlace)
{
    LogCapture log;
    TempDir dir;
    ServerConfig config = unlimited();
    config.maxClients = 3;
    ManualServer srv(dir.path() / "cap.db", config);
    TestClient player(srv->port());
    srv->runOnce(10);
    ASSERT_TRUE(srv.login(player));
    TestClient idle1(srv->port());
    srv->runOnce(10);
    std::this_thread::sleep_for(20ms);
    TestClient idle2(srv->port());
    srv->runOnce(10);
    ASSERT_EQ(srv->clientCount(), 3u);

    TestClient newcomer(srv->port());
    newcomer.send(101);
    std::optional<game::codec::Frame> reply;
    ASSERT_TRUE(srv.passUntil([&] { return (reply = newcomer.receive(0)).has_value(); }));
    EXPECT_EQ(srv->clientCount(), 3u);
    EXPECT_TRUE(idle1.closedByServer(100)) << "the longest silent of those never logged in";
    EXPECT_NE(log.text().find("making room"), std::string::npos);
    player.send(101);
    ASSERT_TRUE(srv.passUntil([&] { return (reply = player.receive(0)).has_value(); })) << "the player stays";
}

TEST(ServerLogin, ARowFromBeforeKeyedHashesLogsInOffTheLoopAndIsRehashed)
{
    setLogLevel(LogLevel::Error);
    TempDir dir;
    const auto path = dir.path() / "legacy.db";
    const std::string text = issueGuestText();
    {
        ASSERT_TRUE(initCrypto());
        auto store = SqliteStore::open(path.string(), nullptr);
        store->createGuest(legacyAccountKey(text), *hashPassword(text, PasswordCost::minimum()), builtInStartTables(), 1);
    }
    ServerHarness harness(path);
    TestClient c(harness.port());
    const Value wrong{{"piAccount", text}, {"piPassword", text + "0"}};
    EXPECT_EQ(status(c.request(120, wrong)), 0);
    // The login and what follows it are answered in the order sent.
    c.send(120, Value{{"piAccount", text}, {"piPassword", text}});
    c.send(210);
    const auto first = c.receive();
    const auto second = c.receive();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->id, "120");
    EXPECT_EQ(status(*first->body), 1);
    EXPECT_EQ(second->id, "210");
    EXPECT_EQ(status(*second->body), 1) << "served after the login, as sent";

    harness.stop();
    {
        auto db = Database::open(path.string(), nullptr);
        Statement s = db->prepare("SELECT password_hash FROM players");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.text(0).rfind("k1$", 0), 0u) << "rehashed on its login";
    }
    harness.start();
    TestClient again(harness.port());
    EXPECT_EQ(status(again.request(120, Value{{"piAccount", text}, {"piPassword", text}})), 1);
}

} // namespace
} // namespace server::test
