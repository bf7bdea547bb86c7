/*
 * Checks how the bag splits grants into stacks, counts timed stacks down, and reports takes, uses
 * and purchases to the server. The central call is setItemNumById: a positive count grants, a
 * negative one takes, and an optional third argument gives the seconds a stack lasts. The bag is a
 * singleton that the cases reach through getInstance. Requests are read back with sentOf and given
 * a status and result through answer. Countdowns advance on ticks, which the cases drive with
 * runFor, and the first tick only records the time.
 */
#include "ProgressionFixture.h"

#include <limits>

#include "game/link/Proto.h"
#include "platform/ui/Text.h"

namespace game::progtest {
namespace {

using BagTest = ProgressionTest;

/// The bag as key -> count, the readable form of a split.
std::map<std::string, long long> stacksOf(const knapsackData& bag)
{
    std::map<std::string, long long> out;
    // The main stack is keyed by the numeric id and extra stacks by a string of ident, the id and
    // an index, so toText brings both to one form: 202001 and ident2020011.
    for (const auto& [key, item] : bag.getItemList())
        out[toText(key)] = item->getNum();
    return out;
}

TEST_F(BagTest, EmptyBagHoldsNothing)
{
    auto bag = knapsackData::getInstance();
    EXPECT_TRUE(bag->isEmpty());
    EXPECT_EQ(bag->getItemNumById(202001), 0);
    // An item that is not held gives a null stack, so callers must check before using it.
    EXPECT_EQ(bag->getItmeMinObjById(202001), nullptr);
    EXPECT_FALSE(bag->useOnMinTimes(202001));
}

// The grants are applied in order to an empty bag, and want is the split after the last of them.
struct SplitCase {
    const char* name;
    std::vector<long long> grants;
    std::map<std::string, long long> want;
};

class BagSplit : public ProgressionTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(BagSplit, StacksHoldAtMost999)
{
    auto bag = knapsackData::getInstance();
    long long total = 0;
    // The running total is compared with the bag's own count at the end, so a split that loses or
    // doubles units fails even if its stacks look plausible.
    for (long long n : GetParam().grants) {
        bag->setItemNumById(202001, n);
        total += n;
    }
    EXPECT_EQ(stacksOf(*bag), GetParam().want);
    EXPECT_EQ(bag->getItemNumById(202001), total);
}

// The main stack fills to 999 first and the rest opens extra stacks: 2500 becomes 999 + 999 + 502.
// With grants of 1000 and 1, the first leaves 999 and 1; the second finds the main stack full and
// opens ident2020012, although ident2020011 has room.
INSTANTIATE_TEST_SUITE_P(Grants, BagSplit,
    ::testing::Values(
        SplitCase{"ToExactly999", {998, 1}, {{"202001", 999}}},
        SplitCase{"OneOver", {998, 2}, {{"202001", 999}, {"ident2020011", 1}}},
        SplitCase{"NewItemOf2500", {2500}, {{"202001", 999}, {"ident2020011", 999}, {"ident2020012", 502}}},
        SplitCase{"ExtraStacksAreNeverToppedUp", {1000, 1}, {{"202001", 999}, {"ident2020011", 1}, {"ident2020012", 1}}},
        SplitCase{"Exactly1998", {1998}, {{"202001", 999}, {"ident2020011", 999}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BagTest, ACountNoWholeNumberCanHoldChangesNothing)
{
    log().expectError("setItemNumById");
    auto bag = knapsackData::getInstance();
    bag->setItemNumById(202001, 3);
    // Converting a double to an integer type that cannot hold it is undefined in C++, so these
    // counts have to be refused before any conversion. The three units already held must stay.
    for (const Value& count : {Value(1e300), Value(-1e300), Value(std::numeric_limits<double>::quiet_NaN()),
                               Value(std::numeric_limits<double>::infinity())})
        bag->setItemNumById(202001, count);
    EXPECT_EQ(bag->getItemNumById(202001), 3);
}

TEST_F(BagTest, AGrantPastTheBagsCeilingIsCutToIt)
{
    // A count the server sends unchecked must not make a stack per 999 of it.
    log().expectError("passes the bag's");
    auto bag = knapsackData::getInstance();
    bag->setItemNumById(202001, 5);
    // Half the largest long long plus the 5 units held still fits the type, so the cut comes from
    // the bag's ceiling and not from an overflow. What remains takes exactly kMaxNum stacks.
    bag->setItemNumById(202001, Value(std::numeric_limits<long long>::max() / 2));
    EXPECT_EQ(bag->getItemNumById(202001), knapsackData::kMaxHeld);
    EXPECT_EQ(bag->getItemList().size(), static_cast<std::size_t>(knapsackData::kMaxNum));
    bag->setItemNumById(202001, 1);
    EXPECT_EQ(bag->getItemNumById(202001), knapsackData::kMaxHeld) << "a full bag takes no more";
    EXPECT_TRUE(log().hasError("passes the bag's"));
}

TEST_F(BagTest, SplitOrdersTheItemBeforeItsType)
{
    auto bag = knapsackData::getInstance();
    bag->setItemNumById(202002, 5);
    bag->setItemNumById(202001, 1000);
    // Held by reference, so the checks after the second split see the changed bag.
    const auto& list = bag->getItemList();
    EXPECT_DOUBLE_EQ(list.at(Value(202002))->order, 2.0);
    // An unsplit item sorts by its type, here 2. The first split subtracts 0.1 from both of its
    // stacks, giving 1.9.
    EXPECT_DOUBLE_EQ(list.at(Value(202001))->order, 1.9);
    EXPECT_DOUBLE_EQ(list.at(Value("ident2020011"))->order, 1.9);
    bag->setItemNumById(202002, 1000);
    // The second split subtracts 0.101 instead, giving 1.899, and leaves orderDis at 0.102 for the
    // next one. The growing distance is what puts later splits in front of earlier ones.
    EXPECT_DOUBLE_EQ(list.at(Value(202002))->order, 2.0 - 0.101) << "a later split sorts first";
    EXPECT_DOUBLE_EQ(bag->orderDis, 0.102);
}

TEST_F(BagTest, SplitNeverOverwritesAHeldExtraStack)
{
    auto bag = knapsackData::getInstance();
    bag->setItemNumById(202001, 999);
    bag->setItemNumById(202001, 1, 3600.0); // ident2020011
    bag->setItemNumById(202001, 1, 7200.0); // ident2020012
    // Deleting the first extra stack leaves a gap in the numbering while ident2020012 is still
    // held.
    bag->deleteItem(Value("ident2020011"));
    // The main stack is full, so 999 units take the free key ident2020011. The last unit must skip
    // the held ident2020012 and opens ident2020013; 999 + 999 + 1 + 1 makes 2000.
    bag->setItemNumById(202001, 1000);
    const auto& list = bag->getItemList();
    EXPECT_EQ(stacksOf(*bag),
              (std::map<std::string, long long>{{"202001", 999}, {"ident2020011", 999}, {"ident2020012", 1}, {"ident2020013", 1}}));
    EXPECT_EQ(list.at(Value("ident2020012"))->getTimes(), 7200.0) << "the timed stack is kept as it was";
    EXPECT_EQ(bag->getItemNumById(202001), 2000);
}

TEST_F(BagTest, TimedGrants)
{
    auto bag = knapsackData::getInstance();
    auto views = recordEvent("updateKnapsackView");
    // A timed grant to an item not yet held keeps its full count, three units sharing one
    // countdown.
    bag->setItemNumById(204001, 3, 86400.0);
    EXPECT_EQ(stacksOf(*bag), (std::map<std::string, long long>{{"204001", 3}}));
    EXPECT_EQ(bag->getItemList().at(Value(204001))->getTimes(), 86400.0);
    bag->setItemNumById(204001, 5, 600.0);
    EXPECT_EQ(stacksOf(*bag), (std::map<std::string, long long>{{"204001", 3}, {"ident2040011", 1}}))
        << "a timed grant to a held item is one unit, whatever the count";
    EXPECT_EQ(bag->getItemList().at(Value("ident2040011"))->getTimes(), 600.0);
    // The main stack goes from 3 to 5 and keeps its own 86400 s; the extra timed stack is
    // untouched.
    bag->setItemNumById(204001, 2);
    EXPECT_EQ(bag->getItemList().at(Value(204001))->getNum(), 5) << "a plain grant joins the timed main stack";
    EXPECT_EQ(bag->getItemList().at(Value(204001))->getTimes(), 86400.0);
    // Each of the three grants raised the view event once.
    EXPECT_EQ(views->size(), 3u);
    EXPECT_TRUE(bag->isLimitItem(204001));
    EXPECT_FALSE(bag->isLimitItem(202001));
}

TEST_F(BagTest, ThreeShopUnitsMakeThreeCountdowns)
{
    auto bag = knapsackData::getInstance();
    // The first unit becomes the main stack and the next two become extra stacks. Their times
    // differ by a second, and none is merged into another.
    for (int i = 0; i < 3; ++i)
        bag->setItemNumById(205001, 1, 86400.0 - i);
    ASSERT_EQ(bag->getItemList().size(), 3u);
    for (const auto& [key, item] : bag->getItemList())
        EXPECT_TRUE(item->getTimes().has_value()) << toText(key);
    EXPECT_EQ(bag->getItemNumById(205001), 3);
}

TEST_F(BagTest, TickAfterAnHourJumpCountsEveryTimedStackDown)
{
    auto bag = knapsackData::getInstance();
    auto deleted = recordEvent("deleteItemOnBag");
    auto ended = recordEvent("updateItemEndEvent");
    runFor(1.0); // the first tick only notes the time
    bag->setItemNumById(204001, 1, 600.0);
    bag->setItemNumById(204001, 1, 1800.0); // ident2040011
    bag->setItemNumById(205001, 1, 7200.0);
    bag->setItemNumById(202001, 4);
    // Marks this id so that updateItemEndEvent is raised when a stack of it ends. The mark serves
    // once: the second stack of 204001 leaves without the event.
    bag->bindUpdateId(204001);

    // With the next tick 3601 s have passed. The 600 s stack stands at -3001 and the 1800 s stack
    // at -1801, so 204001 goes first and ident2040011 waits a tick; the 7200 s stack still has
    // 3599 s.
    clock().set(clock().now() + 3600.0);
    runFor(1.0);
    EXPECT_EQ(*deleted, std::vector<Value>{204001}) << "one stack leaves per tick, the most overdue first";
    EXPECT_EQ(ended->size(), 1u);
    const auto& list = bag->getItemList();
    ASSERT_TRUE(list.contains(Value(205001)));
    EXPECT_NEAR(*list.at(Value(205001))->getTimes(), 7200.0 - 3601.0, 1.0) << "counted down in the same tick";

    runFor(1.0);
    EXPECT_EQ(*deleted, (std::vector<Value>{204001, "ident2040011"}));
    EXPECT_EQ(ended->size(), 1u) << "the mark is used up";
    EXPECT_NEAR(*list.at(Value(205001))->getTimes(), 7200.0 - 3602.0, 1.0);
    EXPECT_EQ(list.at(Value(202001))->getNum(), 4);
    EXPECT_FALSE(list.at(Value(202001))->getTimes().has_value());
}

TEST_F(BagTest, BoundLabelShowsTheTimeAndGoesWithItsStack)
{
    auto bag = knapsackData::getInstance();
    // The bag needs this first tick as its starting time; without it the three seconds granted
    // next would not be counted from here.
    runFor(1.0);
    bag->setItemNumById(204001, 1, 3.0);
    auto frame = std::make_shared<platform::Node>();
    auto label = std::make_shared<platform::ui::Text>();
    frame->addChild(label);
    scene->addChild(frame);
    // The label is bound together with its stack's key. After one second it shows two left, and
    // after three the stack ends and takes the label's parent node out of the scene, not just the
    // label.
    bag->bindShowItemNode(label, Value(204001));
    runFor(1.0);
    EXPECT_NE(label->getString().find("00:00:02"), std::string::npos) << label->getString();
    runFor(2.0);
    EXPECT_EQ(frame->getParent(), nullptr) << "the tip frame leaves with the stack";
    EXPECT_TRUE(bag->isEmpty());
}

TEST_F(BagTest, TakeDrawsOnEveryStackAndReportsWhatItTook)
{
    auto bag = knapsackData::getInstance();
    auto uses = recordEvent("useItemTask");
    auto deleted = recordEvent("deleteItemOnBag");
    bag->setItemNumById(202001, 1003); // 999 + ident2020011 of 4
    // The take empties the main stack of 999 and draws the other 2 from the extra stack, leaving
    // 2. The main key disappears while the extra stack keeps its own key, and the server gets one
    // request for all 1001 units.
    bag->setItemNumById(202001, -1001);
    EXPECT_EQ(bag->getItemNumById(202001), 2);
    EXPECT_EQ(stacksOf(*bag), (std::map<std::string, long long>{{"ident2020011", 2}}));
    EXPECT_EQ(*deleted, std::vector<Value>{202001});
    ASSERT_EQ(sentOf(Proto::Bag::useItem).size(), 1u);
    EXPECT_EQ(*sentOf(Proto::Bag::useItem)[0]->body, (Value{{"itemId", 202001}, {"itemNum", 1001}}));

    // A take larger than the stock is cut to what is held, and both the event and the request
    // report the 2 units really taken.
    bag->setItemNumById(202001, -5); // only 2 left
    EXPECT_TRUE(bag->isEmpty());
    EXPECT_EQ(uses->back(), (Value{{"id", 202001}, {"num", 2}}));
    EXPECT_EQ(*sentOf(Proto::Bag::useItem)[1]->body, (Value{{"itemId", 202001}, {"itemNum", 2}}));

    // Taking an item that is not held sends no request and raises no event.
    bag->setItemNumById(202002, -1); // not held
    EXPECT_EQ(sentOf(Proto::Bag::useItem).size(), 2u);
    EXPECT_EQ(uses->size(), 2u);
}

TEST_F(BagTest, IdsThatAreNoItemGoToThePlayer)
{
    auto bag = knapsackData::getInstance();
    auto p = player::getInstance();
    // Id 101001 is the player's diamonds. Taking 5 from 3 stops at zero instead of going negative.
    p->diamond = 3;
    bag->setItemNumById(101001, -5);
    EXPECT_EQ(p->getDiamond(), 0);
    EXPECT_EQ(bag->getItemNumById(101001), 0);
    // The count is answered from the player's resources, while the bag itself holds no stack for
    // this id, as the later isEmpty check shows.
    bag->setItemNumById(101007, 30);
    EXPECT_EQ(bag->getItemNumById(101007), 30);
    // An id known neither as an item nor as a resource is dropped without making a stack.
    bag->setItemNumById(555555, 4);
    EXPECT_TRUE(bag->isEmpty());
    EXPECT_TRUE(sentOf(Proto::Bag::useItem).empty()) << "resource takes are not reported as uses";
}

TEST_F(BagTest, RowWithoutTypeMakesNoStack)
{
    auto bag = knapsackData::getInstance();
    log().expectError("article has no type");
    // A stack takes its sorting order from the item's type, so a row without one is refused and
    // logged.
    bag->setItemNumById(209999, 2);
    EXPECT_TRUE(bag->isEmpty());
    EXPECT_TRUE(log().hasError("article has no type"));
}

TEST_F(BagTest, SpendsTheSoonestTimedStackFirst)
{
    auto bag = knapsackData::getInstance();
    bag->setItemNumById(202001, 2);
    bag->setItemNumById(204001, 1, 900.0);
    bag->setItemNumById(204001, 1, 300.0); // ident2040011
    // The timed item and the plain one are linked as twins, so the search for 204001 covers both.
    // Stacks with a countdown come before those without.
    auto first = bag->getItmeMinObjById(204001);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getIndexId(), 204001) << "timed before the twin's plain stack";

    // An id whose twin holds the only stack: that stack is spent through its own key.
    cfg.setTable(cfg.fileName.item, Value::parse(R"([{"Id": 202001, "Type": 2, "Limited": ""},
        {"Id": 204001, "Type": 4, "Limited": 202001}, {"Id": 209000, "Type": 2, "Limited": 202001}])"));
    // The singleton is rebuilt after the table is replaced, so the new bag works with the new
    // rows, and the local pointer has to be fetched again.
    knapsackData::clearInstance();
    bag = knapsackData::getInstance();
    bag->setItemNumById(202001, 2);
    // 209000 has no stack of its own, but its Limited link leads to 202001. The unit is taken
    // there and reported under 202001, the id the server knows the stack by.
    EXPECT_TRUE(bag->useOnMinTimes(209000));
    EXPECT_EQ(bag->getItemNumById(202001), 1) << "a plain twin stack is spent by its own key";
    EXPECT_EQ(*sentOf(Proto::Bag::useItem).back()->body, (Value{{"itemId", 202001}, {"itemNum", 1}}));
}

TEST_F(BagTest, CountsOnAllFollowTheTwinLink)
{
    auto bag = knapsackData::getInstance();
    bag->setItemNumById(202001, 2);
    bag->setItemNumById(204001, 1, 900.0);
    bag->setItemNumById(204001, 1, 300.0);
    // The link counts in one direction: asking for 202001 adds the two timed units of 204001 to
    // its own 2, while asking for 204001 gives only its own 2.
    EXPECT_EQ(bag->getItemNumOnAll(202001), 4);
    EXPECT_EQ(bag->getItemNumOnAll(204001), 2);
}

TEST_F(BagTest, ServerBagFillsStacks)
{
    auto bag = knapsackData::getInstance();
    // The starting time must be noted before the server's stacks arrive, so that the tick at the
    // end of the test can remove the used-up one.
    runFor(1.0);
    bag->initServerData();
    ASSERT_EQ(sentOf(Proto::Bag::getItemInfo).size(), 1u);
    answer(*sentOf(Proto::Bag::getItemInfo)[0], 1, Value::parse(R"([
        {"pbItemId": 202001, "pbItemNum": 1200},
        {"pbItemId": 204001, "pbItemNum": 3, "validTime": 400},
        {"pbItemId": 205001, "pbItemNum": 1, "validTime": 86400},
        {"pbItemId": 777777, "pbItemNum": 1}])"));
    log().expectError("物品添加失败");
    EXPECT_EQ(bag->getItemNumById(202001), 1200);
    EXPECT_EQ(bag->getItemNumById(204001), 3);
    // 1200 units split into two stacks, the three timed units of 204001 make three, and 205001
    // makes one. The unknown id 777777 adds nothing.
    EXPECT_EQ(bag->getItemList().size(), 2u + 3u + 1u) << "each timed unit is a stack of its own";
    // validTime is the time already used, so 86400 - 400 leaves 86000 s. For 205001 the same sum
    // gives zero, and that stack remains until the next tick.
    EXPECT_EQ(bag->getItemList().at(Value(204001))->getTimes(), 86000.0);
    runFor(1.0);
    EXPECT_EQ(bag->getItemNumById(205001), 0) << "a used-up timed stack leaves at the next tick";
}

TEST_F(BagTest, ServerTimedCountIsBounded)
{
    auto bag = knapsackData::getInstance();
    log().expectError("timed units");
    log().expectError("bag entry without");
    // Timed units each become a stack, so the count from the server is cut to kMaxNum before any
    // are made. The two malformed entries, one without a usable id and one that is not a table, do
    // not stop the first from being read.
    bag->onItemInfo(Value{{"retStatus", 1}, {"retResult", Value::parse(R"([
        {"pbItemId": 205001, "pbItemNum": 100000000, "validTime": 10}, {"pbItemId": "x"}, 7])")}});
    EXPECT_EQ(bag->getItemNumById(205001), knapsackData::kMaxNum);
    EXPECT_TRUE(log().hasError("timed units"));
}

TEST_F(BagTest, FailedServerBagChangesNothing)
{
    auto bag = knapsackData::getInstance();
    bag->initServerData();
    // The reply carries a well-formed list together with status 0, which shows that the status is
    // checked before the list is used.
    answer(*sentOf(Proto::Bag::getItemInfo)[0], 0, Value::parse(R"([{"pbItemId": 202001, "pbItemNum": 3}])"));
    EXPECT_TRUE(bag->isEmpty());
}

TEST_F(BagTest, PowerPackUse)
{
    auto bag = knapsackData::getInstance();
    auto p = player::getInstance();
    bag->setItemNumById(201002, 2);
    auto pack = bag->getItemList().at(Value(201002));

    // At full power: a toast, nothing used or reported.
    EXPECT_TRUE(pack->useEffect(false));
    EXPECT_EQ(pack->getNum(), 2);
    EXPECT_TRUE(sentOf(Proto::Bag::useItem).empty());
    EXPECT_NE(scene->getChildByTag(ui::popupTag::tipsBan), nullptr);

    // A pack restores 5, so 20 becomes 25, within the limit of 30. One unit leaves the stack and
    // one use is reported.
    p->power = 20;
    EXPECT_TRUE(pack->useEffect(false));
    EXPECT_EQ(p->power, 25);
    EXPECT_EQ(pack->getNum(), 1);
    ASSERT_EQ(sentOf(Proto::Bag::useItem).size(), 1u);
    EXPECT_EQ(*sentOf(Proto::Bag::useItem)[0]->body, (Value{{"itemId", 201002}, {"itemNum", 1}}));

    // Would overflow: a dialog; nothing happens before it answers.
    p->power = 28;
    // 28 + 5 would be 33. The call returns true here as it did for the toast, so true does not
    // mean that a unit was spent.
    EXPECT_TRUE(pack->useEffect(false));
    EXPECT_EQ(pack->getNum(), 1);
    EXPECT_NE(scene->getChildByTag(ui::popupTag::tipsPanle), nullptr);
    EXPECT_EQ(sentOf(Proto::Bag::useItem).size(), 1u);
}

TEST_F(BagTest, OverflowingPowerPackAsksFirst)
{
    auto bag = knapsackData::getInstance();
    auto p = player::getInstance();
    bag->setItemNumById(201002, 2);
    auto pack = bag->getItemList().at(Value(201002));
    p->power = 28;

    // The same dialog is opened twice to follow both answers. Cancelling leaves power, stack and
    // requests as they were.
    pack->useEffect(false);
    ASSERT_TRUE(tap("tips_cancel"));
    runFor(0.5);
    EXPECT_EQ(pack->getNum(), 2);
    EXPECT_EQ(p->power, 28);
    EXPECT_TRUE(sentOf(Proto::Bag::useItem).empty());

    pack->useEffect(false);
    // Confirming spends the whole pack although only 2 of its 5 points fit; power stops at 30.
    ASSERT_TRUE(tap("tips_confirm"));
    runFor(0.5);
    EXPECT_EQ(pack->getNum(), 1);
    EXPECT_EQ(p->power, 30);
    EXPECT_EQ(sentOf(Proto::Bag::useItem).size(), 1u);
}

TEST_F(BagTest, BoughtPackAtFullPowerGoesIntoTheBag)
{
    auto bag = knapsackData::getInstance();
    // The player starts at full power, so the bought pack has no effect to give. It is stored for
    // later, and no use is reported.
    bag->buyItemAndUse(201002);
    answer(*sentOf(Proto::buy::item)[0], 1);
    EXPECT_EQ(bag->getItemNumById(201002), 1);
    EXPECT_TRUE(sentOf(Proto::Bag::useItem).empty());
}

TEST_F(BagTest, InfinitePowerItemOpensItsPeriod)
{
    auto bag = knapsackData::getInstance();
    bag->setItemNumById(206001, 1);
    auto item = bag->getItemList().at(Value(206001));
    EXPECT_TRUE(item->isCanBagUse());
    // Using the only unit opens a period of 3600 s, empties the bag and is reported like any other
    // use.
    EXPECT_TRUE(item->useEffect(false));
    EXPECT_EQ(infiniteSeconds, 3600.0);
    EXPECT_TRUE(bag->isEmpty());
    EXPECT_EQ(sentOf(Proto::Bag::useItem).size(), 1u);
    EXPECT_FALSE(bag->getItemObjById(206001));
}

TEST_F(BagTest, BuyAndUseAPlainItemReportsTheUse)
{
    auto bag = knapsackData::getInstance();
    bag->buyItemAndUse(202001);
    // The use is reported only after the server accepts the purchase. The second purchase is
    // answered with status 0, and the number of reports stays at one.
    answer(*sentOf(Proto::buy::item)[0], 1);
    EXPECT_TRUE(bag->isEmpty()) << "the bought unit never enters the bag";
    ASSERT_EQ(sentOf(Proto::Bag::useItem).size(), 1u);

    bag->buyItemAndUse(202001);
    answer(*sentOf(Proto::buy::item)[1], 0);
    EXPECT_EQ(sentOf(Proto::Bag::useItem).size(), 1u);
}

TEST_F(BagTest, PricesAndNamesFallBackToGameResources)
{
    auto bag = knapsackData::getInstance();
    const auto price = bag->getPriceInfo(202002);
    EXPECT_EQ(price.currency1, 101002);
    EXPECT_EQ(price.amount1, 500);
    // An item with a single price leaves the second currency unset, so callers must test it before
    // reading.
    EXPECT_FALSE(price.currency2.has_value());
    EXPECT_FALSE(bag->getAllItemCfgById(101001).empty());
    // An id that neither the items nor the game resources know gives an empty row and an empty
    // description, not an exception.
    EXPECT_TRUE(bag->getAllItemCfgById(888888).empty());
    EXPECT_EQ(bag->getItemDesc(888888), "");
}

} // namespace
} // namespace game::progtest
