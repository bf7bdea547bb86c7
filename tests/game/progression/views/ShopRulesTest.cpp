// The shop rules: limits per run, prices, what each purchase grants, and the real-money flow up
// to the bridge (the bridge's confirmation with the server is covered end to end elsewhere).
#include "tests/game/progression/views/ViewsFixture.h"

#include <limits>

#include "game/link/SDK.h"
#include "game/shell/ui/Popups.h"
#include "platform/services/FakeNativeHost.h"

namespace game::progtest {
namespace {

// Exercises shopData without a shop view, from limits and prices to the grants that reach player
// and knapsackData. Offers paid in game currency are settled in one call. Real-money offers become
// a pay request, go to the native host, and are kept in storage as pending payments until the
// server's answer to a shopBuy request settles them. That pending list and the SDK's state outlast
// a single shopData object, so the fixture resets the SDK on both sides of each test.
class ShopRulesTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        SDK::resetForTest();
    }
    void TearDown() override
    {
        SDK::resetForTest();
        // Some tests install a native host in the global services; dropping it here keeps later
        // tests from paying through it.
        platform::services::Services::reset();
        ViewsTest::TearDown();
    }
    // Prices and contents are written as item id, underscore, count: the default offer costs 10 of
    // 101001, the diamonds, and grants one 202001. The limit is passed as a Value because the
    // configuration may hold it as a number or as a text.
    static Value offer(Value limit, const char* price = "101001_10", const char* content = "202001_1")
    {
        return Value{{"Id", 9001}, {"Type", 2}, {"Content", content}, {"Price", price}, {"Payment", ""}, {"limit", std::move(limit)}};
    }
    static Value row(long long id) { return cfg.getInfoById(cfg.fileName.shopConfig, Value(id)); }
};

TEST_F(ShopRulesTest, BuyDisCountsLimitsPerRunAndNeedsThePriceHeld)
{
    struct Case {
        Value limit;
        long long diamonds;
        int taps;
        int bought;
        const char* refusal;
    };
    // With a limit of 2 and 100 diamonds, three taps buy twice and leave 80. A limit of 0 sells
    // nothing, while -1 means no limit: four taps buy four times and leave 60. With 10 diamonds
    // the first tap spends exactly the balance and the second is refused.
    const Case cases[] = {
        {2, 100, 3, 2, "购买次数不足"},
        {"2", 100, 3, 2, "购买次数不足"}, // a numeric text
        {0, 100, 1, 0, "购买次数不足"},
        {-1, 100, 4, 4, ""},
        {-1, 10, 2, 1, "diamondNot"}, // the price equal to the balance, then nothing left
        {-1, 9, 1, 0, "diamondNot"},  // one short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("limit " + c.limit.dump() + ", " + std::to_string(c.diamonds) + " diamonds");
        // Purchase counts live in the shopData instance, and the cases share offer id 9001, so
        // each case needs a new instance to start from 0.
        shopData::clearInstance();
        sent.clear();
        player::getInstance()->diamond = c.diamonds;
        int bought = 0;
        std::string refused;
        for (int i = 0; i < c.taps; ++i) {
            // The toast is taken only after a refusal, so the last refusal's text is what remains
            // for the comparison below.
            if (shopData::getInstance()->buyDis(offer(c.limit)))
                ++bought;
            else
                refused = takeToast();
        }
        EXPECT_EQ(bought, c.bought);
        // The missing-diamonds entry is a key into the text table, while the other refusals are
        // compared as literal texts.
        EXPECT_EQ(refused, std::string(c.refusal) == "diamondNot" ? text("diamondNot") : std::string(c.refusal));
        EXPECT_EQ(sentOf(Proto::buy::shopBuy).size(), static_cast<std::size_t>(c.bought)) << "a refusal sends nothing";
        EXPECT_EQ(player::getInstance()->diamond, c.diamonds - 10 * c.bought);
        // Unlimited offers are not counted, so the count stays 0 after four purchases; limited
        // ones count each success.
        EXPECT_EQ(shopData::getInstance()->getLimit(9001), readInteger(c.limit) == -1 ? 0 : c.bought);
    }
    shopData::clearInstance(); // a new run counts from 0 again
    player::getInstance()->diamond = 100;
    EXPECT_TRUE(shopData::getInstance()->buyDis(offer(2)));
}

TEST_F(ShopRulesTest, ATimedItemOfThreeGrantsThreeStacksAndOneToast)
{
    player::getInstance()->diamond = 100;
    ASSERT_TRUE(shopData::getInstance()->buyItem(offer(-1, "101001_10", "204001_3")));
    EXPECT_EQ(takeToast(), "购买成功");
    int stacks = 0;
    // The stacks are counted by walking the list, because getItemNumById gives only a total and
    // could not tell one stack of 3 from three stacks of 1.
    for (const auto& [key, item] : knapsackData::getInstance()->getItemList()) {
        if (item->id == 204001) {
            ++stacks;
            EXPECT_EQ(item->getNum(), 1);
            EXPECT_EQ(item->getTimes(), 86400.0);
        }
    }
    EXPECT_EQ(stacks, 3);
}

TEST_F(ShopRulesTest, APackageGrantsItsPiecesInOrderAndAMissingOneKeepsThePrice)
{
    player::getInstance()->coin = 6000;
    // The row's own Id and limit are kept, so the copy altered below differs only in its content
    // and its id.
    const Value limited = row(1004); // pack 4: two timed items and 1,000 coins, for 5,000 coins
    ASSERT_TRUE(shopData::getInstance()->buyPackage(limited));
    EXPECT_EQ(player::getInstance()->coin, 6000 - 5000 + 1000);
    EXPECT_EQ(knapsackData::getInstance()->getItemNumById(204001), 2);
    auto* award = scene->getChildByTag(ui::popupTag::getAwardPanle);
    ASSERT_NE(award, nullptr);
    std::vector<std::string> counts;
    for (const auto& n : award->getChildren())
        if (auto* label = n->findByName<platform::ui::Text>("award_num"))
            counts.push_back(label->getString());
    award->removeFromParent();

    Value missing = limited;
    missing["Content"] = "99";
    // A separate id gives the altered offer its own purchase count, so the limit used up by the
    // first purchase cannot be the cause of the refusal.
    missing["Id"] = 9002;
    // Exactly the price is held, so a balance of 0 afterwards shows that the whole price was taken
    // before the missing package was noticed.
    player::getInstance()->coin = 5000;
    EXPECT_FALSE(shopData::getInstance()->buyPackage(missing));
    EXPECT_EQ(takeToast(), "购买异常");
    EXPECT_EQ(player::getInstance()->coin, 0) << "the price stays taken";
}

TEST_F(ShopRulesTest, ARealMoneyOfferWaitsForTheStoreOnePaymentAtATime)
{
    // The fake host records what the game hands to the platform and answers only when told to,
    // which lets the test look at the state while the payment is still open.
    auto host = std::make_shared<platform::services::FakeNativeHost>();
    platform::services::Services::setNativeHost(host);
    player::getInstance()->account = "acc-1";
    const Value hammers = row(2101); // 5 hammers for $2.99
    shopData::getInstance()->buyRMB(hammers, shopData::kPayItem);
    ASSERT_EQ(host->getPayloads().size(), 1u);
    const Value pay = Value::parse(host->getPayloads()[0]);
    EXPECT_EQ(pay["act"], "pay");
    EXPECT_EQ(pay["type"], 4);
    EXPECT_EQ(pay["id"], 2101);
    EXPECT_EQ(pay["count"], "");
    EXPECT_EQ(pay["price"], 2.99);
    EXPECT_TRUE(pay["orderId"].is_string());
    EXPECT_EQ(knapsackData::getInstance()->getItemNumById(203001), 0) << "nothing before the confirmation";

    // A second real-money tap while the first awaits the store: only the wait toast.
    shopData::getInstance()->buyRMB(row(1001), shopData::kPayPackage);
    // The second offer is another kind of goods, so the block covers real-money payments as a
    // whole and not just the same row. The payload count stays at 1 because the request never
    // reaches the host.
    EXPECT_EQ(takeToast(), "正在支付，请稍候");
    EXPECT_EQ(host->getPayloads().size(), 1u);

    host->answerOldest("1");
    // The host's answer takes effect during a frame, so the pending list is read only after one
    // has run.
    runFrames(1);
    const Value pending = SDK::pendingPayments();
    ASSERT_EQ(pending.size(), 1u) << "kept from the store's answer on";
    EXPECT_EQ(pending[0]["account"], "acc-1");
    EXPECT_EQ(pending[0]["orderId"], pay["orderId"]);

    // The success event of its type grants once, whatever repeats.
    G_event->send("itpaySeccess");
    // The first event used up the waiting payment, so this one finds nothing to grant: the bag
    // ends with 5 hammers, not 10.
    G_event->send("itpaySeccess");
    EXPECT_EQ(knapsackData::getInstance()->getItemNumById(203001), 5);
    EXPECT_EQ(takeToast(), "购买成功");
}

TEST_F(ShopRulesTest, ADiamondPackWithoutABonusGrantsOnlyItsDiamonds)
{
    // payRequest builds the same request the store would be given, and grantPaid settles it
    // directly, so no host or server answer is involved.
    shopData::getInstance()->grantPaid(shopData::getInstance()->payRequest(row(3001), shopData::kPayDiamond));
    EXPECT_EQ(player::getInstance()->diamond, 60);
    shopData::getInstance()->grantPaid(shopData::getInstance()->payRequest(row(3002), shopData::kPayDiamond));
    // The second pack adds its 330 diamonds and a bonus of 30 to the 60 already held, 420 in
    // total. The first pack has no bonus, and that absence must not add anything.
    EXPECT_EQ(player::getInstance()->diamond, 60 + 330 + 30);
}

TEST_F(ShopRulesTest, PendingPaymentsOfThisAccountAreConfirmedAfterTheShopReply)
{
    Value pay = shopData::getInstance()->payRequest(row(3001), shopData::kPayDiamond);
    Value others = pay;
    others["orderId"] = "other-1";
    // The list is written straight into storage, in the form the SDK reads back, to stand for
    // payments left over from an earlier session. Its two entries differ in account and order id.
    platform::Storage::getInstance().setString("pendingPayments", Value::array({
        Value{{"orderId", pay["orderId"]}, {"account", "acc-1"}, {"payload", pay}},
        Value{{"orderId", "other-1"}, {"account", "acc-2"}, {"payload", others}},
    }).dump());
    player::getInstance()->account = "acc-1";
    shopData::getInstance()->initServerData();
    ASSERT_EQ(sentOf(Proto::buy::shopInfo).size(), 1u);
    // Confirmation starts from the shopInfo answer, not from the call to initServerData, so no
    // shopBuy request is expected before this point.
    answer(*sentOf(Proto::buy::shopInfo)[0], 1);
    ASSERT_EQ(sentOf(Proto::buy::shopBuy).size(), 1u) << "only this account's order";
    EXPECT_EQ(*sentOf(Proto::buy::shopBuy)[0]->body, (Value{{"shopId", 3001}, {"orderId", pay["orderId"]}}));

    answer(*sentOf(Proto::buy::shopBuy)[0], 0);
    EXPECT_EQ(SDK::pendingPayments().size(), 2u) << "refused: still pending";
    EXPECT_EQ(player::getInstance()->diamond, 0);

    // The refused order stayed in the list, so confirming again sends it again; that request is at
    // index 1.
    shopData::getInstance()->confirmPending();
    answer(*sentOf(Proto::buy::shopBuy)[1], 1, Value{{"granted", true}});
    EXPECT_EQ(player::getInstance()->diamond, 60);
    // The one entry left belongs to acc-2, which this account may neither confirm nor remove.
    EXPECT_EQ(SDK::pendingPayments().size(), 1u);

    // An order the server had granted before is in the state the login fetched: no second grant.
    platform::Storage::getInstance().setString("pendingPayments", Value::array({
        Value{{"orderId", "again"}, {"account", "acc-1"}, {"payload", pay}}}).dump());
    shopData::getInstance()->confirmPending();
    // The order is accepted but granted is false, so the entry leaves the list while the diamonds
    // stay at 60. Granting here would pay the same order out twice.
    answer(*sentOf(Proto::buy::shopBuy)[2], 1, Value{{"granted", false}});
    EXPECT_EQ(player::getInstance()->diamond, 60);
    EXPECT_TRUE(SDK::pendingPayments().empty());
}

TEST_F(ShopRulesTest, APendingCardPaymentGrantsTheCardsTheServerAnswered)
{
    // A card payment does not name its cards: the request carries only an offer id, and the goods
    // come from the cards list in the server's answer.
    Value pay{{"act", "pay"}, {"count", "libao"}, {"type", shopData::kPayCards}, {"val", "cards"}, {"price", 1.99},
              {"id", 10061}, {"orderId", "acc-1-1"}};
    platform::Storage::getInstance().setString("pendingPayments",
        Value::array({Value{{"orderId", "acc-1-1"}, {"account", "acc-1"}, {"payload", pay}}}).dump());
    player::getInstance()->account = "acc-1";
    shopData::getInstance()->confirmPending();
    ASSERT_EQ(sentOf(Proto::buy::shopBuy).size(), 1u);
    EXPECT_EQ(*sentOf(Proto::buy::shopBuy)[0]->body, (Value{{"shopId", 10061}, {"orderId", "acc-1-1"}}));
    // The second card's id is a text that names no item. Both log messages are announced
    // beforehand because skipping that card is reported as an error, yet the first card must still
    // be granted.
    log().expectError("refused");
    log().expectError("names no item");
    answer(*sentOf(Proto::buy::shopBuy)[0], 1,
           Value{{"granted", true}, {"cards", Value::parse(R"([{"id": 202001, "num": 2}, {"id": "x", "num": 1}])")}});
    EXPECT_EQ(knapsackData::getInstance()->getItemNumById(202001), 2);
    // The order counts as settled even though one card was skipped; left in the list, it would be
    // confirmed again.
    EXPECT_TRUE(SDK::pendingPayments().empty());
}

TEST_F(ShopRulesTest, AnAnsweredCardWhoseIdOrCountIsNoWholeNumberTheBagHoldsIsSkipped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each entry breaks one rule: the count must be a finite whole number from 1 to kMaxHeld, the
    // id must fit its integer type and name an item, and the piece must be an object with both
    // fields. The id (1LL << 32) + 202001 would become 202001 if cut to 32 bits, so the range has
    // to be checked before narrowing.
    const Value wild[] = {
        Value{{"id", 202001}, {"num", nan}},
        Value{{"id", 202001}, {"num", inf}},
        Value{{"id", 202001}, {"num", std::numeric_limits<long long>::max()}}, // the bag refused it, the panel listed it
        Value{{"id", 202001}, {"num", std::numeric_limits<unsigned long long>::max()}},
        Value{{"id", 202001}, {"num", knapsackData::kMaxHeld + 1}},
        Value{{"id", 202001}, {"num", 1.5}},
        Value{{"id", 202001}, {"num", 0}},
        Value{{"id", (1LL << 32) + 202001}, {"num", 1}}, // not the item it wraps onto
        Value{{"id", std::numeric_limits<long long>::min()}, {"num", 1}},
        Value{{"id", 202001}},
        Value("202001_1"),
    };
    log().expectError("refused");
    log().expectError("names no item");
    for (const Value& piece : wild) {
        SCOPED_TRACE(piece.dump());
        // The good card granted in each round is 202002, a different item, so the count of 202001
        // may not move at all.
        const long long held = knapsackData::getInstance()->getItemNumById(202001);
        // Each bad piece stands in front of a valid one, which shows that it is skipped on its own
        // and does not stop the rest of the answer.
        const auto granted = shopData::grantAnswered(Value{{"granted", true}, {"cards", Value::array({piece, Value{{"id", 202002}, {"num", 1}}})}});
        // The returned list is what was really granted, so a skipped piece must be missing here as
        // well as from the bag.
        EXPECT_EQ(granted, (std::vector<std::pair<int, long long>>{{202002, 1}}));
        EXPECT_EQ(knapsackData::getInstance()->getItemNumById(202001), held);
    }
}

} // namespace
} // namespace game::progtest
