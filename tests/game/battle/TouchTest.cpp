// The player's hand on the board: drags and their thresholds, taps and the selection, refused
// and undone swaps.
#include "tests/game/battle/BattleTest.h"

namespace battle::testing {
namespace {

// Each test starts on a settled stage, because a fatal failure in SetUp makes gtest skip the test
// body. The two helpers return 1-based board cells, or nullopt when the board offers no such pair,
// so a caller asserts the result before reading it.
class Touch : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        ASSERT_NE(startBattle(1), nullptr);
        ASSERT_TRUE(runUntilIdle());
    }
    /// A swap to the right that clears something.
    std::optional<BotMove> matchRight()
    {
        // Taps are skipped and only the rows are compared, so callers that press towards +x rely
        // on legalMoves naming the left cell first.
        for (const auto& m : legalMoves(battle()))
            if (!m.tap && m.y1 == m.y2)
                return m;
        return std::nullopt;
    }
    /// Two neighbours across whose swap clears nothing.
    std::optional<BotMove> noMatchRight()
    {
        board::CellGrid& list = data().getElemList();
        for (int y = 1; y <= list.height(); ++y)
            for (int x = 1; x < list.width(); ++x) {
                // x stops one short of the width, so x + 1 is still a column of the board.
                board::grid* a = list.get(x, y);
                board::grid* b = list.get(x + 1, y);
                if (!a || !b || a->empty() || b->empty() || a->isClear() || b->isClear() || a->isCanClick()
                    || b->isCanClick() || !view().canSwapPair(a, b, board::gameState::nor))
                    continue;
                // The probe below works on the live cells. Their move flags are saved around it
                // and put back, so a pair that was merely tried does not enter the test marked as
                // moving.
                const bool ma = a->isOnMOve_, mb = b->isOnMOve_;
                const bool clears = data().isChangeElem({x, y, x + 1, y}, true);
                a->isOnMOve_ = ma;
                b->isOnMOve_ = mb;
                if (!clears)
                    return BotMove{x, y, x + 1, y, false};
            }
        return std::nullopt;
    }
};

struct DragCase {
    const char* name;
    // The offset is from the pressed cell, so 0.5 is half a cell.
    float dx, dy; ///< in cells; right and down positive
    bool swaps;
};

class Drag : public Touch, public ::testing::WithParamInterface<DragCase> {};

// Half a cell from the touch start starts the swap; horizontal tests come first.
TEST_P(Drag, HalfACellFromTheStartSwaps)
{
    const DragCase c = GetParam();
    const auto m = matchRight();
    ASSERT_TRUE(m);
    // press leaves the finger down, so the swap is judged by the movement alone; the lift comes
    // after the checks.
    press(m->x1, m->y1, c.dx, c.dy);
    EXPECT_EQ(view().isSwapping(), c.swaps);
    if (c.swaps) {
        EXPECT_EQ(view()._onCurMoveDirection, board::elmeChange::right);
    }
    lift();
}

// The threshold is inclusive: 0.49 of a cell does nothing and 0.5 swaps. With 0.6 on both axes
// either direction would qualify, and the swap goes right.
INSTANTIATE_TEST_SUITE_P(Thresholds, Drag,
    ::testing::Values(DragCase{"JustShort", 0.49f, 0, false}, DragCase{"Half", 0.5f, 0, true},
        DragCase{"DiagonalGoesAcross", 0.6f, 0.6f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Touch, AFailedSwapShowsItsRefusalGoesBackAndSpendsNoMove)
{
    const auto m = noMatchRight();
    ASSERT_TRUE(m);
    const int steps = data().getStep();
    const int ga = data().getElemByXY(m->x1, m->y1)->getGid(), gb = data().getElemByXY(m->x2, m->y2)->getGid();
    drag(m->x1, m->y1, m->x2, m->y2);
    // The refusal effect is named after the first cell's key. It must be there straight after the
    // drag and gone once the board is idle, so the same lookup is made twice with opposite
    // results.
    EXPECT_NE(view().getTileMap()->getChildByName("change_eff" + board::cellKey(m->x1, m->y1)), nullptr);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(data().getStep(), steps);
    EXPECT_EQ(data().getElemByXY(m->x1, m->y1)->getGid(), ga);
    EXPECT_EQ(data().getElemByXY(m->x2, m->y2)->getGid(), gb);
    EXPECT_FALSE(data().getElemByXY(m->x1, m->y1)->isOnMOve_);
    EXPECT_EQ(view().getTileMap()->getChildByName("change_eff" + board::cellKey(m->x1, m->y1)), nullptr);
    EXPECT_EQ(tilesAgainstModel(), "");
}

TEST_F(Touch, ASwapEndingInAPortalTransitGoesBackAndLeavesTheLevelStateAlone)
{
    // The pair would match if left alone, so an unspent move and restored elements show that the
    // transit sent it back, not a missing match.
    const auto m = matchRight();
    ASSERT_TRUE(m);
    const int steps = data().getStep();
    const int ga = data().getElemByXY(m->x1, m->y1)->getGid(), gb = data().getElemByXY(m->x2, m->y2)->getGid();
    drag(m->x1, m->y1, m->x2, m->y2);
    // A transit runs over the swap's end: the driver, which would clear the flag, is held.
    battle().setState(board::gameState::stop, false);
    // The flag is up while the ten frames carry the swap to its end, and down again before the
    // state returns to nor, so the level goes on without a transit.
    data().globals.isHavePortAction = true;
    runFrames(10);
    data().globals.isHavePortAction = false;
    battle().setState(board::gameState::nor, false);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(data().getStep(), steps) << "no move spent";
    EXPECT_EQ(data().getElemByXY(m->x1, m->y1)->getGid(), ga);
    EXPECT_EQ(data().getElemByXY(m->x2, m->y2)->getGid(), gb);
    EXPECT_EQ(tilesAgainstModel(), "");
}

TEST_F(Touch, TappingACellThenItsNeighbourSwapsThemLikeADrag)
{
    const auto m = matchRight();
    ASSERT_TRUE(m);
    const int steps = data().getStep();
    tapCell(m->x1, m->y1);
    ASSERT_EQ(view().selection(), (std::pair<int, int>{m->x1, m->y1}));
    EXPECT_NE(view().getTileMap()->getChildByName("pickOnImg"), nullptr);
    tapCell(m->x2, m->y2);
    EXPECT_FALSE(view().selection());
    EXPECT_EQ(view().getTileMap()->getChildByName("pickOnImg"), nullptr);
    EXPECT_TRUE(view().isSwapping());
    ASSERT_TRUE(runUntilIdle());
    // Exactly one move is spent for the two taps.
    EXPECT_EQ(data().getStep(), steps - 1);
}

TEST_F(Touch, ATapTwoCellsAwayDropsTheSelection)
{
    tapCell(2, 2);
    ASSERT_TRUE(view().selection());
    // From (2,2) to (4,2) is two columns, so the cells are not neighbours and no swap can follow.
    tapCell(4, 2);
    EXPECT_FALSE(view().selection());
    EXPECT_FALSE(view().isSwapping());
}

TEST_F(Touch, WithNoMovesLeftADragSwapsNothingAndTheLiftShakes)
{
    const auto m = matchRight();
    ASSERT_TRUE(m);
    // The count is set on the model after the move was looked up. A press of one full cell is past
    // the drag threshold, so only the lack of moves can hold the swap back.
    data().step = 0;
    press(m->x1, m->y1, 1, 0);
    EXPECT_FALSE(view().isSwapping());
    lift();
    // Tile layers count from 0 and board cells from 1, hence the - 1 on both axes.
    auto sprite = view().getObjLayer()->getTileSprite(m->x1 - 1, m->y1 - 1);
    ASSERT_TRUE(sprite);
    runFrames(5);
    const auto home = view().getObjLayer()->getTilePosition({m->x1 - 1, m->y1 - 1});
    EXPECT_GT(sprite->getPositionX(), home.x) << "shaken towards the drag";
    // Five frames in, the sprite is off to the right; after twenty more it must be exactly home,
    // so a shake leaves no drift.
    runFrames(20);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), home.x);
}

TEST_F(Touch, ClaerElemTakesTheTileAndTheSelectionOfItsCell)
{
    tapCell(3, 4);
    ASSERT_TRUE(view().selection());
    // The board clears its element first, then asks for the tile to go.
    data().getElemByXY(3, 4)->setOnClear();
    battle().claerElem(3, 4);
    // Tile (2,3) is board cell (3,4).
    EXPECT_EQ(view().getObjLayer()->getTileGid(2, 3), 0u);
    EXPECT_FALSE(view().selection());
    EXPECT_EQ(view().getTileMap()->getChildByName("pickOnImg"), nullptr);
}

TEST_F(Touch, ClaerElemDropsTheTileWhateverTheCellHolds)
{
    // The board writes a cell's new tile after asking for the old one to go, never before.
    ASSERT_NE(view().getObjLayer()->getTileGid(2, 3), 0u);
    // Unlike the test above, the element is still in its cell here, and the tile goes all the
    // same.
    battle().claerElem(3, 4);
    EXPECT_EQ(view().getObjLayer()->getTileGid(2, 3), 0u);
}

TEST_F(Touch, NoTouchIsTakenOnceTheGameIsOver)
{
    battle().driver()->_isOver = true;
    const auto m = matchRight();
    ASSERT_TRUE(m);
    // The press is long enough to swap and the lift could end a tap, so both ways of acting on the
    // board are tried.
    press(m->x1, m->y1, 1, 0);
    EXPECT_FALSE(view().isSwapping());
    lift();
    EXPECT_FALSE(view().selection());
}

} // namespace
} // namespace battle::testing
