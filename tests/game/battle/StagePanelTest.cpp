// The stage panel opened from the hub: its stage list, goals, the four item slots (locked, free,
// owned, timed, to buy), what a pick holds back and gives back, and the start's power flight,
// power check and spending of the picks.
#include "tests/game/battle/BattleTest.h"

#include <algorithm>

#include "game/battle/stageView.h"
#include "game/layers/CountdownMgr.h"
#include "game/layers/layerSkip.h"
#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/Popups.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"

namespace battle::testing {
namespace {

constexpr long long kCoin = 101002;

// Shows the panel through layerSkip, as the hub does, with the layer host, the sender and the
// global managers set up by the fixture. Requests are recorded and never answered, so coins, picks
// and power change only by what the client does itself.
class StagePanel : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        game::progression::setSenderForTest([this](int id, std::optional<game::Value> body, game::ReplyCallback, bool) {
            sent.push_back({id, body.value_or(game::Value())});
        });
        // The globals must point at the bag, player and countdown instances before a panel is
        // shown. The countdown manager also has to be started, or the timed stacks in these tests
        // would not run out.
        game::qz.G_bag = game::knapsackData::getInstance();
        game::qz.G_player = game::player::getInstance();
        game::qz.G_countDMgr = game::CountdownMgr::getInstance();
        game::qz.G_countDMgr->startLifeCycle();
        game::registerLayerModule(*C_::layerPath(C_::layerName::stage), makeStageView);
        // Stands in for the hub's layer host: the layer joins the running scene hidden, tagged
        // with its ID_, and is noted in qz.layers. The tests fetch the panel from that map, so an
        // entry missing there makes at("stage") throw.
        game::setLayerHost([this](const std::shared_ptr<game::base_layer>& layer) {
            layer->setVisible(false);
            director().getRunningScene()->addChild(layer, 10.0f, layer->ID_);
            game::qz.layers[layer->ID_] = layer;
        });
        openViews = 0;
        game::G_event->add("openViewEndstage", [this](const game::EventArgs&) { ++openViews; });
    }
    void TearDown() override
    {
        // The host and the sender both capture this and must be gone before the fixture is.
        game::setLayerHost({});
        game::clearLayerModules();
        game::progression::setSenderForTest({});
        BattleTest::TearDown();
    }

    // The stage is set first, then the unlocks are worked out for it, and only then is the panel
    // shown, since the slots are drawn from both. The 40 frames let the entrance finish, so that
    // later taps land on buttons at rest. The layer in qz.layers stays the owner of the returned
    // panel.
    stageView& open(long long stage)
    {
        auto data = game::stageData::getInstance();
        data->setCurStage(stage);
        data->onUnlockInfo();
        game::layerSkip("stage", true);
        runFrames(40);
        auto* panel = dynamic_cast<stageView*>(game::qz.layers.at("stage").get());
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    /// Taps slot k as a finger does.
    void tapSlot(stageView& panel, int k)
    {
        tapAt(panel.getButton("item_lock_" + std::to_string(k))->getWorldCenter());
        runFrames(1);
    }
    static long long coins() { return game::knapsackData::getInstance()->getItemNumById(game::Value(kCoin)); }
    // setItemNumById takes a change and not a total, hence the difference: with 299 coins held,
    // setCoins(300) passes 1.
    static void setCoins(long long n)
    {
        game::knapsackData::getInstance()->setItemNumById(game::Value(kCoin), game::Value(n - coins()));
    }
    int sentCount(int id) const
    {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [id](const auto& s) { return s.first == id; }));
    }
    // Null while some other scene is running, so the tests also use it to show that no battle has
    // started.
    eliminateGmaeScene* runningBattle() { return dynamic_cast<eliminateGmaeScene*>(director().getRunningScene()); }
    // A missing slot, pill or text all give an empty string. A test that must tell a missing label
    // from a blank one looks for labelBg itself.
    static std::string labelOf(platform::Node* slot)
    {
        auto* pill = slot ? slot->getChildByName("labelBg") : nullptr;
        auto* text = pill ? dynamic_cast<platform::ui::Text*>(pill->getChildByName("label")) : nullptr;
        return text ? text->getString() : std::string();
    }

    // Requests in the order sent; one without a body is kept with a default Value.
    std::vector<std::pair<int, game::Value>> sent;
    int openViews = 0;
};

TEST_F(StagePanel, SlotsShowTheirStateFromTheStageAndTheBag)
{
    // One row per slot look. A label of "*" accepts any text that is not empty, and hidden means
    // that the slot must have no label pill at all.
    struct Case {
        const char* what;
        long long stage;
        std::function<void()> setUp;
        int slot;
        bool locked, have, infinite, red, hidden;
        long long price;
        std::string label;
    };
    auto bag = game::knapsackData::getInstance();
    // The order matters: the loop empties the bag between rows but does not take back
    // event_infinite. Slot 2 is therefore checked at its price of 500 before the row that makes it
    // free, and the row after that looks at slot 4.
    const std::vector<Case> cases = {
        {"locked until stage 3", 1, [] {}, 1, true, false, false, false, false, 0, game::getUITx("notLock").value_or("")},
        {"unlocked, none owned: to buy for coins", 5, [] {}, 1, false, false, false, false, false, 300, "300"},
        {"slot 2 sells for 500", 5, [] {}, 2, false, false, false, false, false, 500, "500"},
        {"owned: no lower label", 5, [bag] { bag->setItemNumById(202001, 2); }, 1, false, true, false, false, true, 0, ""},
        {"a timed stack: its time left", 5, [bag] { bag->setItemNumById(204001, 1, 600.0); }, 1, false, true, false, true, false, 0,
            "*"},
        {"free until the next win", 5, [] { game::stageData::getInstance()->event_infinite(game::Value(202002)); }, 2, false, true,
            true, false, false, 0, game::getUITx("curInfinite").value_or("")},
        {"slot 4 still locked on stage 5", 5, [] {}, 4, true, false, false, false, false, 0, game::getUITx("notLock").value_or("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Walks a copy of the list, because deleteItem changes the bag during the loop.
        for (const auto& [key, item] : std::map(bag->getItemList()))
            bag->deleteItem(key);
        auto data = game::stageData::getInstance();
        data->setCurStage(c.stage);
        data->onUnlockInfo();
        // Runs after the unlocks and before the show, so the panel is drawn with the row's items
        // already in place.
        c.setUp();
        game::layerSkip("stage", true);
        runFrames(70);
        auto& panel = *dynamic_cast<stageView*>(game::qz.layers.at("stage").get());
        const auto& st = panel.slotState(c.slot);
        EXPECT_EQ(st.isLocked, c.locked);
        EXPECT_EQ(st.isHave, c.have);
        EXPECT_EQ(st.isInfinite, c.infinite);
        EXPECT_EQ(st.isRed, c.red);
        EXPECT_EQ(st.isHide, c.hidden);
        EXPECT_EQ(st.price, c.price);
        auto* slot = panel.getButton("item_lock_" + std::to_string(c.slot));
        ASSERT_NE(slot, nullptr);
        // The time left depends on the moment it is read, so only its presence is checked.
        if (c.label == "*")
            EXPECT_FALSE(labelOf(slot).empty()) << "the time left";
        else if (!c.hidden)
            EXPECT_EQ(labelOf(slot), c.label);
        else
            EXPECT_FALSE(slot->getChildByName("labelBg")) << "an owned slot has no lower label";
        EXPECT_EQ(slot->getChildByName("icon") != nullptr, !c.locked) << "unlocked slots show the item";
        // Hidden again so that the next row gets a fresh show, which works out the slot states
        // anew.
        game::layerSkip("stage", false);
        runFrames(2);
    }
}

// Follows a price of 300 through every way it can go. A pick moves it from the bag to the deposit,
// un-picking or closing moves it back, and the start keeps it for good. Until the start, coins and
// deposit together stay at 300.
TEST_F(StagePanel, ABoughtPickHoldsItsPriceUntilTheStartSpendsItAndACloseGivesItBack)
{
    auto& panel = open(5);
    setCoins(299);
    tapSlot(panel, 1);
    EXPECT_TRUE(panel.picks().empty()) << "one coin short";
    EXPECT_EQ(coins(), 299);

    setCoins(300);
    tapSlot(panel, 1);
    // The value of a pick tells how it is paid for: 1 for one bought with coins, the stack's id
    // for an owned one, and -1 for a free one.
    EXPECT_EQ(panel.picks().at(202001), game::Value(1)) << "exactly the price is enough";
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(panel.deposit().at(kCoin), 300);
    EXPECT_TRUE(panel.getButton("item_lock_1")->getChildByName("pickOnImg")) << "the tick";
    tapSlot(panel, 1);
    EXPECT_TRUE(panel.picks().empty());
    EXPECT_EQ(coins(), 300) << "un-picking gives exactly the price back";
    EXPECT_TRUE(panel.deposit().empty());
    EXPECT_FALSE(panel.getButton("item_lock_1")->getChildByName("pickOnImg"));

    // Picked again so that the close has a held price to return.
    tapSlot(panel, 1);
    ASSERT_EQ(coins(), 0);
    ASSERT_TRUE(tap("exit_bt"));
    runFrames(12);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(coins(), 300) << "a close gives every held price back";
    EXPECT_TRUE(panel.deposit().empty());

    // The same panel object is shown again, so picks and tick must be reset by the show and not by
    // a new panel.
    game::layerSkip("stage", true);
    runFrames(40);
    EXPECT_TRUE(panel.picks().empty()) << "a new show starts with no picks";
    EXPECT_FALSE(panel.slotState(1).isPickOn);
    tapSlot(panel, 1);
    ASSERT_TRUE(tap("start_bt"));
    // Two frames are enough for the start to be accepted but not for the flight to end, which
    // gives a moment to see the panel flying with no battle yet.
    runFrames(2);
    EXPECT_TRUE(panel.isFlying());
    EXPECT_EQ(runningBattle(), nullptr) << "the battle waits for the power flight";
    runFrames(60);
    ASSERT_NE(runningBattle(), nullptr);
    EXPECT_EQ(runningBattle()->_curPickOnList, (std::map<int, bool>{{202001, true}}));
    // The 300 coins left the bag at the pick, so the start must neither take them again nor return
    // them. The purchase is reported only now, once, however often the slot was picked before.
    EXPECT_EQ(coins(), 0) << "the start spends the price";
    EXPECT_EQ(sentCount(game::Proto::buy::item), 1);
    EXPECT_EQ(sentCount(game::Proto::stage::inStage), 1);
    EXPECT_EQ(game::player::getInstance()->power, 27);
    EXPECT_FALSE(panel.isVisible());
}

// Slot 1 has two stacks behind it, two plain units of 202001 and one timed unit of 204001, while
// slot 2 is free. Only the timed unit may be gone afterwards.
TEST_F(StagePanel, TheStartSpendsTheTimedStackAndNothingOfAFreeSlot)
{
    auto bag = game::knapsackData::getInstance();
    bag->setItemNumById(202001, 2);
    bag->setItemNumById(204001, 1, 600.0);
    game::stageData::getInstance()->setCurStage(5);
    game::stageData::getInstance()->onUnlockInfo();
    // Makes 202002 free without putting anything in the bag, so its pick names no stack.
    game::stageData::getInstance()->event_infinite(game::Value(202002));
    game::layerSkip("stage", true);
    runFrames(40);
    auto& panel = *dynamic_cast<stageView*>(game::qz.layers.at("stage").get());
    tapSlot(panel, 1);
    tapSlot(panel, 2);
    EXPECT_EQ(panel.picks().at(202001), game::Value(204001)) << "the timed stack is the one to spend";
    EXPECT_EQ(panel.picks().at(202002), game::Value(-1));
    ASSERT_TRUE(tap("start_bt"));
    runFrames(70);
    ASSERT_NE(runningBattle(), nullptr);
    // The battle gets booster ids and not stack ids: the timed stack 204001 arrives as 202001.
    EXPECT_EQ(runningBattle()->_curPickOnList, (std::map<int, bool>{{202001, true}, {202002, true}}));
    // A stack used up is removed from the bag, not left there with a count of zero.
    EXPECT_EQ(bag->getItemObjById(204001), nullptr) << "its one unit is used";
    EXPECT_EQ(bag->getItemNumById(202001), 2) << "the plain stack is kept";
    EXPECT_EQ(sentCount(game::Proto::buy::item), 0);
}

// The same panel is started twice, first refused with 2 power and then let in with none at all but
// infinite power.
TEST_F(StagePanel, StartNeedsTheEntryPowerUnlessPowerIsInfinite)
{
    auto p = game::player::getInstance();
    auto& panel = open(1);
    // Changed after the panel has opened, so the check has to read the power at the tap.
    p->power = 2;
    ASSERT_TRUE(tap("start_bt"));
    // As long as a successful start needs in these tests, so a missing battle means a refusal and
    // not a flight still running.
    runFrames(70);
    EXPECT_EQ(runningBattle(), nullptr);
    EXPECT_FALSE(panel.isFlying()) << "no flight without power";
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(p->power, 2);
    EXPECT_EQ(sentCount(game::Proto::stage::inStage), 0);

    p->power = 0;
    p->setInfinPower(true);
    ASSERT_TRUE(tap("start_bt"));
    runFrames(70);
    ASSERT_NE(runningBattle(), nullptr);
    EXPECT_EQ(p->power, 0) << "infinite power takes nothing";
    // The count was 0 after the refused try, so this one request belongs to the second start.
    EXPECT_EQ(sentCount(game::Proto::stage::inStage), 1);
}

TEST_F(StagePanel, TheStageListMarksKindsGiftsAndTheCurrentStage)
{
    auto& panel = open(9);
    const auto* rows = game::cfg.getAllData(game::cfg.fileName.level_all);
    ASSERT_NE(rows, nullptr);
    const auto& nodes = panel.stageNodes();
    ASSERT_EQ(nodes.size(), rows->size() + 1) << "a node per row and the closing node";
    // Stages count from 1 and nodes from 0, so badge(9) reads nodes[8]. No badge gives an empty
    // string, while a badge whose first child is not a text gives "?", so the two cannot be mixed
    // up in a failure.
    auto badge = [&](std::size_t stage) -> std::string {
        auto* sp = nodes[stage - 1]->getChildByName("spImg");
        if (!sp)
            return "";
        auto* t = dynamic_cast<platform::ui::Text*>(sp->getChildren().empty() ? nullptr : sp->getChildren().front().get());
        return t ? t->getString() : "?";
    };
    EXPECT_EQ(badge(9), game::getUITx("bossStage").value_or("")) << "a boss stage";
    EXPECT_EQ(badge(10), game::getUITx("newElem").value_or("")) << "a stage with a new element";
    EXPECT_EQ(badge(11), game::getUITx("newElem").value_or(""));
    EXPECT_EQ(badge(12), "") << "nothing new";
    EXPECT_EQ(badge(8), "") << "passed stages keep the plain look";
    EXPECT_TRUE(nodes[13]->getChildByName("award")) << "stage 14 brings a gift";
    EXPECT_FALSE(nodes[3]->getChildByName("award")) << "stage 4's gift is behind the player";
    // The node count is one more than the rows, so used as a stage number it reaches the closing
    // node.
    EXPECT_EQ(badge(nodes.size()), game::getUITx("expect").value_or("")) << "the closing node";
    EXPECT_EQ(panel.markedStageNode(), nodes[8].get());
    EXPECT_EQ(dynamic_cast<platform::ui::Text*>(panel.getButton("title"))->getString(), "Stage 9");

    // Hiding keeps the panel alive, and the next show must update the list for stage 10 without
    // being built from nothing.
    game::layerSkip("stage", false);
    runFrames(2);
    game::stageData::getInstance()->setCurStage(10);
    game::layerSkip("stage", true);
    runFrames(2);
    EXPECT_EQ(panel.markedStageNode(), nodes[9].get()) << "the marker moves on";
    EXPECT_EQ(badge(9), "") << "the stage just passed loses its badge";
}

TEST_F(StagePanel, GoalPlatesLandAndTheHubPanelSaysItHasOpened)
{
    auto& panel = open(2);
    auto* strip = panel.getButton("item_bg");
    std::vector<std::string> counts;
    // Takes only visible children that carry a number, in the order they stand in the strip, so
    // plates not used by this stage do not count.
    for (const auto& child : strip->getChildren())
        if (auto* n = dynamic_cast<platform::ui::Text*>(child->getChildByName("num")); n && child->isVisible())
            counts.push_back(n->getString());
    EXPECT_EQ(counts, (std::vector<std::string>{"15", "15"})) << "stage 2 collects two colours";
    // open shows the panel once, and the event must be sent once for that show, not once per plate
    // or button.
    EXPECT_EQ(openViews, 1);
    EXPECT_EQ(panel.getButton("start_bt")->getScaleX() >= 1.0f, true) << "the start button has grown";
}

// Opens the stage one past the last row, where there is nothing to play. The title, goals and
// start button exist but are hidden, while the slots are not made at all.
TEST_F(StagePanel, WithEveryStagePassedThePanelOnlyWaitsForMore)
{
    const auto* rows = game::cfg.getAllData(game::cfg.fileName.level_all);
    auto& panel = open(static_cast<long long>(rows->size()) + 1);
    for (const char* name : {"title", "item_bg", "start_bt"})
        EXPECT_FALSE(panel.getButton(name)->isVisible()) << name;
    for (int k = 1; k <= stageView::kSlots; ++k)
        EXPECT_EQ(panel.getButton("item_lock_" + std::to_string(k)), nullptr);
    auto* expect = dynamic_cast<platform::ui::Text*>(panel.getButton("right_bg")->getChildByName("expectTx"));
    ASSERT_NE(expect, nullptr);
    EXPECT_EQ(expect->getString(), game::getUITx("expect").value_or(""));
    EXPECT_EQ(panel.markedStageNode(), panel.stageNodes().back().get()) << "the marker on the closing node";
}

TEST_F(StagePanel, ALockedSlotTellsTheStageThatUnlocksIt)
{
    struct Case {
        long long stage;
        int slot;
        std::optional<long long> unlocks; ///< none: no bubble
    };
    // Slot items unlock at stages 3 (202001), 5 (202002), 9 (202003) and 13 (202004).
    const Case cases[] = {{1, 1, 3}, {1, 4, 13}, {5, 3, 9}, {5, 1, std::nullopt}};
    // Without coins, the tap on the unlocked slot of the last row cannot buy, so its picks stay
    // empty as well.
    setCoins(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + "/" + std::to_string(c.slot));
        auto& panel = open(c.stage);
        tapSlot(panel, c.slot);
        // The bubble hangs on the running scene and not on the panel, so it is looked up there by
        // its tag.
        auto* bubble = director().getRunningScene()->getChildByTag(game::ui::popupTag::itemTips);
        if (!c.unlocks) {
            EXPECT_EQ(bubble, nullptr) << "an unlocked slot has no bubble";
            EXPECT_TRUE(panel.picks().empty());
        } else {
            ASSERT_NE(bubble, nullptr);
            auto* text = bubble->findByName<platform::ui::Text>("item_tips_text");
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->getString(), game::fillText(game::getUITx("stageUnlock").value_or(""), {game::Value(*c.unlocks)}));
            // Guards the comparison above, which would also pass if the text were missing or had
            // no place for the number, as both sides would then lack it.
            EXPECT_NE(text->getString().find(std::to_string(*c.unlocks)), std::string::npos);
            EXPECT_TRUE(panel.picks().empty()) << "a locked slot picks nothing";
            // Taken away by hand, or the next row could find this bubble instead of its own, and
            // the last row expects none.
            bubble->removeFromParent(true);
        }
        game::layerSkip("stage", false);
        runFrames(2);
    }
}

// Runs a picked stack out while the panel is open, first with nothing to fall back on and then
// with plain units left.
TEST_F(StagePanel, ATimedStackRunningOutDropsItsPickUnlessAnotherStackIsLeft)
{
    auto bag = game::knapsackData::getInstance();
    // Only a timed stack: its end drops the pick, and the slot goes back to sale.
    bag->setItemNumById(204001, 1, 3.0);
    auto& panel = open(5);
    tapSlot(panel, 1);
    ASSERT_EQ(panel.picks().at(202001), game::Value(204001));
    runFor(4.0);
    EXPECT_EQ(bag->getItemObjById(204001), nullptr) << "the stack is gone";
    EXPECT_TRUE(panel.picks().empty());
    EXPECT_FALSE(panel.slotState(1).isPickOn);
    EXPECT_EQ(labelOf(panel.getButton("item_lock_1")), "300") << "redrawn: to buy";
    EXPECT_FALSE(panel.getButton("item_lock_1")->getChildByName("pickOnImg"));
    game::layerSkip("stage", false);
    runFrames(2);

    // A plain stack left: the pick stays, on the stack now shown, and the start spends that one.
    bag->setItemNumById(202001, 2);
    bag->setItemNumById(204001, 1, 3.0);
    game::layerSkip("stage", true);
    runFrames(40);
    tapSlot(panel, 1);
    ASSERT_EQ(panel.picks().at(202001), game::Value(204001));
    runFor(4.0);
    EXPECT_EQ(bag->getItemObjById(204001), nullptr);
    EXPECT_EQ(panel.picks().at(202001), game::Value(202001)) << "the pick names a stack that exists";
    EXPECT_TRUE(panel.slotState(1).isPickOn);
    EXPECT_TRUE(panel.getButton("item_lock_1")->getChildByName("pickOnImg"));
    ASSERT_TRUE(tap("start_bt"));
    runFrames(70);
    ASSERT_NE(runningBattle(), nullptr);
    EXPECT_EQ(runningBattle()->_curPickOnList, (std::map<int, bool>{{202001, true}}));
    EXPECT_EQ(bag->getItemNumById(202001), 1) << "the booster taken into the battle is paid for";
}

} // namespace
} // namespace battle::testing
