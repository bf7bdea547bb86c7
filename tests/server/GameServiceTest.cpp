// Message rules that need no socket: the social login with a verifier and day-scoped state.
#include "server/GameService.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "server/WireNumber.h"
#include "tests/server/ServerHarness.h"

namespace server {
namespace {

// Drives GameService by calling handle with a session, a message id and a JSON body, with no
// socket in between. The fixture builds the service on a SQLite file in a temporary directory and
// replaces two outside inputs: the verifier of social tokens and the clock. A test that needs a
// player first logs its Session in through message 122, then reads the outcome from replies or
// straight from the store. Time moves only when a test assigns m_now. The number conversion table
// near the end needs none of this and calls wholeNumber directly.
class FakeVerifier : public SocialVerifier {
public:
    bool verify(const std::string& threeId, const std::string& token) override
    {
        // Counted before the answer is known, so refused tokens count too; the test for a missing
        // token relies on that.
        ++calls;
        return token == "token-for-" + threeId;
    }
    int calls = 0;
};

// Members are destroyed in reverse order: the service goes before the store it was built on, and
// the store before the directory holding its file. Keep that order when adding members.
class GameServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes gtest skip the test body, so no test runs with a null store
        // or service.
        ASSERT_TRUE(initCrypto());
        m_store = SqliteStore::open((m_dir.path() / "g.db").string(), nullptr);
        ASSERT_TRUE(m_store);
        ServiceConfig config = test::ServerHarness::testService();
        config.verifier = m_verifier;
        // Reads m_now at each call, so a test can move time without building the service again.
        config.now = [this] { return m_now; };
        m_service = std::make_unique<GameService>(*m_store, config);
    }

    // Sends the token FakeVerifier accepts for this id, so a refusal here comes from elsewhere.
    // Repeating an id logs in to the same player.
    Value social(Session& s, const std::string& id)
    {
        return m_service->handle(s, 122, Value{{"piThreeId", id}, {"piToken", "token-for-" + id}});
    }

    test::TempDir m_dir;
    std::unique_ptr<SqliteStore> m_store;
    std::shared_ptr<FakeVerifier> m_verifier = std::make_shared<FakeVerifier>();
    std::unique_ptr<GameService> m_service;
    // In seconds. It is 08:00 UTC, not a day boundary, so rules that count from a player's start
    // differ from rules that count from midnight.
    std::int64_t m_now = 1'800'000'000;
};

TEST_F(GameServiceTest, SocialLoginNeedsTheVerifiersYes)
{
    Session s;
    EXPECT_EQ(m_service->handle(s, 122, Value{{"piThreeId", "42"}, {"piToken", "forged"}})["retStatus"], 0);
    EXPECT_FALSE(s.playerId);
    EXPECT_EQ(m_service->handle(s, 122, Value{{"piThreeId", "42"}})["retStatus"], 0) << "no token";
    // Of the two requests so far only the forged one was counted.
    EXPECT_EQ(m_verifier->calls, 1) << "a body without a token never reaches the verifier";

    ASSERT_EQ(social(s, "42")["retStatus"], 1);
    ASSERT_TRUE(s.playerId);

    // A fresh Session carries no player id, so a match can only come from what the service kept
    // for social id 42.
    Session again;
    // The id is a number here, not text. The verifier must still receive "42", or the token
    // comparison would fail.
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
    // The day is after / 86400 + 1, held at 7, and the time left is 604800 - after, held at 0. One
    // second before the first day ends it is still day 1 with 518401 left. Midnight UTC has passed
    // by then, so days run from the player's start.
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
    PlayerStore& store = *m_store;
    const std::int64_t start = m_now;
    store.setPower(*s.playerId, 24, start);
    // Returns -1 when the reply lists no power item, which matches no expected value. The reply is
    // kept in a local because the loop walks an array inside it.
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
    // One point comes every 300 seconds up to 30. After 450 seconds one full period has passed,
    // giving 25, and 150 seconds remain to the next. At 1800 the sixth point fills the bar and the
    // countdown reads 0 from then on.
    for (const Case& c : {Case{0, 24, 300}, Case{299, 24, 1}, Case{300, 25, 300}, Case{450, 25, 150},
             Case{1799, 29, 1}, Case{1800, 30, 0}, Case{99999, 30, 0}}) {
        m_now = start + c.after;
        EXPECT_EQ(power(), c.power) << c.after;
        EXPECT_EQ(m_service->handle(s, 212, std::nullopt)["retResult"]["vitcd"], c.vitcd) << c.after;
    }

    // A spend below a running period keeps its clock; a spend from full starts a new one.
    store.setPower(*s.playerId, 27, m_now);
    // Power was full before the drop to 27, so that drop started a 300 second period. The drop to
    // 24 comes 100 seconds into it, leaving 200; a restarted clock would show 300.
    m_now += 100;
    store.setPower(*s.playerId, 24, m_now);
    EXPECT_EQ(m_service->handle(s, 212, std::nullopt)["retResult"]["vitcd"], 200);
}

TEST_F(GameServiceTest, AWinGrantsTheRewardPanelsCoinsAndItemsOnce)
{
    Session s;
    ASSERT_EQ(social(s, "10")["retStatus"], 1);
    PlayerStore& store = *m_store;
    const std::int64_t coins = store.resource(*s.playerId, 101002);
    // Stage 1: Award 120 coins and one 202001; score 7450 adds 74 coins.
    const Value win{{"type", 3}, {"stageOrderId", 1}, {"score", 7450}, {"collectElem", ""}, {"istrigger", 1}};
    ASSERT_EQ(m_service->handle(s, 150, win)["retStatus"], 1);
    EXPECT_EQ(store.resource(*s.playerId, 101002), coins + 194);
    EXPECT_EQ(m_service->handle(s, 150, win)["retStatus"], 1) << "a resend is answered";
    EXPECT_EQ(store.resource(*s.playerId, 101002), coins + 194) << "and not applied again";
    // Stage 2 is the one the first win opened, so the score is the only thing wrong: below zero,
    // too large, not whole, and not a number.
    for (const Value& score : {Value(-1), Value(1000001), Value(12.5), Value("x")}) {
        Value bad = win;
        bad["stageOrderId"] = 2;
        bad["score"] = score;
        const Value reply = m_service->handle(s, 150, bad);
        EXPECT_EQ(reply["retStatus"], 0) << score.dump();
        EXPECT_TRUE(reply["retMsg"].is_string());
    }
    // The win of stage 1 moved this to 2, and the refused reports for stage 2 left it there.
    EXPECT_EQ(store.stage(*s.playerId).maxStage, 2);
}

// Only istrigger 2 brings the bonus; 1 and false pay the plain award. Ten percent of 200 coins is
// 20 and of 10 diamonds is 1, while the jig skill has nothing to raise.
TEST_F(GameServiceTest, TheBattleHerosFiredSkillRaisesTheWinsAwardByItsType)
{
    struct Case {
        std::int64_t hero;
        Value istrigger;
        std::int64_t coinBonus, diamondBonus;
    };
    // Stage 5's Award: 200 coins and 10 diamonds. Skills at 10 %: 3001001 coins, 3001003
    // diamonds, 3001005 jigs (none in this award); 3001002's skill raises no award.
    const std::vector<Case> cases = {
        {3001001, 2, 20, 0}, {3001003, 2, 0, 1}, {3001005, 2, 0, 0}, {3001002, 2, 0, 0},
        {3001001, 1, 0, 0}, {3001001, false, 0, 0},
    };
    PlayerStore& store = *m_store;
    int account = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hero) + " istrigger " + c.istrigger.dump());
        Session s;
        // A new account for each case, from 101 up, so stages, balances and already answered wins
        // don't carry over from the case before.
        ASSERT_EQ(social(s, std::to_string(++account))["retStatus"], 1);
        const std::int64_t p = *s.playerId;
        ASSERT_EQ(m_service->handle(s, 365, Value{{"pcCardId", c.hero}})["retStatus"], 1);
        // Wins the stages before the fifth with no skill fired. The balances are read only
        // afterwards, so these awards stay out of the differences.
        for (int stage = 1; stage <= 4; ++stage)
            ASSERT_EQ(m_service->handle(s, 150, Value{{"type", 3}, {"stageOrderId", stage}, {"score", 0}, {"istrigger", 1}})["retStatus"], 1);
        const std::int64_t coins = store.resource(p, 101002);
        const std::int64_t diamonds = store.resource(p, 101001);
        const std::int64_t jigs = store.resource(p, 101007);
        const Value win{{"type", 3}, {"stageOrderId", 5}, {"score", 0}, {"collectElem", ""}, {"istrigger", c.istrigger}};
        ASSERT_EQ(m_service->handle(s, 150, win)["retStatus"], 1);
        EXPECT_EQ(store.resource(p, 101002) - coins, 200 + c.coinBonus);
        EXPECT_EQ(store.resource(p, 101001) - diamonds, 10 + c.diamondBonus);
        EXPECT_EQ(store.resource(p, 101007), jigs);
        ASSERT_EQ(m_service->handle(s, 150, win)["retStatus"], 1);
        EXPECT_EQ(store.resource(p, 101002) - coins, 200 + c.coinBonus) << "a resend grants no second bonus";
    }
}

// Message 272 starts an attempt and 271 settles it with a score.
TEST_F(GameServiceTest, WorldBossDamageKeepsTheBestWholeScore)
{
    Session s;
    ASSERT_EQ(social(s, "11")["retStatus"], 1);
    const std::int64_t p = *s.playerId;
    PlayerStore& store = *m_store;
    const std::int64_t coins = store.resource(p, 101002);
    struct Case {
        Value score;
        int status;
        std::int64_t best;
    };
    // Each settlement closes a started attempt (three a window); a refused one leaves it open.
    ASSERT_EQ(m_service->handle(s, 272, std::nullopt)["retStatus"], 1);
    // The text "900" is refused although it would beat 558, while 600.0 counts because its value
    // is whole. After each refusal the best stays at 558.
    for (const Case& c : {Case{Value(0), 1, 0}, Case{Value(558), 1, 558}, Case{Value(-1), 0, 558}, Case{Value(12.5), 0, 558},
             Case{Value("900"), 0, 558}, Case{Value(std::nan("")), 0, 558}, Case{Value(nullptr), 0, 558},
             Case{Value(600.0), 1, 600}}) {
        EXPECT_EQ(m_service->handle(s, 271, Value{{"score", c.score}})["retStatus"], c.status) << c.score.dump();
        EXPECT_EQ(m_service->bestBossDamage(p), c.best) << c.score.dump();
        // A refused score needs no new start. The last reply goes unchecked, since three
        // settlements have by then used up the window's attempts.
        if (c.status == 1)
            m_service->handle(s, 272, std::nullopt);
    }
    EXPECT_EQ(m_service->handle(s, 271, std::nullopt)["retStatus"], 0) << "no body";
    EXPECT_EQ(store.resource(p, 101002), coins) << "damage grants nothing";
}

// The session is logged in and the body lacks its stage, so the refusal is about the body, and it
// must carry a text message.
TEST_F(GameServiceTest, UnservedMessagesFailPolitely)
{
    Session s;
    ASSERT_EQ(social(s, "8")["retStatus"], 1);
    const Value reply = m_service->handle(s, 150, Value{{"type", 3}});
    EXPECT_EQ(reply["retStatus"], 0);
    EXPECT_TRUE(reply["retMsg"].is_string());
}

// The edges are those of int64. The double -2^63 is exact and fits, but 2^63 is one too many. The
// largest int64 has no exact double and rounds up to 2^63, so a range check against it as a double
// must exclude equality. Text may hold a minus and digits, nothing else.
TEST(WireNumber, OnlyWholeNumbersInRangeConvert)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::uint64_t twoTo63 = std::uint64_t{1} << 63;
    const std::pair<Value, std::optional<std::int64_t>> cases[] = {
        {Value(7), 7},
        {Value(-7), -7},
        {Value(7.0), 7},
        {Value(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min()},
        {Value(std::numeric_limits<std::int64_t>::max()), std::numeric_limits<std::int64_t>::max()},
        {Value(std::uint64_t{twoTo63 - 1}), std::numeric_limits<std::int64_t>::max()},
        {Value("42"), 42},
        {Value("-42"), -42},
        {Value(twoTo63), std::nullopt},
        {Value(std::numeric_limits<std::uint64_t>::max()), std::nullopt},
        {Value(9223372036854775808.0), std::nullopt},
        {Value(1e300), std::nullopt},
        {Value(nan), std::nullopt},
        {Value(inf), std::nullopt},
        {Value(-inf), std::nullopt},
        {Value(2.5), std::nullopt},
        {Value("9223372036854775808"), std::nullopt},
        {Value("+1"), std::nullopt},
        {Value(" 1"), std::nullopt},
        {Value("1x"), std::nullopt},
        {Value(""), std::nullopt},
        {Value(true), std::nullopt},
        {Value(nullptr), std::nullopt},
    };
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(wholeNumber(v), expected) << v.dump();
    EXPECT_EQ(wholeNumberStrict(Value("42")), std::nullopt) << "a text is not taken where a number is meant";
}

TEST_F(GameServiceTest, NumbersOutOfRangeInEveryFieldAreRefusedAndChangeNothing)
{
    Session s;
    ASSERT_EQ(social(s, "11")["retStatus"], 1);
    // Collects the replies to six requests under their ids. The clock stands still in this test,
    // so a difference can't come from time passing.
    auto state = [&] {
        Value all;
        for (int id : {151, 211, 301, 363, 367, 210})
            all[std::to_string(id)] = m_service->handle(s, id, std::nullopt);
        return all;
    };
    const Value before = state();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, both infinities, 2^63 as integer, double and text, and -2^64: none has an int64 value.
    const Value bad[] = {Value(nan), Value(inf), Value(-inf), Value(std::uint64_t{1} << 63), Value(9223372036854775808.0),
        Value(-1.8446744073709552e19), Value("9223372036854775808")};
    // Each message with a body that is fine but for the one field under test.
    const std::tuple<int, Value, const char*> fields[] = {
        {150, Value{{"type", 3}, {"stageOrderId", 1}}, "type"},
        {150, Value{{"type", 3}, {"stageOrderId", 1}}, "stageOrderId"},
        {152, Value{{"stageOrderId", 1}}, "stageOrderId"},
        {303, Value{{"itemId", 201001}, {"itemNum", 1}}, "itemId"},
        {303, Value{{"itemId", 201001}, {"itemNum", 1}}, "itemNum"},
        {701, Value{{"itemId", 201001}, {"itemNum", 1}}, "itemId"},
        {701, Value{{"itemId", 201001}, {"itemNum", 1}}, "itemNum"},
        {360, Value{{"pcCardId", 1}}, "pcCardId"},
        {361, Value{{"pcCardId", 1}}, "pcCardId"},
        {364, Value{{"pcCardId", 1}}, "pcCardId"},
        {365, Value{{"pcCardId", 1}}, "pcCardId"},
        {366, Value{{"times", 0}}, "times"},
        {213, Value(3), nullptr}, // the head is the whole body
    };
    // Thirteen rows by seven values make 91 requests. Each starts from a fresh copy of its base,
    // so one bad value never carries into the next.
    for (const auto& [id, base, key] : fields) {
        for (const Value& v : bad) {
            Value body = base;
            if (key)
                body[key] = v;
            else
                body = v;
            const Value reply = m_service->handle(s, id, body);
            EXPECT_EQ(reply["retStatus"], 0) << id << " " << (key ? key : "body") << " = " << v.dump();
        }
    }
    // Compared once after all the requests, so a difference shows that something changed but not
    // which request did it.
    EXPECT_EQ(state(), before);
}

} // namespace
} // namespace server
