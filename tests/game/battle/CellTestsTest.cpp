// Whether a cell takes a falling picture now: the fall driver's cell test, on a played board.
#include "tests/game/battle/BattleTest.h"

namespace battle::testing {
namespace {

namespace es = board::elmeState;

// Each test sets one cell's fields by hand and asks canReceive directly, without running frames in
// between.
class CellTests : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        ASSERT_NE(startBattle(1), nullptr);
        ASSERT_TRUE(runUntilIdle());
        // Needs the idle board from the line before: stopping earlier could leave pictures in
        // mid-fall.
        battle().gameStop(); // the driver must not move what the tests arrange
    }
    // The result is dereferenced unchecked, so (x, y) must be a cell of the board.
    board::grid& at(int x, int y) { return *data().getElemByXY(x, y); }
    bool receives(int x, int y, bool upperCheck) { return battle().driver()->canReceive(x, y, upperCheck); }
};

TEST_F(CellTests, ByTheStateOfTheCellsOwnElement)
{
    EXPECT_FALSE(receives(4, 5, false)) << "an element at rest";
    at(4, 5).setState(es::reMoved);
    EXPECT_TRUE(receives(4, 5, false)) << "a queued refill";
    // Back at rest, so that the next answer comes from the clearing and not from reMoved.
    at(4, 5).setState(es::nor);
    at(4, 5).setOnClear();
    EXPECT_TRUE(receives(4, 5, false)) << "a cleared element";
    EXPECT_FALSE(receives(0, 5, false)) << "outside the columns";
    EXPECT_FALSE(receives(4, 99, false)) << "below the rows";
}

TEST_F(CellTests, AnElementFallingTowardsItsCellLeavesItFreeUntilItArrives)
{
    board::grid& e = at(4, 5);
    e.setState(es::moving);
    // y grows upwards, so 30 more is above the cell, and the picture still has that way to fall.
    e._nodePos = std::make_pair(e.getPositionX(), e.getPositionY() + 30);
    EXPECT_TRUE(receives(4, 5, false)) << "its picture is still above";
    // Without _nodePos the picture counts as standing at the cell's own position.
    e._nodePos.reset();
    EXPECT_FALSE(receives(4, 5, false)) << "its picture has arrived";
    e._needAfterPortal.emplace_back(4, 7);
    EXPECT_TRUE(receives(4, 5, false)) << "portal exits still ahead";
}

TEST_F(CellTests, TheUpperCellCheckRefusesACellThePictureAboveAlreadyStandsIn)
{
    board::grid& e = at(4, 5);
    board::grid& above = at(4, 4);
    e.setState(es::moving);
    // The cell's own picture is below it, so the cell itself is free and only the picture above
    // can cause a refusal.
    e._nodePos = std::make_pair(e.getPositionX(), e.getPositionY() - 30); // falling away
    above.setState(es::moving);
    above._onX = 4;
    above._onY = 5;
    EXPECT_FALSE(receives(4, 5, true));
    EXPECT_TRUE(receives(4, 5, false));
}

TEST_F(CellTests, ACoveredCellTakesNothingUnlessTheCoverIsHoney)
{
    board::grid* top = data().topList.get(4, 5);
    ASSERT_TRUE(top && !top->empty());
    const int first = data().getFirstIdByName(board::tileLayerName::top).value_or(1);
    // Cleared, the cell would take a picture, so the refusal below can come only from the cover.
    at(4, 5).setOnClear();
    top->setGid(first + 1);
    // setGid alone is not enough: the type is worked out again from the new gid here.
    top->initType();
    EXPECT_FALSE(receives(4, 5, false));
    // elmeGid values count from the tileset's first id, so that id is added to get the tile's gid.
    top->setGid(first + board::elmeGid::honey);
    top->initType();
    EXPECT_TRUE(receives(4, 5, false));
}

} // namespace
} // namespace battle::testing
