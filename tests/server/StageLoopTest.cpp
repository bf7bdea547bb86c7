// A stage's end on the server: losses and continues by their ReviveConfig rows, the lost-stage
// count, the share reward once per pass, and the card choice after every third stage.
#include "server/GameService.h"

#include <gtest/gtest.h>

#include "tests/server/ServerHarness.h"

namespace server {
namespace {

constexpr std::int64_t kDiamond = 101001;
constexpr std::int64_t kCoin = 101002;

// Each test drives the service directly through handle, without a socket, as one logged-in guest
// in a database of its own. Members are destroyed in reverse order, so the service goes before the
// store it was built on, and the folder goes last.
class StageLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initCrypto());
        m_store = SqliteStore::open((m_dir.path() / "s.db").string(), nullptr);
        ASSERT_TRUE(m_store);
        ServiceConfig config = test::ServerHarness::testService();
        config.start.resources = {{kDiamond, 50}, {kCoin, 1000}};
        config.now = [] { return std::int64_t{1'800'000'000}; };
        // The lambda reads m_pick when a card is drawn, so a test steers the next draw by
        // assigning m_pick before the call. The remainder keeps the index below n.
        config.cardPick = [this](std::size_t n) { return m_pick % n; };
        m_service = std::make_unique<GameService>(*m_store, config);
        // 121 registers a guest and returns one text, which 120 then takes as both account and
        // password. The login must succeed before held and inBag are used, since they dereference
        // the session's playerId. A failed ASSERT here keeps the test body from running.
        const Value reg = m_service->handle(m_session, 121, std::nullopt);
        const std::string text = reg["retResult"];
        ASSERT_EQ(call(120, Value{{"piAccount", text}, {"piPassword", text}})["retStatus"], 1);
    }

    Value call(int id, const std::optional<Value>& body = std::nullopt) { return m_service->handle(m_session, id, body); }
    // The default of -1 keeps a reply without retStatus apart from both 0, refused, and 1, done.
    int status(int id, const std::optional<Value>& body = std::nullopt) { return call(id, body).value("retStatus", -1); }
    // Balances come from the store, not from a reply, so the tests check what was really written.
    std::int64_t held(std::int64_t item) { return m_store->resource(*m_session.playerId, item); }
    std::int64_t inBag(std::int64_t item) { return m_store->bagCount(*m_session.playerId, item); }
    int enter(int stage) { return status(152, Value{{"stageOrderId", stage}}); }
    int lose(int stage) { return status(150, Value{{"istrigger", 1}, {"type", 2}, {"stageOrderId", stage}, {"collectElem", ""}}); }
    int win(int stage)
    {
        return status(150, Value{{"istrigger", 1}, {"type", 3}, {"stageOrderId", stage}, {"score", 0}, {"collectElem", ""}});
    }
    // 244 serves two purposes, told apart by wvtype: 4 asks for a continue, 5 claims the share
    // reward.
    int continueGame() { return status(244, Value{{"wvtype", 4}}); }
    std::int64_t losses() { return call(156)["retResult"]["times"]; }

    test::TempDir m_dir;
    std::unique_ptr<SqliteStore> m_store;
    std::unique_ptr<GameService> m_service;
    Session m_session;
    std::size_t m_pick = 0;
};

TEST_F(StageLoop, EachContinueFollowsALossAndPaysItsRow)
{
    ASSERT_EQ(enter(1), 1);
    EXPECT_EQ(losses(), 0);
    EXPECT_EQ(continueGame(), 0) << "no loss awaits a continue";
    ASSERT_EQ(lose(1), 1);
    EXPECT_EQ(losses(), 1);
    ASSERT_EQ(continueGame(), 1);
    EXPECT_EQ(held(kCoin), 1000 - 900) << "row 1: 900 coins";
    EXPECT_EQ(continueGame(), 0) << "one continue per loss";
    ASSERT_EQ(lose(1), 1);
    ASSERT_EQ(continueGame(), 1);
    EXPECT_EQ(held(kCoin), 100) << "row 2: a video, no coins";
    ASSERT_EQ(lose(1), 1);
    const Value unpaid = call(244, Value{{"wvtype", 4}});
    EXPECT_EQ(unpaid["retStatus"], 0) << "row 3 costs 1800";
    EXPECT_TRUE(unpaid["retMsg"].is_string());
    EXPECT_EQ(held(kCoin), 100);
    // Three losses count although only two continues were granted; the refused one neither adds to
    // the count nor takes from it.
    EXPECT_EQ(losses(), 3);

    // A new entry starts the continues again; the count since the pass goes on.
    ASSERT_EQ(enter(1), 1);
    EXPECT_EQ(continueGame(), 0);
    ASSERT_EQ(lose(1), 1);
    EXPECT_EQ(losses(), 4);
    EXPECT_EQ(continueGame(), 0) << "row 1 again, unpaid with 100 coins";
    ASSERT_EQ(win(1), 1);
    EXPECT_EQ(losses(), 0) << "counted since the stage's last pass";
}

// A plain second 244 after one loss gets 0, as the test above shows. Here the same sequence number
// 7 and the same hash mark a resend, so the second call gets the first answer, 1, and the coins go
// from 1000 to 100 just once.
TEST_F(StageLoop, AResentContinueIsAnsweredAndNotPaidAgain)
{
    ASSERT_EQ(enter(1), 1);
    ASSERT_EQ(lose(1), 1);
    const std::vector<std::uint8_t> hash{1, 2, 3};
    const Value body{{"wvtype", 4}};
    EXPECT_EQ(m_service->handleOnce(m_session, 244, 7, hash, body)["retStatus"], 1);
    EXPECT_EQ(m_service->handleOnce(m_session, 244, 7, hash, body)["retStatus"], 1);
    EXPECT_EQ(held(kCoin), 100);
}

TEST_F(StageLoop, TheShareRewardIsFiveDiamondsOncePerPass)
{
    const Value share{{"wvtype", 5}};
    EXPECT_EQ(status(244, share), 0) << "nothing passed yet";
    ASSERT_EQ(win(1), 1);
    ASSERT_EQ(status(244, share), 1);
    EXPECT_EQ(held(kDiamond), 55);
    EXPECT_EQ(status(244, share), 0);
    ASSERT_EQ(win(1), 1) << "a repeat of the report is no new pass";
    EXPECT_EQ(status(244, share), 0);
    // Only a stage not passed before arms the reward again: 50 + 5 for stage 1, nothing for its
    // repeat, then 5 more for stage 2, which makes 60.
    ASSERT_EQ(win(2), 1);
    EXPECT_EQ(status(244, share), 1);
    EXPECT_EQ(held(kDiamond), 60);
}

// The requests have an order within an entry: 153 turns a card, 154 draws the two others, and 155
// sells all three for the turned card's price.
TEST_F(StageLoop, TheCardChoiceTurnsOnceShowsThreeAndSellsThemOnce)
{
    ASSERT_EQ(enter(1), 1);
    EXPECT_EQ(status(153), 0) << "stage 1 has no card choice";
    ASSERT_EQ(win(1), 1);
    ASSERT_EQ(win(2), 1);
    ASSERT_EQ(enter(3), 1);
    EXPECT_EQ(status(154), 0) << "nothing turned yet";
    EXPECT_EQ(status(155), 0);
    const Value turned = call(153);
    ASSERT_EQ(turned["retStatus"], 1);
    EXPECT_EQ(turned["retResult"][1], 10001);
    // Changing the pick before the repeat would expose a second draw, since index 0 is what gave
    // 10001.
    m_pick = 5;
    EXPECT_EQ(call(153)["retResult"][1], 10001) << "a repeat: the same card";
    // Back at 0, each draw takes the first card still left, which gives 10002 and then 10003 after
    // the turned 10001.
    m_pick = 0;
    const Value others = call(154);
    ASSERT_EQ(others["retStatus"], 1);
    ASSERT_EQ(others["retResult"].size(), 3u);
    EXPECT_EQ(others["retResult"][2], 10001) << "[third, second, turned]";
    const std::int64_t second = others["retResult"][1], third = others["retResult"][0];
    EXPECT_NE(second, third);
    EXPECT_NE(second, 10001);
    m_pick = 3;
    EXPECT_EQ(call(154)["retResult"], others["retResult"]) << "drawn once";

    // 10001: 200 coins, for 20 diamonds; 10002 and 10003 a booster each.
    EXPECT_EQ(second, 10002);
    EXPECT_EQ(third, 10003);
    const std::int64_t boosters = inBag(202001), hammers = inBag(203001), coins = held(kCoin);
    ASSERT_EQ(status(155), 1);
    EXPECT_EQ(held(kDiamond), 30);
    EXPECT_EQ(held(kCoin), coins + 200);
    EXPECT_EQ(inBag(202001), boosters + 1);
    EXPECT_EQ(inBag(203001), hammers + 1);
    // The refusal is not for lack of funds: 30 diamonds are left and the price is 20.
    EXPECT_EQ(status(155), 0) << "once per turn";
    EXPECT_EQ(held(kDiamond), 30);
}

TEST_F(StageLoop, CardsOfRealMoneyOrUnpaidAreNotSold)
{
    ASSERT_EQ(win(1), 1);
    ASSERT_EQ(win(2), 1);
    ASSERT_EQ(enter(3), 1);
    const std::int64_t coins = held(kCoin);
    m_pick = 10; // 10061, priced in dollars
    ASSERT_EQ(call(153)["retResult"][1], 10061);
    ASSERT_EQ(status(154), 1);
    EXPECT_EQ(status(155), 0);
    EXPECT_EQ(held(kCoin), coins);

    // A new entry turns again: 10010 costs 65 diamonds of the 50 held.
    ASSERT_EQ(enter(3), 1);
    m_pick = 9;
    ASSERT_EQ(call(153)["retResult"][1], 10010);
    EXPECT_EQ(status(155), 0);
    EXPECT_EQ(held(kDiamond), 50);
    EXPECT_EQ(held(kCoin), coins);
}

TEST_F(StageLoop, RealMoneyCardsAreSoldByTheStoreOncePerOrder)
{
    ASSERT_EQ(win(1), 1);
    ASSERT_EQ(win(2), 1);
    ASSERT_EQ(enter(3), 1);
    // Without an order the body has no orderId at all, a case apart from an empty string; the
    // refused table below tries both.
    const auto buy = [](std::int64_t card, std::optional<std::string> order) {
        Value body{{"shopId", card}};
        if (order)
            body["orderId"] = *order;
        return body;
    };
    EXPECT_EQ(status(700, buy(10061, "o-1")), 0) << "nothing turned yet";
    m_pick = 10;
    ASSERT_EQ(call(153)["retResult"][1], 10061);
    ASSERT_EQ(status(154), 1);
    const std::int64_t coins = held(kCoin), diamonds = held(kDiamond), boosters = inBag(202001);

    // A refusal must leave the order and the turn unused: "o-1" is turned down before the turn and
    // again with 10062, yet buys the cards afterwards. 10062 is one of the two others drawn, so
    // being on show is not enough.
    const std::pair<Value, const char*> refused[] = {
        {buy(10061, std::nullopt), "no store order"},
        {buy(10061, ""), "an empty order id"},
        {buy(10061, std::string(129, 'x')), "an order id too long"},
        {buy(10062, "o-1"), "not the turned card"},
    };
    for (const auto& [body, why] : refused)
        EXPECT_EQ(status(700, body), 0) << why;
    EXPECT_EQ(held(kCoin), coins);

    const Value paid = call(700, buy(10061, "o-1"));
    ASSERT_EQ(paid["retStatus"], 1) << paid.dump();
    EXPECT_EQ(paid["retResult"]["granted"], true);
    // 10061 200 coins, then 10062 and 10063 a booster each, as 154 drew them.
    EXPECT_EQ(paid["retResult"]["cards"], Value::parse(R"([{"id": 101002, "num": 200}, {"id": 202001, "num": 1},
                                                           {"id": 203001, "num": 1}])"));
    const std::int64_t granted = 200;
    EXPECT_EQ(held(kCoin), coins + granted);
    EXPECT_EQ(inBag(202001), boosters + 1);
    EXPECT_EQ(held(kDiamond), diamonds) << "nothing taken for a store payment";

    // The order id is what makes a purchase single. "o-1" again gets status 1 with granted false
    // and the same cards, so a client that lost the first reply still learns what it got, while
    // "o-2" for the same turn gets 0.
    const Value again = call(700, buy(10061, "o-1"));
    ASSERT_EQ(again["retStatus"], 1) << "a resend is answered";
    EXPECT_EQ(again["retResult"]["granted"], false);
    EXPECT_EQ(again["retResult"]["cards"], paid["retResult"]["cards"]);
    EXPECT_EQ(status(700, buy(10061, "o-2")), 0) << "the turn was bought";
    EXPECT_EQ(status(155), 0);
    EXPECT_EQ(held(kCoin), coins + granted);
    EXPECT_EQ(inBag(202001), boosters + 1);

    // The order stays known past the entry: a late resend is still no second grant.
    ASSERT_EQ(enter(3), 1);
    EXPECT_EQ(call(700, buy(10061, "o-1"))["retResult"]["granted"], false);
    EXPECT_EQ(held(kCoin), coins + granted);

    // A card priced in a game currency goes by 155, not by the store.
    m_pick = 0;
    ASSERT_EQ(call(153)["retResult"][1], 10001);
    EXPECT_EQ(status(700, buy(10001, "o-3")), 0);
    EXPECT_EQ(held(kDiamond), diamonds);
}

} // namespace
} // namespace server
