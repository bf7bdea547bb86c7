// The prize turntable: its record's state, spins, meter and cooldown, and the panel's wheel,
// double mode, duel and purchase panel, against replies delivered by hand.
#include "EventsFixture.h"
#include "game/events/TurntableData.h"
#include "game/events/TurntableView.h"
#include "game/link/Proto.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/Popups.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

namespace game {
namespace {

using Data = TurntableData;

// Drives the turntable's record and panel without a server: a test has the record or the panel
// send its request, then hands in the reply through state() or spinReply() and checks the result.
// state() comes first, since it gives the record the slots, the meter and the cooldown that a spin
// works from. The wheel and the duel take time, so tests move the clock on with runFor() before
// they look at the outcome. The record is one shared instance, so the panel shows the same state
// that a test sets or reads through data().
class Turntable : public testing::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        // The listeners add up the amount carried by the event, not the number of sends, so a
        // count of 1 means one event that carried 1.
        for (auto event : {"playTurntableTask", "playPkTask"})
            G_event->add(event, [this, event](const EventArgs& a) { counted[event] += a.num<int>(0); });
    }

    static Data& data() { return *Data::getInstance(); }
    /// The state reply for these Probability ids.
    static void state(Value ids, int bonus = 0, int kind = 1, long long cooldown = 0)
    {
        // The request goes out before its reply is handed in, the same order as in play.
        data().getServerData();
        reply(Proto::Turntable::allData, ok(Value{{"list", std::move(ids)}, {"bonus", bonus}, {"dtorbag", kind}, {"recovertime", cooldown}}));
    }
    // The defaults suit an ordinary prize; only the duel test passes its own gold and result.
    static void spinReply(long long gold = 0, long long winOrLose = 0)
    {
        reply(Proto::Turntable::extract, ok(Value{{"gold", gold}, {"winorlose", winOrLose}}));
    }
    // Runs one frame after show() so that the panel is laid out before a test taps it. The
    // returned pointer keeps the view alive after it closes, so its fields can still be read.
    std::shared_ptr<TurntableView> openView()
    {
        auto v = TurntableView::create();
        scene->addChild(v, 10.0f, "turntable");
        v->show();
        runFrames(1);
        return v;
    }
    platform::Node* node(TurntableView& v, const char* name) { return v.nodeAr.at(name); }
    // Taps the node's place on the screen instead of calling its handler, so the touch takes the
    // normal route. The assertion leaves only this helper: after a null node the calling test
    // still runs on.
    void press(platform::Node* n)
    {
        ASSERT_NE(n, nullptr);
        tapAt(n->getWorldCenter());
    }
    // The double-spin item is counted in a field of the player, so held() is not asked for it.
    static long long own(long long item) { return item == Data::kDoubleItem ? qz.G_player->getDoubleTru() : held(item); }
    // Falls back to the key itself when the table has no such text.
    static std::string uiText(const char* key) { return getUITx(key).value_or(key); }

    std::map<std::string, int> counted;
};

struct StateCase {
    const char* name;
    Value ids;
    std::vector<long long> slots; // ItemId of each slot
    long long prize;
};

class TurntableState : public Turntable, public ::testing::WithParamInterface<StateCase> {};

// The prize is the last slot, and the current index counts from 1, so it equals the number of
// slots. With ten ids the slots are rows 1 to 7 and then row 8, giving index 8; with six they are
// used as they come and the index is 6.
TEST_P(TurntableState, SlotsEndWithTheServersPrize)
{
    state(GetParam().ids);
    std::vector<long long> items;
    for (const Value& row : data().getData())
        items.push_back(row.value("ItemId", 0LL));
    EXPECT_EQ(items, GetParam().slots);
    EXPECT_EQ(data().getCurPumpIndex(), static_cast<int>(GetParam().slots.size()));
    EXPECT_EQ(data().getCurPumpingItem().value("ItemId", 0LL), GetParam().prize);
}

INSTANTIATE_TEST_SUITE_P(Lists, TurntableState,
    ::testing::Values(
        // Ten ids: the first seven and the last, so the prize (the duel, row 8) stays last.
        StateCase{"Ten", Value::array({1, 2, 3, 4, 5, 6, 7, 1, 2, 8}),
            {101002, 101001, 201001, 203001, 101002, 101007, 202001, 101002}, 101002},
        StateCase{"Six", Value::array({1, 2, 3, 4, 5, 6}), {101002, 101001, 201001, 203001, 101002, 101007}, 101007}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Turntable, TheMeterStopsAtTwentyUntilClaimed)
{
    // From 18 the three spins give 19, 20 and 20 again, so the last one has to meet the cap.
    state(Value::array({1, 2, 3}), 18);
    for (int spin = 0; spin < 3; ++spin) {
        // Each spin sets the cooldown, which is cleared here so that the next one is not held back
        // by it.
        data().resTime = 0;
        data().onTurntable(false);
        spinReply();
    }
    EXPECT_EQ(data().getAwardNumTx(), "20/20");
    EXPECT_DOUBLE_EQ(data().getAwardRate(), 100.0);
    EXPECT_EQ(data().resTime, C_::gameParameter::truntaOneTime);
}

// The kind is the reply's dtorbag value. The code is the key under which the grant is reported to
// the server, and it differs from the item id the bag uses: 101005 is sent as 1005.
struct BonusCase {
    int kind;
    long long item;
    long long num;
    const char* code;
};

class TurntableBonus : public Turntable, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(TurntableBonus, AFullMeterGrantsItsKind)
{
    // One short of full: the claim must be refused on the device, with a toast and no request.
    state(Value::array({1, 2}), 19, GetParam().kind);
    data().drawAward();
    EXPECT_EQ(toast(), uiText("numNot"));
    EXPECT_TRUE(sent(Proto::Turntable::drawAward).empty());
    ui::resetPopupsForTest();

    // At exactly 20 the claim goes through. No reply is handed in here, so the grant and the
    // meter's return to 0 happen as soon as the claim is made.
    state(Value::array({1, 2}), 20, GetParam().kind);
    const long long before = own(GetParam().item);
    data().drawAward();
    EXPECT_EQ(own(GetParam().item), before + GetParam().num);
    EXPECT_EQ(data().awardNum, 0);
    ASSERT_EQ(sent(Proto::Turntable::drawAward).size(), 1u);
    EXPECT_EQ(sent(Proto::Turntable::drawAward)[0], (Value{{"items", Value{{GetParam().code, GetParam().num}}}}));
}

// Kinds 0 and 2 give the same ten of 101001; kind 1 alone gives the other item.
INSTANTIATE_TEST_SUITE_P(Kinds, TurntableBonus,
    ::testing::Values(BonusCase{1, 101005, 1, "1005"}, BonusCase{0, 101001, 10, "1001"}, BonusCase{2, 101001, 10, "1001"}));

TEST_F(Turntable, AFailedSpinToastsAndTakesTheServersCooldown)
{
    // The meter starts at 4 so that a failed spin counted by mistake would show as 5.
    state(Value::array({1, 2, 3}), 4);
    data().onTurntable(true);
    reply(Proto::Turntable::extract, Value{{"retStatus", 0}});
    EXPECT_EQ(toast(), "error 402");
    EXPECT_EQ(data().awardNum, 4);
    ASSERT_EQ(sent(Proto::Turntable::allData).size(), 1u) << "the state is asked again";
    reply(Proto::Turntable::allData, ok(Value{{"list", Value::array({1, 2, 3})}, {"bonus", 4}, {"recovertime", 500}}));
    EXPECT_EQ(data().resTime, 500) << "forced: the server's cooldown";
}

TEST_F(Turntable, ACooldownSetBySpinCountsFromItsFullLength)
{
    state(Value::array({1, 2, 3}));
    EXPECT_TRUE(data().isCanStart());
    // Half a minute passes before the spin. If the cooldown were measured from a time noted before
    // that wait, the first tick would take about 30 seconds off instead of one.
    runFor(30.0); // the tick notes the time while the wheel is ready
    data().onTurntable(false);
    spinReply();
    // Just over a second, enough for one whole second to be taken off and no more.
    runFor(1.05);
    EXPECT_EQ(data().resTime, C_::gameParameter::truntaOneTime - 1);
    EXPECT_FALSE(data().isCanStart());
}

TEST(TurntableWheel, SpinAngles)
{
    struct Case {
        float rotation;
        int index;
        float degrees;
    };
    // The turn is eight full rounds (2880), plus what brings the present rotation back to a
    // multiple of 360, plus (9 - index) * 45 for the slot. From 45 to slot 8 that is 2880 + 315 +
    // 45; from -90 to slot 2 it is 2880 + 90 + 315.
    for (const Case c : {Case{0.0f, 8, 2880.0f + 45.0f}, Case{0.0f, 1, 2880.0f + 360.0f}, Case{45.0f, 8, 2880.0f + 315.0f + 45.0f},
             Case{720.0f, 6, 2880.0f + 135.0f}, Case{-90.0f, 2, 2880.0f + 90.0f + 315.0f}}) {
        EXPECT_FLOAT_EQ(TurntableView::spinDegrees(c.rotation, c.index), c.degrees) << c.rotation << " " << c.index;
    }
}

// An empty field counts as 1, but a typed 0 stays 0, so the buyer of the count has to deal with 0
// itself.
TEST(TurntableWheel, CountField)
{
    for (const auto& [text, n] : std::vector<std::pair<std::string, long long>>{{"", 1}, {"12", 12}, {"0", 0}, {"9999999", 9999999}})
        EXPECT_EQ(TurntableView::countOf(text), n) << text;
}

TEST_F(Turntable, ASpinFromRestStopsOnSlotEightAndCountsOnce)
{
    // Eight ids fill the wheel, and the last one repeats row 5, so the prize stands in slot 8.
    state(Value::array({1, 2, 3, 4, 5, 6, 7, 5}));
    auto v = openView();
    const long long coins = held(101002);
    press(node(*v, "turnBt"));
    ASSERT_EQ(sent(Proto::Turntable::extract).size(), 1u);
    EXPECT_EQ(sent(Proto::Turntable::extract)[0], (Value{{"dt", 1}}));
    EXPECT_TRUE(v->mask->isVisible()) << "input held while the spin is asked";
    spinReply();
    G_event->send("startTurntableAction"); // a repeated start must not turn or count again
    EXPECT_EQ(counted["playTurntableTask"], 1);
    // The turn is still going after one second and is over by 3.6, which is why the other spin
    // tests wait 3.6 seconds.
    runFor(1.0);
    EXPECT_TRUE(v->isRuning);
    runFor(2.6);
    EXPECT_FALSE(v->isRuning);
    EXPECT_FLOAT_EQ(v->view->getRotation(), 2880.0f + 45.0f);
    EXPECT_EQ(held(101002), coins + 500) << "slot 8, row 5";
    EXPECT_FALSE(v->mask->isVisible());
    EXPECT_EQ(counted["playTurntableTask"], 1);
    ASSERT_EQ(sent(Proto::Turntable::allData).size(), 1u) << "the next spin's slots are asked";
}

TEST_F(Turntable, TurnDuringTheCooldownOnlyToasts)
{
    state(Value::array({1, 2, 3}), 0, 1, 600);
    auto v = openView();
    press(node(*v, "turnBt"));
    EXPECT_EQ(toast(), uiText("wait"));
    EXPECT_TRUE(sent(Proto::Turntable::extract).empty());
}

TEST_F(Turntable, ADoubleSpinOnTheLastItemGrantsTwiceThenGoesSingle)
{
    // A single item, so that the spin uses up the last one.
    qz.G_player->doubleTru = 1;
    state(Value::array({1, 2, 3}));
    auto v = openView();
    auto* doubleBt = node(*v, "doubt_bt");
    press(doubleBt);
    EXPECT_TRUE(data().getIsDoubleTur());
    runFor(1.1);
    press(doubleBt);
    EXPECT_FALSE(data().getIsDoubleTur()) << "tapped again: single";
    runFor(1.1);
    press(doubleBt);
    ASSERT_TRUE(data().getIsDoubleTur());
    const long long hammers = held(201001);
    press(node(*v, "turnBt"));
    EXPECT_EQ(sent(Proto::Turntable::extract)[0], (Value{{"dt", 2}}));
    spinReply();
    // The item is already spent while the wheel still turns, yet the prize handed out at the stop
    // must be doubled. The end of double mode must therefore not cancel the doubling of the spin
    // under way.
    EXPECT_EQ(qz.G_player->getDoubleTru(), 0);
    runFor(3.6);
    EXPECT_EQ(held(201001), hammers + 2) << "row 3's one, doubled";
    EXPECT_FALSE(data().getIsDoubleTur()) << "no double-spin item left";
}

// A result of 0 makes the left side win; the other values tried, 1 and 7, make the right side win.
struct DuelCase {
    long long winOrLose;
    bool leftWins;
};

class TurntableDuel : public Turntable, public ::testing::WithParamInterface<DuelCase> {};

TEST_P(TurntableDuel, ShowsTheServersResultAndGold)
{
    // Row 8 is last, so the wheel stops on the duel instead of an item.
    state(Value::array({1, 2, 8}));
    auto v = openView();
    const long long coins = held(101002);
    press(node(*v, "turnBt"));
    spinReply(100, GetParam().winOrLose);
    // The duel opens once the wheel has stopped, shows its winner within half a second, and gives
    // way to the end panel within a further 1.6 seconds.
    runFor(3.6);
    EXPECT_EQ(counted["playPkTask"], 1);
    ASSERT_NE(v->pkNode, nullptr);
    runFor(0.5);
    auto* left = v->pkNode->findByName("left_bg");
    auto* right = v->pkNode->findByName("right_bg");
    EXPECT_EQ(left->getChildByName("win_icon")->isVisible(), GetParam().leftWins);
    EXPECT_EQ(right->getChildByName("win_icon")->isVisible(), !GetParam().leftWins);
    EXPECT_EQ(left->getChildByName("lose_bg")->isVisible(), !GetParam().leftWins);
    runFor(1.6);
    ASSERT_NE(v->endNode, nullptr);
    EXPECT_EQ(textOf(v->endNode->findByName("icon_num")), "100");
    EXPECT_EQ(v->endNode->findByName("bg")->isVisible(), GetParam().leftWins);
    EXPECT_EQ(v->endNode->findByName<platform::ui::ImageView>("titile")->getTexturePath() == "tex/common/turntable/win.png",
        GetParam().leftWins);
    EXPECT_EQ(held(101002), coins) << "the duel grants nothing on the device";
    tapAt({5.0f, 5.0f}); // the mask, beside the panel
    EXPECT_EQ(v->endNode, nullptr);
    EXPECT_FALSE(v->mask->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Results, TurntableDuel, ::testing::Values(DuelCase{0, true}, DuelCase{1, false}, DuelCase{7, false}));

TEST_F(Turntable, ThePurchasePanelPricesTheCountAndPays)
{
    qz.G_player->doubleTru = 0;
    // At 20 diamonds an item, 60 pays for three and not for four, which puts both sides of the
    // limit within reach.
    qz.G_player->diamond = 60;
    state(Value::array({1, 2, 3}));
    auto v = openView();
    press(node(*v, "doubt_bt"));
    ASSERT_NE(v->buyNode, nullptr) << "no double-spin item: the purchase panel";
    auto* field = dynamic_cast<platform::ui::TextField*>(v->buyNodes.at("TextField"));
    auto* buy = v->buyNodes.at("buy_bt");
    auto price = [&] { return textOf(buy->getChildByName("text")); };
    field->attachWithIME();
    EXPECT_EQ(price(), "20");
    // Letters are dropped as they are inserted, and the price follows the digits left: 12 * 20 =
    // 240.
    field->insertText("a1b2");
    EXPECT_EQ(field->getString(), "12");
    EXPECT_EQ(price(), "240");
    field->deleteBackward();
    EXPECT_EQ(price(), "20");
    press(v->buyNodes.at("add_bt"));
    EXPECT_EQ(field->getString(), "2");
    EXPECT_EQ(price(), "40");
    runFor(1.1);
    press(v->buyNodes.at("subtract_bt"));
    runFor(1.1);
    press(v->buyNodes.at("subtract_bt"));
    EXPECT_EQ(field->getString(), "1") << "never below 1";
    // The field holds 1 here; without clearing it the next digit would make 10 instead of 0.
    field->setString("");
    field->insertText("0");
    press(buy);
    EXPECT_NE(v->buyNode, nullptr) << "a count of 0 buys nothing";
    EXPECT_TRUE(sent(Proto::Turntable::buyDouble).empty());
    field->deleteBackward();
    field->insertText("4");
    runFor(1.1);
    press(buy);
    EXPECT_NE(v->buyNode, nullptr) << "80 diamonds asked, 60 held";
    EXPECT_EQ(qz.G_player->getDiamond(), 60);
    // Replaces the 4 with a 3, whose price of 60 equals the diamonds held, so paying must be
    // allowed at equality.
    field->deleteBackward();
    field->insertText("3");
    runFor(1.1);
    press(buy);
    EXPECT_EQ(v->buyNode, nullptr);
    EXPECT_EQ(qz.G_player->getDiamond(), 0) << "exactly the price in hand";
    EXPECT_EQ(qz.G_player->getDoubleTru(), 3);
    EXPECT_FALSE(data().getIsDoubleTur()) << "double mode stays off";
    EXPECT_EQ(textOf(node(*v, "num")), "x3");
}

TEST_F(Turntable, TheExplanationOpensAndTheMaskClosesIt)
{
    state(Value::array({1, 2, 3}));
    auto v = openView();
    press(node(*v, "explain_bt"));
    runFor(0.2);
    ASSERT_NE(v->expNode, nullptr);
    EXPECT_EQ(textOf(v->expNode->findByName("img_1")->getChildByName("text")), uiText("trunExp1"));
    tapAt({5.0f, 5.0f}); // the mask, beside the panel
    EXPECT_EQ(v->expNode, nullptr);
    EXPECT_FALSE(v->mask->isVisible());
    // The first mask tap closed only the explanation. The panel itself stays open until its exit
    // button hides it.
    press(node(*v, "exit_bt"));
    EXPECT_FALSE(v->isVisible());
}

} // namespace
} // namespace game
