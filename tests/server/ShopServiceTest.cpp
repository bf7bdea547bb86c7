// The stand-in server's shop, refill, feedback and avatar answers, on the shipped tables.
#include "server/GameService.h"

#include <gtest/gtest.h>

#include "tests/server/ServerHarness.h"

namespace server {
namespace {

// Accepts every id and token, so the fixture can log in through message 122 without asking an
// outside service.
class AnyVerifier : public SocialVerifier {
public:
    bool verify(const std::string&, const std::string&) override { return true; }
};

// Calls GameService directly, with no socket and no server thread. The clock can therefore be a
// plain integer, and the tests may change amounts in the store between two calls.
class ShopServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initCrypto());
        m_store = SqliteStore::open((m_dir.path() / "s.db").string(), nullptr);
        ASSERT_TRUE(m_store);
        ServiceConfig config = test::ServerHarness::testService();
        config.verifier = std::make_shared<AnyVerifier>();
        config.now = [this] { return m_now; };
        m_service = std::make_unique<GameService>(*m_store, config);
        session.run = "run-1";
        // The login fills in session.playerId, which setRes() and setPower() dereference, so
        // nothing else can run before it.
        ASSERT_EQ(m_service->handle(session, 122, Value{{"piThreeId", "7"}, {"piToken", "t"}, {"piRun", "run-1"}})["retStatus"], 1);
        session.run = "run-1";
    }

    // No sequence number goes along, so equal calls are not taken for resends: three identical
    // purchases are three purchases.
    Value call(int id, std::optional<Value> body = std::nullopt) { return m_service->handle(session, id, body); }
    int status(int id, std::optional<Value> body = std::nullopt) { return call(id, std::move(body))["retStatus"].get<int>(); }

    // A resource missing from the reply counts as 0, so a balance spent to nothing reads the same
    // whether or not its entry stays.
    std::int64_t res(std::int64_t item)
    {
        const Value reply = call(211);
        for (const Value& e : reply["retResult"])
            if (e["psiUniqueNo"] == item)
                return e["psiVal"].get<std::int64_t>();
        return 0;
    }
    void setRes(std::int64_t item, std::int64_t value)
    {
        m_store->setResource(*session.playerId, item, value);
    }
    void setPower(std::int64_t value) { m_store->setPower(*session.playerId, value, m_now); }
    /// Stacks of an item in the bag reply: their counts, with validTime when timed.
    std::vector<Value> stacks(std::int64_t item)
    {
        std::vector<Value> out;
        const Value reply = call(301);
        for (const Value& e : reply["retResult"])
            if (e["pbItemId"] == item)
                out.push_back(e);
        return out;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // service goes before the store it was built on, and the store before its folder is removed.
    test::TempDir m_dir;
    std::unique_ptr<SqliteStore> m_store;
    std::unique_ptr<GameService> m_service;
    std::int64_t m_now = 1'800'000'000;
    Session session;
};

TEST_F(ShopServiceTest, TheRefillCostsFiveDiamondsAMissingPointOnTheServersPower)
{
    struct Case {
        std::int64_t power, diamonds;
        int status;
        std::int64_t powerAfter, diamondsAfter;
    };
    // From 27 to the full 30 are 3 points at 5 diamonds each, so 15 is exactly enough and 14 is
    // one short. With full power there is nothing to buy, and the 100 diamonds stay untouched.
    for (const Case& c : {Case{27, 15, 1, 30, 0}, Case{27, 14, 0, 27, 14}, Case{30, 100, 0, 30, 100}}) {
        SCOPED_TRACE(std::to_string(c.power) + " power, " + std::to_string(c.diamonds) + " diamonds");
        setPower(c.power);
        setRes(101001, c.diamonds);
        EXPECT_EQ(status(703), c.status);
        EXPECT_EQ(res(101006), c.powerAfter);
        EXPECT_EQ(res(101001), c.diamondsAfter);
    }
}

TEST_F(ShopServiceTest, ACurrencyOfferIsPaidGrantedAndLimitedPerRun)
{
    setRes(101001, 400);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(status(700, Value{{"shopId", 1003}}), 1) << i; // limit 3, 120 diamonds
    EXPECT_EQ(status(700, Value{{"shopId", 1003}}), 0) << "the limit is used up";
    // 400 - 3 * 120 = 40, so the refused fourth purchase took nothing.
    EXPECT_EQ(res(101001), 40);
    EXPECT_EQ(stacks(201002).at(0)["pbItemNum"], 6) << "two power packs a package";
    // The limit is counted under the session's run token, so changing the token starts a new count
    // while the balance stays.
    session.run = "run-2"; // the game started again
    EXPECT_EQ(status(700, Value{{"shopId", 1003}}), 0) << "a new run, but 40 diamonds are short of 120";
    setRes(101001, 120);
    EXPECT_EQ(status(700, Value{{"shopId", 1003}}), 1) << "a new run counts from 0; the price equal to the balance";
    EXPECT_EQ(res(101001), 0);
    EXPECT_EQ(status(700, Value{{"shopId", 424242}}), 0) << "no such offer";
    EXPECT_EQ(status(700, Value{{"shopid", 1003}}), 0) << "malformed";
}

TEST_F(ShopServiceTest, TimedPiecesBecomeADaysStackEach)
{
    setRes(101002, 5000);
    ASSERT_EQ(status(700, Value{{"shopId", 1004}}), 1); // two timed boosters, two timed props, coins
    const auto timed = stacks(204001);
    // Two pieces must arrive as two stacks of one, not as one stack of two.
    ASSERT_EQ(timed.size(), 2u);
    for (const Value& s : timed) {
        EXPECT_EQ(s["pbItemNum"], 1);
        EXPECT_EQ(s["validTime"], 0);
    }
    EXPECT_EQ(res(101002), 1000);
}

TEST_F(ShopServiceTest, AStoreOrderIsGrantedOnce)
{
    setRes(101001, 0);
    EXPECT_EQ(status(700, Value{{"shopId", 3002}}), 0) << "a store payment needs its order";
    const Value first = call(700, Value{{"shopId", 3002}, {"orderId", "o-1"}});
    EXPECT_EQ(first["retStatus"], 1);
    EXPECT_EQ(first["retResult"]["granted"], true);
    EXPECT_EQ(res(101001), 330 + 30) << "the pack and its bonus";
    // The repeated order id is answered with success, but granted is false and the balance stays
    // at 360, so a client can safely report the same payment again.
    const Value again = call(700, Value{{"shopId", 3002}, {"orderId", "o-1"}});
    EXPECT_EQ(again["retStatus"], 1);
    EXPECT_EQ(again["retResult"]["granted"], false);
    EXPECT_EQ(res(101001), 360);
    ASSERT_EQ(status(700, Value{{"shopId", 2101}, {"orderId", "o-2"}}), 1);
    EXPECT_EQ(stacks(203001).at(0)["pbItemNum"], 5);
}

TEST_F(ShopServiceTest, FeedbackNeedsBothFieldsWithinTheirLengthsInUtf8)
{
    const std::string title64(64, 'a');
    // Twelve bytes in all, valid UTF-8 and well within both limits.
    const std::string wide = "反馈反馈"; // four characters of three bytes
    struct Case {
        Value body;
        int status;
    };
    // Both limits are tried on each side: a title of 64 passes and 65 fails, a content of 2000
    // passes and 2001 fails. Empty text fails in either field.
    const Case cases[] = {
        {Value{{"fbrTitle", "Stuck"}, {"fbrContent", "Stage 3"}}, 1},
        {Value{{"fbrTitle", title64}, {"fbrContent", std::string(2000, 'b')}}, 1},
        {Value{{"fbrTitle", wide}, {"fbrContent", wide}}, 1},
        {Value{{"fbrTitle", ""}, {"fbrContent", "x"}}, 0},
        {Value{{"fbrTitle", "x"}, {"fbrContent", ""}}, 0},
        {Value{{"fbrTitle", title64 + "a"}, {"fbrContent", "x"}}, 0},
        {Value{{"fbrTitle", "x"}, {"fbrContent", std::string(2001, 'b')}}, 0},
        {Value{{"fbrTitle", "x"}, {"fbrContent", 5}}, 0},
        {Value("just text"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(status(241, c.body), c.status) << c.body.dump().substr(0, 60);
    // Kept out of the table because the loop's failure message dumps the body, and dump() throws
    // on invalid UTF-8.
    Value invalid = {{"fbrTitle", "x"}, {"fbrContent", "x"}};
    invalid["fbrTitle"] = std::string("\xC0\xAF"); // an overlong form
    EXPECT_EQ(status(241, invalid), 0);
}

TEST_F(ShopServiceTest, TheAvatarIsAHeadConfigRow)
{
    EXPECT_EQ(status(213, Value(3)), 1);
    EXPECT_EQ(call(210)["retResult"]["piHeadpic"], 3);
    // 99 is no row of the avatar table and "x" is no number. Both are refused, and the avatar
    // stays at 3.
    EXPECT_EQ(status(213, Value(99)), 0);
    EXPECT_EQ(status(213, Value("x")), 0);
    EXPECT_EQ(call(210)["retResult"]["piHeadpic"], 3);
}

} // namespace
} // namespace server
