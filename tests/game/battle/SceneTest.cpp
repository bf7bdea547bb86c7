// The battle scene's state machine: animation brackets, turn ends and settlements, the end of
// the game, listeners, the recovery and the special gauge.
#include "tests/game/battle/BattleTest.h"

#include <algorithm>
#include <cmath>

#include "game/board/eliminateLogic.h"
#include "platform/ui/Widget.h"

namespace battle::testing {
namespace {

namespace gs = board::gameState;

// Drives the scene directly through its requests and hide events, or plays a real swap, and reads
// the state, the bracket counter and the number of settled turns. open() starts a stage at rest;
// limiting its moves to one lets a single swap end the game.
class Scene : public BattleTest {
protected:
    void open(int stage = 1, std::optional<int> moves = std::nullopt)
    {
        ASSERT_NE(startBattle(stage, moves), nullptr);
        ASSERT_TRUE(runUntilIdle());
    }
    BotMove aMatch()
    {
        const auto moves = legalMoves(battle());
        // Legal moves can also be taps, which drag() cannot play, so the first real swap is
        // chosen. An empty list fails the test and returns a default move.
        for (const auto& m : moves)
            if (!m.tap)
                return m;
        ADD_FAILURE() << "no swap on the board";
        return {};
    }
};

// A step of a bracket sequence and what the scene shows after it.
struct Step {
    int request; ///< the "changeGameState" value sent
    int state;   ///< the state after it
    int counter; ///< _curRevState after it
};

struct BracketCase {
    const char* name;
    std::vector<Step> steps;
    int settledAfter; ///< turns settled once the last step's next frame has run
};

class Brackets : public Scene, public ::testing::WithParamInterface<BracketCase> {};

TEST_P(Brackets, CountTheNestingAndSettleOnceWhenItIsBackToZero)
{
    open();
    const BracketCase& c = GetParam();
    // The count at rest is the base line, so turns settled while the stage was opening do not
    // matter.
    const int before = battle().turnsSettled();
    for (const Step& s : c.steps) {
        battle().changeGameState(s.request);
        EXPECT_EQ(battle().state(), s.state) << "after request " << s.request;
        EXPECT_EQ(battle()._curRevState, s.counter) << "after request " << s.request;
        EXPECT_EQ(battle().turnsSettled(), before) << "nothing settles inside the brackets";
    }
    // The closing request only brings the counter to zero; the turn itself settles in the next
    // frame. That is why the loop can still expect the old count after the last step.
    runFrames(1);
    EXPECT_EQ(battle().turnsSettled() - before, c.settledAfter);
    EXPECT_EQ(battle().state(), gs::nor);
}

// The state follows the latest opening request and stays at moving when the counter reaches 0,
// until the turn settles. ActionThenMoving counts 1, 2, 1, 0 and settles one turn, not two.
INSTANTIATE_TEST_SUITE_P(Sequences, Brackets,
    ::testing::Values(BracketCase{"OneBracket", {{gs::moving, gs::moving, 1}, {gs::nor, gs::moving, 0}}, 1},
        BracketCase{"TwoOverlapping",
            {{gs::moving, gs::moving, 1}, {gs::moving, gs::moving, 2}, {gs::nor, gs::moving, 1},
                {gs::nor, gs::moving, 0}},
            1},
        BracketCase{"ActionThenMoving",
            {{gs::onAction, gs::onAction, 1}, {gs::moving, gs::moving, 2}, {gs::nor, gs::moving, 1},
                {gs::nor, gs::moving, 0}},
            1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scene, NorAtZeroEndsTheTurnButOnlySetsNorWithAPropInUse)
{
    open();
    const int before = battle().turnsSettled();
    // No bracket is open here, so the turn ends within the call itself, without waiting for a
    // frame.
    battle().changeGameState(gs::nor);
    EXPECT_EQ(battle().turnsSettled(), before + 1) << "nothing to clear: the turn ends at once";
    // With a prop in use, the same request only leaves the aiming state. No turn is added, because
    // the player has not made a move.
    battle()._curUseId = 203001;
    battle().setState(gs::onUseItem);
    battle().changeGameState(gs::nor);
    EXPECT_EQ(battle().state(), gs::nor);
    EXPECT_EQ(battle().turnsSettled(), before + 1);
}

TEST_F(Scene, AStoppedBoardBecomesNorWhenItsBracketCloses)
{
    open();
    battle().changeGameState(gs::moving);
    // A plain stop gives way as soon as the bracket closes. The stop panel behaves differently and
    // keeps its stop until it is closed.
    battle().gameStop();
    EXPECT_EQ(battle().state(), gs::stop);
    battle().changeGameState(gs::nor);
    EXPECT_EQ(battle().state(), gs::nor);
}

TEST_F(Scene, AMoveIsSpentAndItsTurnSettlesOnce)
{
    open();
    const int steps = data().getStep(), before = battle().turnsSettled();
    const BotMove m = aMatch();
    drag(m.x1, m.y1, m.x2, m.y2);
    EXPECT_TRUE(view().isSwapping());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(data().getStep(), steps - 1);
    EXPECT_EQ(battle().turnsSettled(), before + 1);
    // The input lock taken during the turn must be released by the time the board is at rest.
    EXPECT_TRUE(data().globals.identIsCanMove);
}

TEST_F(Scene, ALateSettlementAfterALossShowsNoBannerAndStoresNothing)
{
    open(2, 1);
    const BotMove m = aMatch();
    drag(m.x1, m.y1, m.x2, m.y2);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(battle().isOver());
    // value_or(true) makes an undecided result fail here as well, so the test goes on only after a
    // definite loss.
    ASSERT_FALSE(battle()._isWin.value_or(true));
    const int settled = battle().turnsSettled();
    // A hide end arriving late, a nor request and a reshuffle request after the loss.
    battle().gameActionEvent(board::actionEvent::hide, 1);
    battle().gameActionEvent(board::actionEvent::hide, -1);
    battle().changeGameState(gs::nor);
    battle().updateAllMap(true);
    runFrames(3);
    EXPECT_EQ(battle().state(), gs::gameover);
    EXPECT_FALSE(battle()._isWin.value_or(false));
    EXPECT_EQ(battle().turnsSettled(), settled) << "no further win or lose test";
    EXPECT_FALSE(log().contains("won"));
    // A win would have moved the stored stage on, so an unchanged stage shows that none was saved.
    EXPECT_EQ(game::stageData::getInstance()->getCurStage(), 2);
}

TEST_F(Scene, ALastMoveWithTheTargetsMetWinsRatherThanLoses)
{
    open(1);
    // No target has anything left to collect, and the single remaining move is spent by the swap.
    // Win and loss are thus both possible at the same turn end, and the win has to be tested
    // first.
    for (auto& [id, t] : data().getTargetList())
        t.num = 0;
    data().step = 1;
    const BotMove m = aMatch();
    drag(m.x1, m.y1, m.x2, m.y2);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(battle().isOver());
    EXPECT_EQ(data().getStep(), 0);
    EXPECT_TRUE(battle()._isWin.value_or(false));
    EXPECT_FALSE(log().contains("lost"));
}

TEST_F(Scene, AStuckLastMoveStillReachesItsTurnEnd)
{
    open(2, 1);
    const BotMove m = aMatch();
    drag(m.x1, m.y1, m.x2, m.y2);
    // Into the falls, then the stuck-board recovery.
    for (int i = 0; i < 200 && !battle().driver()->busy(); ++i)
        runFrames(1);
    ASSERT_TRUE(battle().driver()->busy());
    battle().gameErrorDis();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(battle().isOver());
    // Either result will do, since the recovery may change what is collected; what counts is that
    // the game reaches an end.
    EXPECT_TRUE(log().contains("battle: stage 2 lost") || log().contains("battle: stage 2 won"));
    EXPECT_EQ(tilesAgainstModel(), "");
}

TEST_F(Scene, HideEndsAfterTheEndShowWasSkippedDoNothingMore)
{
    open();
    // The flag is set by hand, so the hide pair below arrives as it would after the player skipped
    // the end show.
    battle()._isSkipEnd = true;
    battle().gameActionEvent(board::actionEvent::hide, 1);
    EXPECT_FALSE(data().globals.identIsCanMove);
    battle().gameActionEvent(board::actionEvent::hide, -1);
    runFrames(2);
    // The lock taken by the first event is still released, although the rest of the end-of-hide
    // work is left out.
    EXPECT_TRUE(data().globals.identIsCanMove);
    EXPECT_FALSE(battle().driver()->isEndUpdateGid) << "no end-of-hide step ran";
}

TEST_F(Scene, EachBattleRemovesOnlyItsOwnListenersAndExitsOnce)
{
    open();
    auto& bus = *game::eventMgr::getInstance();
    int others = 0;
    bus.add("updateItemEndEvent", [&](const game::EventArgs&) { ++others; });
    auto second = eliminateGmaeScene::create(1);
    ASSERT_NE(second, nullptr);
    // Three listeners share the key: the one added here and one from each battle. The leaving
    // battle may remove its own and no other, which leaves two.
    ASSERT_EQ(bus.getEventFuncListByKey("updateItemEndEvent")->size(), 3u);
    battle().exitGame();
    runFrames(2);
    const auto* left = bus.getEventFuncListByKey("updateItemEndEvent");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->size(), 2u) << "the other module's and the newer battle's stay";
    bus.send("updateItemEndEvent");
    EXPECT_EQ(others, 1);
    EXPECT_TRUE(log().contains("battle: left"));
    // A second exit must not run the leaving steps again, so the log line still appears once.
    battle().exitGame();
    EXPECT_EQ(log().count(platform::LogLevel::Info, "battle: left"), 1u);
}

TEST_F(Scene, TheGaugeFiresAtFifteenAndStartsAgainFromZero)
{
    open();
    battle().onElimSpElem(14);
    EXPECT_EQ(battle().curElimSpElemNum, 14);
    // 14 + 2 = 16 passes the limit of 15, and the gauge goes back to 0 instead of keeping the 1
    // left over.
    battle().onElimSpElem(2);
    EXPECT_EQ(battle().curElimSpElemNum, 0) << "specials beyond fifteen are not carried over";
    // The flight counts as a running hide action, so the turn cannot settle before the new special
    // has landed.
    EXPECT_EQ(battle().hideActionNum(), 1) << "the flight holds the turn";
    ASSERT_TRUE(runUntilIdle());
    int bombs = 0;
    board::CellGrid& list = data().getElemList();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y)
            if (const board::grid* c = list.get(x, y); c && c->getSpecialType() == board::elmeChangeGid::alikeColor)
                ++bombs;
    // Counted over the whole board: one filling of the gauge makes a single special of this kind.
    EXPECT_EQ(bombs, 1);
    EXPECT_EQ(tilesAgainstModel(), "");
}

TEST_F(Scene, TheGaugeStopsCountingOnceTheGameIsOver)
{
    open(2, 1);
    const BotMove m = aMatch();
    drag(m.x1, m.y1, m.x2, m.y2);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(battle().isOver());
    // Read after the end, because the last move may itself have added to the gauge.
    const int n = battle().curElimSpElemNum;
    battle().onElimSpElem(5);
    EXPECT_EQ(battle().curElimSpElemNum, n);
}

TEST_F(Scene, FallingElementsAreDrawnOnlyInsideTheBoard)
{
    open(8);
    // The clipping widget sits between the tile map and the element layer. It starts at the origin
    // and has the map's size, so it cuts off what falls in from above without shifting any tile.
    auto* clip = dynamic_cast<platform::ui::Widget*>(view().getObjLayer()->getParent());
    ASSERT_NE(clip, nullptr) << "the element layer sits in a clipping widget";
    EXPECT_TRUE(clip->isClippingEnabled());
    EXPECT_EQ(clip->getParent(), view().getTileMap());
    EXPECT_EQ(clip->getPosition(), (platform::Vec2{0, 0}));
    EXPECT_EQ(clip->getContentSize().width, view().getTileMap()->getContentSize().width);
    EXPECT_EQ(clip->getContentSize().height, view().getTileMap()->getContentSize().height);
    EXPECT_EQ(clip->getLocalZOrder(), view().getObjLayer()->getLocalZOrder()) << "among the layers where it was";
}

// Every animated cell shows its armature at its centre, on whichever layer the cell lives:
// walkers and goals are elements, dogs top objects.
class Armatures : public Scene, public ::testing::WithParamInterface<int> {};

TEST_P(Armatures, EachAnimatedCellHasItsFigureAtItsCentre)
{
    open(GetParam());
    std::vector<const platform::Armature*> shown;
    // The figures are direct children of the tile map, whichever layer their cell belongs to, so a
    // single pass finds them.
    for (const auto& child : view().getTileMap()->getChildren())
        if (const auto* arm = dynamic_cast<const platform::Armature*>(child.get()))
            shown.push_back(arm);
    std::size_t animated = 0;
    for (const char* layer : {board::tileLayerName::object, board::tileLayerName::top, board::tileLayerName::topObj}) {
        const board::CellGrid& list = *data().getListByName(layer);
        for (int x = 1; x <= list.width(); ++x)
            for (int y = 1; y <= list.height(); ++y) {
                const board::grid* c = list.get(x, y);
                if (!c || c->empty() || !c->_actionNode)
                    continue;
                ++animated;
                // nodePosition gives a corner, and half the size is added to reach the centre: a
                // cell 80 wide at x = 160 has its centre at 200.
                const auto [px, py] = c->nodePosition();
                const float cx = static_cast<float>(px + c->getWidth() / 2);
                const float cy = static_cast<float>(py + c->getHeight() / 2);
                const bool found = std::any_of(shown.begin(), shown.end(), [&](const platform::Armature* a) {
                    return std::abs(a->getPositionX() - cx) < 0.01f && std::abs(a->getPositionY() - cy) < 0.01f
                        && a->getCurrentMovement() == c->_actionNode->playing;
                });
                EXPECT_TRUE(found) << layer << " cell " << board::cellKey(x, y) << " shows no "
                                   << c->_actionNode->playing << " figure";
            }
    }
    EXPECT_GT(animated, 0u);
    // Equal totals rule out a leftover figure that belongs to no cell, and the check before it
    // rules out a pass on a stage with nothing animated.
    EXPECT_EQ(shown.size(), animated);
}

INSTANTIATE_TEST_SUITE_P(Stages, Armatures, ::testing::Values(10, 21, 22),
    [](const auto& info) { return "Stage" + std::to_string(info.param); });

TEST(SceneCreate, AStageWithoutARowIsRefusedAndLeavesNoListener)
{
    platform::testing::Harness harness;
    loadTablesOnce();
    // This test has no fixture, so it starts with a new event manager. The null list at the end
    // then shows that the refused battle left no listener behind.
    game::eventMgr::clearInstance();
    game::G_event = game::eventMgr::getInstance();
    harness.log().expectError("has no table row");
    EXPECT_EQ(eliminateGmaeScene::create(999999), nullptr);
    EXPECT_EQ(game::G_event->getEventFuncListByKey("updateItemEndEvent"), nullptr);
    EXPECT_TRUE(harness.log().contains("battle: stage 999999 has no table row"));
}

} // namespace
} // namespace battle::testing
