// The game's request layer over real loopback sockets against the stand-in server running in a
// thread of its own: registration, login, the hub's start-up requests, refusals, and state kept
// across a server restart.
#include "tests/game/link/LinkFixture.h"
#include "tests/server/ServerHarness.h"

#include <chrono>
#include <thread>

#include "game/link/Proto.h"
#include "server/ServerLog.h"

namespace game::linktest {
namespace {

class LinkServerTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        server::setLogLevel(server::LogLevel::Error);
        ServerDataMgr::setSocketFactory(nullptr); // the real sockets
        m_server = std::make_unique<server::test::ServerHarness>(m_dir.path() / "players.db");
        connectToServer();
    }
    void TearDown() override
    {
        ServerDataMgr::close();
        m_server.reset();
        server::setLogLevel(server::LogLevel::Info);
        LinkTest::TearDown();
    }

    void connectToServer()
    {
        ServerDataMgr::connect("127.0.0.1", m_server->port());
        ASSERT_TRUE(waitFor([&] { return link().IsConnect; })) << "the link never came up";
    }

    /// Runs frames (with a little real time for the server thread) until `done` or 5 s pass.
    template <class F> bool waitFor(F done)
    {
        for (int i = 0; i < 5000 && !done(); ++i) {
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    /// Sends one request through the game's link and waits for its reply envelope.
    Value request(int id, std::optional<Value> body = std::nullopt)
    {
        std::vector<Got> got;
        net->send(id, std::move(body), record(got));
        EXPECT_TRUE(waitFor([&] { return !got.empty(); })) << "no reply to " << id;
        if (got.empty())
            return Value::object();
        EXPECT_EQ(got.front().id, std::to_string(id));
        return got.front().body;
    }

    static int status(const Value& reply) { return reply.is_object() ? reply.value("retStatus", -1) : -1; }
    static Value login(const std::string& account, const std::string& password)
    {
        return Value{{"piAccount", account}, {"piPassword", password}};
    }

    /// Registers a guest and logs in with the issued text; returns it.
    std::string registerAndLogin()
    {
        const Value reg = request(Proto::login::touristRegister);
        EXPECT_EQ(status(reg), 1) << reg;
        const std::string text = reg.value("retResult", std::string());
        EXPECT_EQ(status(request(Proto::login::login, login(text, text))), 1);
        return text;
    }

    server::test::TempDir m_dir;
    std::unique_ptr<server::test::ServerHarness> m_server;
};

TEST_F(LinkServerTest, AGuestRegistersLogsInAndGetsEveryStartUpAnswer)
{
    const std::string text = registerAndLogin();
    ASSERT_FALSE(text.empty());

    const Value info = request(Proto::login::playerInfo);
    ASSERT_EQ(status(info), 1) << info;
    const Value res = request(Proto::login::playerRes);
    ASSERT_EQ(status(res), 1) << res;

    // The hub's start-up requests, in the hub's order, each answered for a new player.
    for (int id : {401, 301, 600, 603, 900, 903, 500, 702, 180, 182, 183, 245, 363, 367, 242, 212, 151}) {
        const Value reply = request(id);
        EXPECT_EQ(status(reply), 1) << "message " << id << ": " << reply;
    }
}

TEST_F(LinkServerTest, AWrongPasswordAndARequestBeforeLoginAreRefused)
{
    EXPECT_EQ(status(request(Proto::login::playerInfo)), 0) << "no session yet";

    const Value reg = request(Proto::login::touristRegister);
    const std::string text = reg.value("retResult", std::string());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(status(request(Proto::login::login, login(text, text + "x"))), 0);
    EXPECT_EQ(status(request(Proto::login::playerInfo)), 0) << "a refused login opens no session";
    EXPECT_EQ(status(request(Proto::login::login, login(text, text))), 1) << "the link stays usable";
}

TEST_F(LinkServerTest, ThePlayerIsKeptAcrossAServerRestart)
{
    const std::string text = registerAndLogin();
    const Value before = request(Proto::login::playerInfo);
    ASSERT_EQ(status(before), 1);

    ServerDataMgr::close();
    m_server->restart();
    connectToServer();

    ASSERT_EQ(status(request(Proto::login::login, login(text, text))), 1);
    const Value after = request(Proto::login::playerInfo);
    ASSERT_EQ(status(after), 1);
    EXPECT_EQ(after["retResult"], before["retResult"]);
}

} // namespace
} // namespace game::linktest
