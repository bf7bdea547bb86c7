// Cell motion (fall steps, landing squash, portal pass, idle wobble and pulse) and the per-frame
// fall driver on small boards: which tile moves when two want one cell, waiting, the stuck-board
// recovery, the settle that ends a turn, the idle hint and the end-of-battle auto-skip.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/game/board/BoardFixture.h"

namespace board::test {
namespace {

// Returns the number of the frame after which the condition first held, counting from 1, or -1
// once the limit is used up. At least one frame always runs. Callers that pass a condition which
// is never true use it to run exactly limit frames.
int framesUntil(Board& b, const std::function<bool()>& done, int limit = 600)
{
    for (int f = 1; f <= limit; ++f) {
        b.scene().runFrame();
        if (done())
            return f;
    }
    return -1;
}

/// Puts the element at (x, y) on a fall step that starts at pixel (sx, sy) and ends at its cell.
grid& onStep(Board& b, int x, int y, double sx, double sy)
{
    grid& e = b.at(x, y);
    // The node position is where the tile is drawn, while the cell keeps its slot at (x, y). A
    // step is the tile catching up with a cell that is already its own.
    e._nodePos = std::make_pair(sx, sy);
    e.setEndPos(e.getPositionX(), e.getPositionY());
    e._onX = x;
    // The step is recorded as coming from the row above. Rows count downwards but pixels count
    // upwards, so a start above the cell has the larger sy.
    e._onY = y - 1;
    e.bingNode();
    // This marks the start of the step. As long as the tile is still at this point, the step
    // counts as not begun.
    e.setCurNodePos(sx, sy);
    return e;
}

struct StepCase {
    const char* name;
    double dx, dy; ///< start offset from the cell, pixels
    bool fast;
    int frames;
};

// ctest names the case, not its bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class FallStep : public ::testing::TestWithParam<StepCase> {};

// The tile covers 12 pixels a frame, or 17 when fast, and the last frame is cut short at the end:
// 64 / 12 gives 6 frames, 64 / 17 gives 4, and 5 pixels take one. The diagonal also needs 6, so
// each axis moves at full speed.
TEST_P(FallStep, ReachesItsEndInFixedPixelsPerFrame)
{
    const StepCase& c = GetParam();
    BoardPlan s;
    s.elems = {"...", ".R.", "..."};
    Board b(s);
    grid& e = onStep(b, 2, 2, 64 + c.dx, 64 + c.dy);
    int frames = 0;
    // The end position is set only while a step runs, so the loop tests whether it is present, not
    // its value; 0 is a valid pixel. The cap of 20 keeps a step that never ends from hanging the
    // test.
    while (e.getEndX() && frames < 20) {
        e.move(b.data(), c.fast);
        ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(e.nodePosition(), std::make_pair(64.0, 64.0));
    EXPECT_TRUE(e.getBackEndX()) << "the back end stays until the element leaves its list";
    EXPECT_EQ(e._speed, c.fast ? 17 : 12);
}

INSTANTIATE_TEST_SUITE_P(Motion, FallStep,
    ::testing::Values(StepCase{"FiveAbove", 0, 5, false, 1}, StepCase{"Straight", 0, 64, false, 6},
        StepCase{"Diagonal", 64, 64, false, 6}, StepCase{"DiagonalFromLeft", -64, 64, false, 6},
        StepCase{"Fast", 0, 64, true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Motion, ANewElementAsksForTheNextOfItsColumnOnceOnEnteringItsSpawnCell)
{
    BoardPlan s;
    s.elems = {".", ".", "R"};
    Board b(s);
    // The tile starts at 192, three cells above its own, and crosses the spawn height of 128 in
    // the sixth frame, at 192 - 72 = 120. It is still above its end then, so the request has to
    // come in mid-step and not again in later frames.
    grid& e = onStep(b, 1, 3, 0, 3 * kCell);
    e.isNew = true;
    e.isNewY = 2 * kCell;
    for (int f = 0; f < 20 && e.getEndX(); ++f)
        e.move(b.data(), false);
    ASSERT_EQ(b.scene().releases.size(), 1u);
    EXPECT_DOUBLE_EQ(b.scene().releases[0].first, 12 - FALL_ACCELERATE * 0.016 - 0.2);
    EXPECT_EQ(b.scene().releases[0].second, 1) << "the column its step began in";
    EXPECT_FALSE(e.isNew);
}

TEST(Motion, TheLandingSquashTakesAQuarterSecondAndLeavesNoStepFields)
{
    BoardPlan s;
    s.elems = {"R"};
    Board b(s);
    grid& e = b.at(1, 1);
    EndPosList lists;
    // The end position and the key in the list below must be the same point, since the landing
    // takes the element's handle out of the list under its own end.
    e.setEndPos(0, 0);
    lists.add({0.0, 0.0}, e.ref());
    e._onX = 1;
    e._onY = 0;
    int landed = 0;
    e.dropEndAction(
        b.data(), [&] { ++landed; }, &lists);
    e.dropEndAction(
        b.data(), [&] { ++landed; }, &lists);
    EXPECT_EQ(e.getState(), elmeState::onAction);
    // 15 frames at 60 a second are the quarter second. The callback must have run once by then,
    // although the squash was started twice.
    EXPECT_EQ(framesUntil(b, [&] { return landed > 0; }), 15);
    EXPECT_EQ(landed, 1) << "a second start while it plays is ignored";
    EXPECT_EQ(e.getState(), elmeState::moved);
    EXPECT_FALSE(e.getEndX() || e.getBackEndX() || e._onX || e.getNode());
    EXPECT_TRUE(lists.empty()) << "it was the list's only member";
}

TEST(Motion, AStoppedSquashNeverEnds)
{
    BoardPlan s;
    s.elems = {"R"};
    Board b(s);
    grid& e = b.at(1, 1);
    int landed = 0;
    e.dropEndAction(
        b.data(), [&] { ++landed; }, nullptr);
    e.errorRecAction();
    // 40 frames are well beyond the 15 a squash takes, so -1 means that the callback was dropped
    // and is not merely late.
    EXPECT_EQ(framesUntil(
                  b, [&] { return landed > 0; }, 40),
        -1);
}

TEST(Motion, APortalPassTakesItsTimeAndEndsOnTheExitWithNoStepEnd)
{
    // The time depends on the direction of entry: 7 frames downwards, 26 to the left. Each
    // direction gets its own board, because a pass leaves the element changed.
    for (auto [dir, frames] : {std::pair{elmeChange::down, 7}, std::pair{elmeChange::left, 26}}) {
        BoardPlan s;
        s.elems = {"R.", "x.", ".."};
        s.portals = {{"in", 1, 1, 1, 2, 1}};
        Board b(s);
        grid& e = b.at(1, 1);
        e.setEndPos(64, 128);
        e._isPortal = true;
        e.move_portal(b.data(), false, dir);
        // The second call comes while the pass is already running and must not start another one
        // over it.
        e.move_portal(b.data(), false, dir);
        EXPECT_TRUE(e._isOnPortalAction);
        EXPECT_EQ(framesUntil(b, [&] { return !e._isOnPortalAction; }), frames);
        EXPECT_FALSE(e.getEndX());
        EXPECT_FALSE(e._isPortal);
        EXPECT_EQ(e.nodePosition(), b.data().cellPosition(2, 1));
    }
}

TEST(Motion, StoppingTheWobbleOfAPulsingSpecialEndsThePulseOnce)
{
    BoardPlan s;
    s.elems = {"p"};
    Board b(s);
    grid& e = b.at(1, 1);
    b.scene().gameActionEvent(actionEvent::hide, 1); // counted, as the apply pass counts it
    e.playMainSynAction(b.data());
    e.idleAction(b.data());
    EXPECT_FALSE(e._isOnPlayIdelAction) << "no wobble while the pulse plays";
    // Cleared after the raise and just before the stop, so that only what the stop and the later
    // frames report is counted.
    b.scene().actionEvents.clear();
    e.stopIdleAction(b.data());
    // The frames run past the natural end of the pulse. Its timer must not report a second end
    // after the stop has already reported one; otherwise the count of running animations would
    // drop too far.
    framesUntil(
        b, [] { return false; }, 30);
    int ends = 0;
    for (auto [ev, n] : b.scene().actionEvents)
        ends += ev == actionEvent::hide && n == -1;
    EXPECT_EQ(ends, 1);
}

TEST(Motion, ACellThatDiesBeforeItsTimerIsNeverTouchedAndItsEndsAreStillDelivered)
{
    BoardPlan s;
    s.elems = {"p."};
    Board b(s);
    b.scene().actionEvents.clear();
    b.scene().gameActionEvent(actionEvent::hide, 2); // the two pulses, counted as their caller does
    int landed = 0, walked = 0;
    {
        // One cell off every board (held by nobody), one taken off the board while it animates.
        grid loose(1);
        loose.playMainSynAction(b.data());
        // The board and this local hold the cell. Replacing the slot below and leaving the block
        // release both, so the cell is gone before its timers fire, as is the loose one on the
        // stack.
        GridPtr onBoard = b.data().elemList.ptr(1, 1);
        onBoard->playMainSynAction(b.data());
        onBoard->dropEndAction(
            b.data(), [&] { ++landed; }, nullptr);
        onBoard->runAction(b.data(), 0.1, {64, 0}, [&] { ++walked; });
        // The slot gets an empty cell, not a null, so the board stays whole while the old
        // element's animations are still waiting to end.
        b.data().elemList.set(1, 1, b.data().cerateSpace(1, 1, 0, 0, "object"));
    }
    framesUntil(
        b, [] { return false; }, 30);
    // Only a lowering by one counts as an end, which leaves out the raise by two made at the
    // start. Each missing end would keep the scene waiting for good.
    int ends = 0;
    for (auto [ev, n] : b.scene().actionEvents)
        ends += ev == actionEvent::hide && n == -1;
    EXPECT_EQ(ends, 2) << "each pulse ends once";
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(walked, 1);
}

TEST(Motion, ASquashOfACellEmptiedInPlaceEndsWithoutTouchingWhatStandsThereNow)
{
    BoardPlan s;
    s.elems = {"R"};
    Board b(s);
    grid& e = b.at(1, 1);
    int landed = 0;
    e.dropEndAction(
        b.data(), [&] { ++landed; }, nullptr);
    // The cell object stays and only its content goes. When the squash ends, the callback still
    // has to run for whoever waits on it, but the state moved must not be written onto the emptied
    // cell.
    e.clearEnd(b.tiles().getLayer("object"));
    framesUntil(
        b, [] { return false; }, 30);
    EXPECT_EQ(landed, 1) << "the end is still delivered";
    EXPECT_EQ(e.getState(), elmeState::nor) << "the emptied cell is not marked as landed";
}

TEST(Motion, AStepHasStartedOnlyOnceTheTileLeftItsStart)
{
    BoardPlan s;
    s.elems = {".", "R"};
    Board b(s);
    grid& e = onStep(b, 1, 2, 0, kCell);
    EXPECT_FALSE(e.isAlrStartMove());
    e.move(b.data(), false);
    EXPECT_TRUE(e.isAlrStartMove());
}

// --- the driver ---

TEST(Driver, ShowsAFallFrameByFrameAndEndsTheTurnOnceEverythingLanded)
{
    BoardPlan s;
    // R falls one row and rests on B at (1,2); Y falls two rows and rests on the bottom R at
    // (2,3). The different lengths make the turn wait for the slower one.
    s.elems = {"RY..", "....", "B...", "RRYR"};
    Board b(s);
    b.scene().enableFallDriver();
    fallDriver& d = *b.scene().driver();
    b.scene().runFrame();
    EXPECT_FALSE(d._isInit) << "the settle's fall pass found falls";
    b.scene().runFrame();
    EXPECT_EQ(d._state, gameState::moving);
    // The board is ahead of the picture: R already belongs to (1,2) while its tile is still moving
    // there, so the elements alone do not tell whether a fall has ended.
    EXPECT_TRUE(b.at(1, 2)._nodePos) << "the tile is under way, not yet on its cell";
    ASSERT_TRUE(b.scene().runUntilIdle(600)) << b.scene().busyReason();
    EXPECT_GT(b.scene().frame(), 10) << "falls take frames";
    EXPECT_EQ(b.draw(), (std::vector<std::string>{"....", "R...", "BY..", "RRYR"}));
    EXPECT_TRUE(d._isInit);
    EXPECT_EQ(b.scene().turnsEnded, 1);
    EXPECT_EQ(d._state, gameState::nor);
    EXPECT_TRUE(d._endPosList.empty());
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y) {
            // At rest every element has to be back to normal, without a separate node position,
            // and with its tile drawn in its own cell. A leftover in any of these would carry into
            // the next turn.
            if (b.at(x, y).isClear())
                continue;
            EXPECT_EQ(b.at(x, y).getState(), elmeState::nor);
            EXPECT_FALSE(b.at(x, y)._nodePos);
            EXPECT_EQ(b.tiles().getLayer("object")->getGid(x - 1, y - 1), b.at(x, y).getGid());
        }
    EXPECT_EQ(d.recoveries, 0);
}

TEST(Driver, AnElementEmptiedWhileItFallsLeavesTheStepEndListsAndTheTurnStillEnds)
{
    // Taken by a blast on its way down: its step can never end, so its handle must go.
    BoardPlan s;
    s.elems = {"RY..", "....", "B...", "RRYR"};
    Board b(s);
    b.scene().enableFallDriver();
    fallDriver& d = *b.scene().driver();
    b.scene().runFrame();
    b.scene().runFrame();
    grid& falling = b.at(1, 2);
    ASSERT_TRUE(falling._nodePos);
    ASSERT_FALSE(d._endPosList.empty());
    // A copy, taken before the cell is emptied, so the comparison after the next frame shows
    // whether the tile was still moved.
    const auto under = *falling._nodePos;
    falling.clearEnd(b.tiles().getLayer("object"));
    b.scene().runFrame();
    EXPECT_EQ(*falling._nodePos, under) << "an emptied cell's tile is not moved on";
    ASSERT_TRUE(b.scene().runUntilIdle(600)) << b.scene().busyReason();
    EXPECT_TRUE(d._endPosList.empty());
    EXPECT_EQ(d.recoveries, 0);
    // Only R is missing. Y was falling at the same time and still reaches (2,3), so emptying one
    // faller does not disturb the other.
    EXPECT_EQ(b.draw(), (std::vector<std::string>{"....", "....", "BY..", "RRYR"}));
}

TEST(Driver, OneMoverPerCellAndTheLowerOfTwoStraightFallersGoesFirst)
{
    BoardPlan s;
    s.elems = {"....", "....", "....", "RRYR"};
    Board b(s);
    b.scene().enableFallDriver();
    fallDriver& d = *b.scene().driver();
    b.scene().runFrame();
    // The driver has to be at rest first; a fall pass of its own could otherwise change the two
    // steps that are set up by hand below.
    ASSERT_TRUE(d._isInit);
    // Two tiles stepping straight from (1, 1) into (1, 2): the lower leads, the other is re-planned.
    GridPtr upper = b.data().getElemList().ptr(1, 1);
    GridPtr lower = b.data().getElemList().ptr(1, 2);
    const auto end = b.data().cellPosition(1, 2);
    // The upper tile is 40 pixels above the shared end and the lower one 10. At 12 pixels a frame
    // the lower arrives within a single frame, so one call is enough to tell the two apart.
    for (auto [g, y] : {std::pair{upper, end.second + 40}, std::pair{lower, end.second + 10}}) {
        g->setType(elmeType::A);
        g->setState(elmeState::moving);
        g->_nodePos = std::make_pair(0.0, y);
        g->setEndPos(end.first, end.second);
        g->_onX = 1;
        g->_onY = 1;
        g->bingNode();
        g->setCurNodePos(0, end.second + 40);
        // Both handles go into the list under the same end point, which is how the driver sees
        // that two tiles want one cell.
        d._endPosList.add(end, g->ref());
        b.tiles().getLayer("object")->setGid(0, g->getY() - 1, kElemFirst);
    }
    b.scene().runFrame();
    EXPECT_EQ(lower->nodePosition().second, end.second) << "the lower moved";
    EXPECT_EQ(upper->nodePosition().second, end.second + 40) << "the upper held";
    EXPECT_FALSE(upper->getEndX()) << "its step was cancelled, to be chosen again";
}

TEST(Driver, APortalEntryWhoseExitCannotReceiveGivesNoStep)
{
    BoardPlan s;
    s.elems = {"R.", "..", ".Y"};
    s.portals = {{"in", 1, 1, 1, 2, 3}};
    Board b(s);
    b.scene().enableFallDriver();
    fallDriver& d = *b.scene().driver();
    GridPtr e = b.data().getElemList().ptr(1, 1);
    // Below the entry (1,2) is free and so is the diagonal (2,2), so an ordinary step would be
    // possible. A blocked portal must hold the element and not let it slip past.
    d.findDropPos(*e, 1, 1);
    EXPECT_FALSE(e->getEndX()) << "the exit (2,3) holds Y at rest; no straight or diagonal try either";
}

TEST(Driver, APendingPortalToTheRightTriesTheLowerRightFirst)
{
    BoardPlan s;
    // The box at (2,2) blocks the straight fall and both lower diagonals are free, so only the
    // order in which they are tried decides.
    s.elems = {".R.", ".x.", "..."};
    Board b(s);
    b.scene().enableFallDriver();
    fallDriver& d = *b.scene().driver();
    GridPtr e = b.data().getElemList().ptr(2, 1);
    // The pending portal target is in column 3, to the right of the element's column 2, and that
    // turns the usual order round.
    e->_needAfterPortal = {{3, 3}};
    d.findDropPos(*e, 2, 1);
    ASSERT_TRUE(e->getEndX());
    EXPECT_EQ(e->getMoveDis(), elmeChange::right);
    e->_needAfterPortal.clear();
    // Called without arguments this drops the chosen step, so the second search starts from the
    // same situation and differs only in the missing portal target.
    e->setEndPos();
    d.findDropPos(*e, 2, 1);
    EXPECT_EQ(e->getMoveDis(), elmeChange::left) << "level with its cell: left first";
}

// A tile still on its way through a cell must not find it taken for good by one that got there
// sooner: B's slide is one step, R's fall three; the spawn's new element is one step from the
// portal's exit, Y's passage longer.
TEST(Driver, NoTileRestsInACellAnotherTileHasStillToPass)
{
    BoardPlan slide;
    // B at (2,2) has boxes below and to its right, so its one way is the diagonal into (1,3). R
    // needs that cell on its way from (1,1) to (1,4), so B must wait until R has passed.
    slide.elems = {"R.x.", ".Bx.", ".xx.", ".x..", "RRYR"};
    BoardPlan portal;
    portal.elems = {"....", "R...", "Y...", "RRYR"};
    // The entry is (1,3), where Y stands, and the exit is (2,1). Y then has to fall through (2,2),
    // the spawn point, to reach (2,3).
    portal.portals = {{"in", 1, 1, 3, 2, 1}};
    portal.spawns = {{2, 2, {}}};
    portal.fallCube = {301003, 301006};
    portal.fallProb = {0.5, 0.5};
    for (auto [what, plan] :
        {std::pair{"a slide past a falling tile", &slide}, {"a refill before a portal", &portal}}) {
        // The refills are random, so the portal board is not compared as a whole; only the place
        // where Y comes to rest is fixed.
        Board b(*plan);
        b.scene().enableFallDriver();
        ASSERT_TRUE(b.scene().runUntilIdle(600)) << what << ": " << b.scene().busyReason();
        EXPECT_EQ(b.scene().driver()->recoveries, 0) << what;
        if (plan == &slide)
            EXPECT_EQ(b.draw(), (std::vector<std::string>{"..x.", "..x.", "Bxx.", "Rx..", "RRYR"}))
                << "B slid on once R had passed";
        else
            EXPECT_EQ(b.mapIdAt(2, 3), 1) << "Y came out of the portal first and rests lowest";
    }
}

// A new element of column 1 slides into (2,2) and rests at (2,3) on Y; once Y has fallen it falls
// on, its tile not yet moved. The spawn point sitting at (2,2) must leave (2,3) to it: a new
// element there, one step from its cell, would stand in the way of the tile for good.
TEST(Driver, AnElementThatRestedAndFallsOnKeepsTheCellItRestedInFromANeighbouringSpawnPoint)
{
    BoardPlan s;
    s.elems = {"..", "..", "..", ".Y", ".."};
    s.spawns = {{1, 1, {}}, {2, 2, {}, 3}};
    Board b(s);
    b.scene().enableFallDriver();
    b.scene().runFrame();
    // Read after one frame, before the rest of the run fills the column; -1 is what a cell without
    // an element reads.
    EXPECT_EQ(b.mapIdAt(2, 3), -1) << "left for the next pass";
    ASSERT_TRUE(b.scene().runUntilIdle(600)) << b.scene().busyReason();
    EXPECT_EQ(b.scene().driver()->recoveries, 0);
}

TEST(Driver, ATileOneRowShortOfStraightRoomTakesItsDiagonalWhileTheLastCellBelongsToAnother)
{
    // R's tile stands at (3,1), R's cell is (1,4): after a straight step only the diagonal into
    // (2,3) would be left.
    for (auto [board, dir] : {std::pair{std::vector<std::string>{"...", "...", ".B.", "R.."}, elmeChange::left},
             {std::vector<std::string>{"...", "...", "...", "R.."}, elmeChange::down}}) {
        BoardPlan s;
        s.elems = board;
        Board b(s);
        b.scene().enableFallDriver();
        GridPtr e = b.data().getElemList().ptr(1, 4);
        // The coordinates passed in are those of the tile, (3,1), and not of the element's own
        // cell. The search has to plan from where the tile is drawn towards (1,4).
        b.scene().driver()->findDropPos(*e, 3, 1);
        ASSERT_TRUE(e->getEndX());
        EXPECT_EQ(e->getMoveDis(), dir) << (dir == elmeChange::left ? "B's tile could shut (2,3) first"
                                                                    : "(2,3) stays free");
    }
}

TEST(Driver, WhenEveryFallerWaitsTheRecoveryRunsInThatFrameAndPlayGoesOn)
{
    BoardPlan s;
    s.elems = {"....", "Yx..", "BY..", "RRYR"};
    Board b(s);
    b.scene().enableFallDriver();
    fallDriver& d = *b.scene().driver();
    ASSERT_TRUE(b.scene().runUntilIdle(100)) << b.scene().busyReason();
    ASSERT_TRUE(d._isInit);
    // B's tile stands two cells up, above resting Y and a box: it has nowhere to step.
    grid& e = b.at(1, 3);
    e.setState(elmeState::moving);
    // The tile gets a position away from its cell but no end to move to. It counts as a faller
    // without a step, and since it is the only one, no other tile can free the way for it.
    e._nodePos = b.data().cellPosition(1, 1);
    b.scene().runFrame();
    EXPECT_EQ(d.recoveries, 1);
    EXPECT_FALSE(e._nodePos) << "the tile is back on its cell";
    ASSERT_TRUE(b.scene().runUntilIdle(100)) << b.scene().busyReason();
    // The recovery puts the tile back and so removes its own cause; a second one would mean that
    // the board was still taken for stuck.
    EXPECT_EQ(d.recoveries, 1) << "once, not every frame";
    EXPECT_EQ(b.draw(), (std::vector<std::string>{"....", "Yx..", "BY..", "RRYR"}));
}

TEST(Driver, TheIdleHintShowsAfterFiveQuietSecondsAndTheEndShowSkipsItselfAfterThirty)
{
    BoardPlan s;
    s.elems = {"RRYR"};
    Board b(s);
    int hints = 0, skips = 0;
    FallDriverHooks hooks;
    // The driver is built here with its own hooks, so the test sees its hints and skips directly.
    // Only the search for falls goes through to the scene.
    hooks.checkSpace = [&] { return b.scene().checkSpace(std::nullopt, std::nullopt); };
    hooks.idleRemindAction = [&](const IdleHint&) { ++hints; };
    hooks.skipBattleEndAction = [&](bool autoSkip) { skips += autoSkip; };
    fallDriver own(b.data(), hooks);
    // The first update settles the board, and quiet time counts from there. The 300 updates that
    // follow add up to five seconds at 60 a second, and the hint needs one more.
    own.update(1.0 / 60);
    ASSERT_TRUE(own._isInit);
    for (int f = 0; f < 300; ++f)
        own.update(1.0 / 60);
    EXPECT_EQ(hints, 0) << "not at exactly 5 s";
    own.update(1.0 / 60);
    EXPECT_EQ(hints, 1);
    own.setIdleTIme();
    own.update(1.0 / 60);
    EXPECT_EQ(hints, 1) << "the count starts again";
    own._state = gameState::stop;
    // Giving the timer a value starts the countdown, and it is empty again after the skip. Thirty
    // seconds are 1800 updates, so 1799 must not skip.
    own._endAutoTime = 0.0;
    for (int f = 0; f < 1799; ++f)
        own.update(1.0 / 60);
    EXPECT_EQ(skips, 0);
    own.update(1.0 / 60);
    // The extra update takes up rounding in the summed sixtieths, and it also shows that the skip
    // is not sent twice.
    own.update(1.0 / 60);
    EXPECT_EQ(skips, 1) << "also while the battle is stopped";
    EXPECT_FALSE(own._endAutoTime);
}

} // namespace
} // namespace board::test

namespace board::test {
namespace {

TEST(Driver, AColumnReleaseAskedWhileTheBattleAnimatesIsKeptNotDropped)
{
    BoardPlan s;
    s.elems = {"....", "....", "....", "RRYR"};
    s.spawns = {{1, 1, {}}};
    Board b(s);
    b.scene().enableFallDriver();
    fallDriver& d = *b.scene().driver();
    ASSERT_TRUE(b.scene().runUntilIdle(600)) << b.scene().busyReason();
    // Queue two new elements in column 1 by hand, the first falling, the second held.
    auto& queue = b.data().globals.newElemList[1];
    // Row 2 is queued before row 1, because the front of the queue is let go first and the lower
    // element has to make room for the one above.
    for (int y : {2, 1}) {
        GridPtr n = b.data().makeDropElem(301002);
        auto [px, py] = b.data().cellPosition(1, y);
        n->changPosUpdate(1, y, px, py);
        // This state marks an element as held in its column's queue until a release lets it go, so
        // the test at the end looks for its absence.
        n->setState(elmeState::reMoved);
        b.data().getElemList().set(1, y, n);
        queue.push_back(n);
    }
    // Set by hand so that the request below meets a state in which no fall pass may run. It has to
    // be stored, since the element that asked will not ask again.
    d._state = gameState::onAction;
    EXPECT_FALSE(b.scene().checkSpace(11.6, 1).has_value()) << "no pass while the battle animates";
    EXPECT_EQ(d.keptReleases(), 1u);
    EXPECT_EQ(queue.size(), 2u);
    d._state = gameState::moving;
    // One frame in the moving state takes the stored request up. It lets exactly one element go,
    // so the queue shrinks from two to one and the upper element stays held.
    b.scene().runFrame();
    EXPECT_EQ(d.keptReleases(), 0u);
    EXPECT_EQ(queue.size(), 1u) << "let go once the state allows it";
    EXPECT_NE(b.at(1, 2).getState(), elmeState::reMoved) << "the first of the column has been let go";
}

} // namespace
} // namespace board::test
