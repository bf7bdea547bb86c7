// The fall-and-refill pass: straight falls, diagonal slides with their look-ahead, drop portals,
// gaps, and spawn points refilling column by column from a seeded stream.
#include <gtest/gtest.h>

#include "tests/game/board/BoardFixture.h"

namespace board::test {
namespace {

// The pass result is dropped here, so a test that needs to tell a deferred pass from an idle one
// calls elemAi itself.
std::vector<std::string> fallAndSettle(Board& b)
{
    eliminateLogic::elemAi(b.data());
    b.scene().settleFalls();
    return b.draw();
}

TEST(Fall, ElementsDropStraightIntoTheEmptyCellsBelow)
{
    BoardPlan s;
    s.elems = {"RY", "..", "B.", ".."};
    Board b(s);
    // The result has three values: empty when the pass is deferred, true when something is on its
    // way, false when nothing has to fall. Hence the check for a value before the check of it.
    auto r = eliminateLogic::elemAi(b.data());
    ASSERT_TRUE(r && *r);
    EXPECT_EQ(b.at(1, 4).getState(), elmeState::moving) << "the driver shows the fall";
    ASSERT_TRUE(b.at(1, 4)._nodePos);
    // Heights grow upwards from the bottom row. B came from row 3 of 4, so its tile starts one
    // cell height up while the model already holds it in row 4.
    EXPECT_EQ(b.at(1, 4)._nodePos->second, 1 * kCell) << "its tile starts where it was shown";
    b.scene().settleFalls();
    EXPECT_EQ(b.draw(), (std::vector<std::string>{"..", "..", "R.", "BY"}));
    // Tile layers count from 0 and board cells from 1, so tile (0, 3) is cell (1, 4), where B
    // landed.
    EXPECT_EQ(b.tiles().getLayer("object")->getGid(0, 3), kElemFirst + 2) << "tile layer in line with the model";
    EXPECT_EQ(b.tiles().getLayer("object")->getGid(0, 0), 0);
    auto again = eliminateLogic::elemAi(b.data());
    EXPECT_TRUE(again && !*again) << "a settled board has nothing to fall";
}

// R at (2,1) is stopped by the box, slides to (1,2) and drops on to (1,3). Both lower corners are
// open, so the result depends on the order in which they are tried.
TEST(Fall, SlidesDiagonallyPastWhatCannotFall)
{
    BoardPlan s;
    s.elems = {".R.", ".x.", "..."};
    Board b(s);
    EXPECT_EQ(fallAndSettle(b), (std::vector<std::string>{"...", ".x.", "R.."}))
        << "down first, then the lower left before the lower right";
}

TEST(Fall, NoSlideIntoACellItsOwnColumnWillFill)
{
    BoardPlan s;
    s.elems = {".Y", "R.", "x."};
    Board b(s);
    EXPECT_EQ(fallAndSettle(b), (std::vector<std::string>{"..", "R.", "xY"}))
        << "Y above the target will fill it, so R does not slide";
    // Here Y drops to (1,3) and R follows to (1,2). Only then is R blocked from below, and it
    // slides to (2,3).
    BoardPlan t;
    t.elems = {"R.", "Yx", ".."};
    Board c(t);
    EXPECT_EQ(fallAndSettle(c), (std::vector<std::string>{"..", ".x", "YR"}))
        << "the box closes column 2 at the mover's row, so nothing else will fill (2,3)";
}

TEST(Fall, LookAheadRefusesASlideWhileASpawnPointFeedsTheTarget)
{
    BoardPlan s;
    s.elems = {"x.", "R.", "x."};
    s.spawns = {{2, 2, {}}};
    // A table with one entry makes every refill a G, so the expected board does not depend on the
    // seed.
    s.fallCube = {301004};
    s.fallProb = {1};
    Board b(s);
    auto d = fallAndSettle(b);
    EXPECT_EQ(d, (std::vector<std::string>{"xG", "RG", "xG"})) << "R stays; column 2 fills from its spawn point";
}

// R stands on a box, so (2,2) is its only way out. Both open cells of column 2 must end up with
// the new element instead.
TEST(Fall, ACellRightUnderASpawnPointIsFedEvenWhereThePointIsNoBoardCell)
{
    BoardPlan s;
    s.elems = {"R#", "x.", ".."};
    s.spawns = {{2, 2, {}, 2}};
    s.fallCube = {301004};
    s.fallProb = {1};
    Board b(s);
    fallAndSettle(b);
    EXPECT_EQ(b.mapIdAt(1, 1), 0) << "R does not slide into (2,2) ahead of the new element";
    EXPECT_EQ(b.mapIdAt(2, 2), 3);
    EXPECT_EQ(b.mapIdAt(2, 3), 3);
}

TEST(Fall, PassesOverAGapAndNeverRestsInIt)
{
    BoardPlan s;
    s.elems = {"R", "_", "_", "."};
    Board b(s);
    EXPECT_EQ(fallAndSettle(b), (std::vector<std::string>{".", "_", "_", "R"}));
}

// B enters at (1,2), leaves at (2,1) and drops to (2,4). The model holds it there right after the
// pass, while its tile still has to travel through the portal, which is why the entry is noted on
// the cell.
TEST(Fall, GoesThroughADropPortalOnceAndRemembersIt)
{
    BoardPlan s;
    s.elems = {"R.", "B.", "x.", ".."};
    s.portals = {{"in", 1, 1, 2, 2, 1}};
    Board b(s);
    eliminateLogic::elemAi(b.data());
    grid& moved = b.at(2, 4);
    EXPECT_EQ(moved.getMapId(), 2) << "B left through the portal and fell to the bottom";
    ASSERT_EQ(moved._needAfterPortal.size(), 1u);
    EXPECT_EQ(moved._needAfterPortal[0], std::make_pair(1, 2));
    EXPECT_TRUE(moved._isNotPPort.count("x1y2"));
    // R takes the same way to (2,3), finds B below it and slides to the lower left, ending at
    // (1,4).
    b.scene().settleFalls();
    EXPECT_EQ(b.draw(), (std::vector<std::string>{"..", "..", "x.", "RB"}))
        << "R follows through the portal and slides round the box into column 1";
}

// The entry is (1,1) and the exit (1,3), held by Y. The empty cell (1,2) right below R is no way
// down for it, so R goes to (2,2) and then (2,3).
TEST(Fall, APortalWithItsExitTakenHoldsTheElementButLetsItSlide)
{
    BoardPlan s;
    s.elems = {"R..", "...", "Y.."};
    s.portals = {{"in", 1, 1, 1, 1, 3}};
    Board b(s);
    EXPECT_EQ(fallAndSettle(b), (std::vector<std::string>{"...", "...", "YR."}))
        << "R may not fall straight from the entry while the exit is taken, but slides";
}

// Only the list of owed portals changes between the two checks. R stays on the entry throughout,
// so the answer turns on that list and not on the cell being occupied.
TEST(Fall, LookAheadThroughAPortalSkipsAnElementStillOwedItsPassage)
{
    BoardPlan s;
    s.elems = {"..", "R."};
    s.portals = {{"in", 1, 1, 2, 2, 1}};
    Board b(s);
    EXPECT_TRUE(eliminateLogic::isCanDrop_point(2, 1, b.data())) << "the exit is fed through the portal";
    // R's tile has yet to pass the entry it stands on: it does not feed the exit again.
    b.at(1, 2)._needAfterPortal = {{1, 2}};
    EXPECT_FALSE(eliminateLogic::isCanDrop_point(2, 1, b.data()));
}

TEST(Refill, SpawnPointsFillTheirColumnOneNewElementAfterAnother)
{
    BoardPlan s;
    s.elems = {"...", "...", "..."};
    s.spawns = {{1, 3, {}}};
    Board b(s);
    eliminateLogic::elemAi(b.data());
    auto& queue = b.data().globals.newElemList;
    ASSERT_EQ(queue.size(), 3u);
    // Three empty cells queue three elements for the column; one is released at once, which leaves
    // two.
    EXPECT_EQ(queue[1].size(), 2u) << "the first new element of a column is released by the pass";
    EXPECT_TRUE(b.data().globals.newELemSpeedList.count(1)) << "the column holds the rest";
    EXPECT_EQ(b.at(1, 1).getState(), elmeState::reMoved);
    EXPECT_FALSE(b.tiles().getLayer("object")->isTileVisible(0, 0)) << "queued elements wait hidden";
    // Passing a column releases the next element of that column alone, taking its queue from two
    // to one.
    auto release = eliminateLogic::elemAi(b.data(), 11.62016, 1);
    EXPECT_TRUE(release && *release);
    EXPECT_EQ(queue[1].size(), 1u);
    b.scene().settleFalls();
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 3; ++y)
            EXPECT_FALSE(b.at(x, y).isClear());
    // Columns that have run out are removed from the list, not kept as empty queues.
    EXPECT_TRUE(b.data().globals.newElemList.empty());
}

// With two ids, avoiding the previous one leaves a single choice, so after the first draw a column
// strictly alternates. That makes the rule checkable without knowing the seed's draws.
TEST(Refill, AFixedSeedGivesTheSameBoardAndEachDrawAvoidsTheOneBefore)
{
    BoardPlan s;
    s.elems = {"....", "....", "....", "...."};
    s.spawns = {{1, 4, {}}};
    s.fallCube = {301001, 301002};
    s.fallProb = {0.5, 0.5};
    Board a(s), b(s);
    EXPECT_EQ(fallAndSettle(a), fallAndSettle(b));
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y < 4; ++y)
            EXPECT_NE(a.at(x, y).getGid(), a.at(x, y + 1).getGid()) << "two-colour table: the avoided id alternates";
}

// The table's spNum counts calls of checkSpDownNum, not elements: with a value of 1 it still fills
// both cells, and one call then uses it up. The point is looked up at row 0, just above the board.
TEST(Refill, ASpawnPointsOwnTableRunsOutAfterItsTurns)
{
    BoardPlan s;
    s.elems = {".", "."};
    s.spawns = {{1, 1, {{"spElem", "301006"}, {"spRate", "1"}, {"spNum", "1"}, {"notDown", "1"}}}};
    Board b(s);
    fallAndSettle(b);
    EXPECT_EQ(b.mapIdAt(1, 1), 5);
    EXPECT_EQ(b.mapIdAt(1, 2), 5);
    EXPECT_TRUE(b.data().judgeIsHaveUpdatePos(1, 0));
    b.data().checkSpDownNum();
    EXPECT_FALSE(b.data().judgeIsHaveUpdatePos(1, 0)) << "with notDown the spawn point goes with its table";
}

TEST(Fall, APassOnAFullBoardStillTakesOverTheTilesOnTheirWay)
{
    BoardPlan s;
    s.elems = {"R", "Y"};
    Board b(s);
    grid& falling = b.at(1, 2);
    falling.setState(elmeState::moving);
    // The tile is shown 17 units above its cell, as if caught in mid-fall, while the model already
    // has it in place.
    falling.setPosition(falling.getPositionX(), falling.getPositionY() + 17);
    auto r = eliminateLogic::elemAi(b.data());
    ASSERT_TRUE(r && *r) << "nothing can move, yet a tile is still on its way";
    ASSERT_TRUE(falling._nodePos);
    EXPECT_EQ(falling._nodePos->second, falling.getPositionY()) << "it goes on from where it is shown";
    EXPECT_EQ(b.draw(), (std::vector<std::string>{"R", "Y"}));
}

// One cell flagged as being swapped holds up the whole pass. R keeps its place above an empty
// cell, and needCheckSpace records that a pass is still due.
TEST(Fall, DuringASwapThePassIsDeferredNotLost)
{
    BoardPlan s;
    s.elems = {"R", "."};
    Board b(s);
    b.at(1, 1).isOnMOve_ = true;
    EXPECT_FALSE(eliminateLogic::elemAi(b.data()).has_value());
    EXPECT_TRUE(b.data().needCheckSpace);
    EXPECT_EQ(b.mapIdAt(1, 1), 0);
}

} // namespace
} // namespace board::test
