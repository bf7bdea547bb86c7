// Message rules that need no socket: the social login with a verifier and day-scoped state.
#include "server/GameService.h"

#include <gtest/gtest.h>

#include "tests/server/ServerHarness.h"

namespace server {
namespace {

class FakeVerifier : public SocialVerifier {
public:
    bool verify(const std::string& threeId, const std::string& token) override
    {
        ++calls;
        return token == "token-for-" + threeId;
    }
    int calls = 0;
};

class GameServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initCrypto());
        m_db = Database::open((m_dir.path() / "g.db").string(), nullptr);
        ASSERT_TRUE(m_db);
        ServiceConfig config = test::ServerHarness::testService();
        config.verifier = m_verifier;
        config.now = [this] { return m_now; };
        m_service = std::make_unique<GameService>(*m_db, config);
    }

    Value social(Session& s, const std::string& id)
    {
        return m_service->handle(s, 122, Value{{"piThreeId", id}, {"piToken", "token-for-" + id}});
    }

    test::TempDir m_dir;
    std::unique_ptr<Database> m_db;
    std::shared_ptr<FakeVerifier> m_verifier = std::make_shared<FakeVerifier>();
    std::unique_ptr<GameService> m_service;
    std::int64_t m_now = 1'800'000'000;
};

TEST_F(GameServiceTest, SocialLoginNeedsTheVerifiersYes)
{
    Session s;
    EXPECT_EQ(m_service->handle(s, 122, Value{{"piThreeId", "42"}, {"piToken", "forged"}})["retStatus"], 0);
    EXPECT_FALSE(s.playerId);
    EXPECT_EQ(m_service->handle(s, 122, Value{{"piThreeId", "42"}})["retStatus"], 0) << "no token";
    EXPECT_EQ(m_verifier->calls, 1) << "a body without a token never reaches the verifier";

    ASSERT_EQ(social(s, "42")["retStatus"], 1);
    ASSERT_TRUE(s.playerId);

    Session again;
    ASSERT_EQ(m_service->handle(again, 122, Value{{"piThreeId", 42}, {"piToken", "token-for-42"}})["retStatus"], 1);
    EXPECT_EQ(again.playerId, s.playerId) << "the same social id is the same player";
}

TEST_F(GameServiceTest, CarnivalOpensDayByDayAndEndsAfterAWeek)
{
    Session s;
    ASSERT_EQ(social(s, "7")["retStatus"], 1);
    const std::int64_t start = m_now;
    struct Case {
        std::int64_t after;
        int day;
        std::int64_t left;
    };
    for (const Case& c : {Case{0, 1, 7 * 86400}, Case{86399, 1, 7 * 86400 - 86399}, Case{86400, 2, 6 * 86400},
             Case{7 * 86400, 7, 0}, Case{30 * 86400, 7, 0}}) {
        m_now = start + c.after;
        EXPECT_EQ(m_service->handle(s, 903, std::nullopt)["retResult"]["curround"], c.day) << c.after;
        EXPECT_EQ(m_service->handle(s, 212, std::nullopt)["retResult"]["jnhcd"], c.left) << c.after;
    }
}

TEST_F(GameServiceTest, PowerRegeneratesOnePointPerPeriodUpToTheCap)
{
    Session s;
    ASSERT_EQ(social(s, "9")["retStatus"], 1);
    PlayerStore store(*m_db);
    const std::int64_t start = m_now;
    store.setPower(*s.playerId, 24, start);
    auto power = [&] {
        const Value reply = m_service->handle(s, 211, std::nullopt);
        for (const Value& e : reply["retResult"])
            if (e["psiUniqueNo"] == kPowerItem)
                return e["psiVal"].get<std::int64_t>();
        return std::int64_t{-1};
    };
    struct Case {
        std::int64_t after;
        std::int64_t power;
        std::int64_t vitcd;
    };
    for (const Case& c : {Case{0, 24, 300}, Case{299, 24, 1}, Case{300, 25, 300}, Case{450, 25, 150},
             Case{1799, 29, 1}, Case{1800, 30, 0}, Case{99999, 30, 0}}) {
        m_now = start + c.after;
        EXPECT_EQ(power(), c.power) << c.after;
        EXPECT_EQ(m_service->handle(s, 212, std::nullopt)["retResult"]["vitcd"], c.vitcd) << c.after;
    }

    // A spend below a running period keeps its clock; a spend from full starts a new one.
    store.setPower(*s.playerId, 27, m_now);
    m_now += 100;
    store.setPower(*s.playerId, 24, m_now);
    EXPECT_EQ(m_service->handle(s, 212, std::nullopt)["retResult"]["vitcd"], 200);
}

TEST_F(GameServiceTest, UnservedMessagesFailPolitely)
{
    Session s;
    ASSERT_EQ(social(s, "8")["retStatus"], 1);
    const Value reply = m_service->handle(s, 150, Value{{"type", 3}});
    EXPECT_EQ(reply["retStatus"], 0);
    EXPECT_TRUE(reply["retMsg"].is_string());
}

} // namespace
} // namespace server
