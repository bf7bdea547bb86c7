// Swaps and shapes: what a swap clears and which special it makes where, and the cascade scan's
// shapes and holders.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/board/BoardFixture.h"

namespace board::test {
namespace {

/// A 6 x 5 board of a checkerboard filler (never matches), with R placed at the given cells.
BoardPlan shape(std::vector<std::pair<int, int>> reds, std::vector<std::pair<int, int>> yellows = {})
{
    BoardPlan s;
    for (int y = 1; y <= 5; ++y) {
        std::string row;
        // Letters alternate by the parity of x + y, so direct neighbours always differ and neither
        // a line nor a 2 x 2 square can form from the filler.
        for (int x = 1; x <= 6; ++x)
            row += (x + y) % 2 ? 'O' : 'P';
        s.elems.push_back(row);
    }
    // Cells count from 1 and the strings from 0, hence the - 1. Yellows are placed after reds, so
    // a cell given in both lists ends up yellow.
    for (auto [x, y] : reds)
        s.elems[size_t(y - 1)][size_t(x - 1)] = 'R';
    for (auto [x, y] : yellows)
        s.elems[size_t(y - 1)][size_t(x - 1)] = 'Y';
    return s;
}

// Counts over the 6 x 5 board that shape builds. A cell that turned into a special is not clear,
// so a swapped group of four that makes a bomb counts as 3.
int clearedCount(Board& b)
{
    int n = 0;
    for (int x = 1; x <= 6; ++x)
        for (int y = 1; y <= 5; ++y)
            n += b.at(x, y).isClear();
    return n;
}

TEST(Swap, ThatMatchesClearsAndTakesAMove)
{
    Board b(shape({{1, 3}, {2, 3}, {3, 4}}, {{3, 3}}));
    // The four numbers are the mover's x and y, then the target's. This trial must leave the board
    // as it was, because the real swap follows on the same board.
    ASSERT_TRUE(b.data().isChangeElem({3, 4, 3, 3}, true));
    EXPECT_TRUE(b.scene().swap(3, 4, 3, 3));
    // The board starts with 20 moves, and the matching swap costs one.
    EXPECT_EQ(b.data().getStep(), 19);
    EXPECT_EQ(clearedCount(b), 3);
    EXPECT_TRUE(b.at(1, 3).isClear() && b.at(2, 3).isClear() && b.at(3, 3).isClear());
    EXPECT_EQ(b.mapIdAt(3, 4), 1) << "the partner moved to the mover's cell";
    // The layer counts from 0, so (2, 2) is the cleared cell (3, 3).
    EXPECT_EQ(b.tiles().getLayer("object")->getGid(2, 2), 0) << "the tile layer follows the model";
}

TEST(Swap, ThatMatchesNothingIsPlayedBackAndCostsNothing)
{
    // After the swap, row 3 has reds at 1, 3 and 4. The filler at 2 breaks the line, so only two
    // stand together and nothing matches.
    Board b(shape({{1, 3}, {4, 3}, {3, 4}}, {{3, 3}}));
    const auto before = b.draw();
    EXPECT_FALSE(b.data().isChangeElem({3, 4, 3, 3}, true));
    EXPECT_EQ(b.draw(), before) << "the trial swaps back";
    EXPECT_FALSE(b.scene().swap(3, 4, 3, 3));
    EXPECT_EQ(b.draw(), before);
    EXPECT_EQ(b.data().getStep(), 20);
    ASSERT_FALSE(b.scene().scores.empty());
    EXPECT_EQ(b.scene().scores.back(), 0);
    // The moving mark must be taken off after the swap is played back, or the cell would stay
    // marked as moving.
    EXPECT_FALSE(b.at(3, 4).isOnMOve_);
}

// One swap and its outcome. reds leaves out the mover, which the test adds at from, and cleared
// does not count the cell that becomes a special, so a group of n that makes one has n - 1.
struct ShapeCase {
    const char* name;
    std::vector<std::pair<int, int>> reds;
    std::pair<int, int> from, to; ///< the R at `from` moves onto the Y at `to`
    int special;                  ///< map id at `to` after the swap; -1: cleared
    int cleared;
};

// ctest names the case, not its bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class SwapShapes : public ::testing::TestWithParam<ShapeCase> {};

// The yellow at the target cell is carried to the mover's old place, so it takes no part in the
// group. The special must appear where the moved red lands, not elsewhere in the line.
TEST_P(SwapShapes, MakeTheirSpecialAtTheMovedElement)
{
    const ShapeCase& c = GetParam();
    auto reds = c.reds;
    reds.push_back(c.from);
    Board b(shape(reds, {c.to}));
    ASSERT_TRUE(b.scene().swap(c.from.first, c.from.second, c.to.first, c.to.second));
    EXPECT_EQ(b.mapIdAt(c.to.first, c.to.second), c.special);
    EXPECT_EQ(clearedCount(b), c.cleared);
}

// Crossing lines share one cell: L has 3 + 3 - 1 = 5 reds and makes fiveAFive, cross and L3x4 have
// 6 and make sevenASeven, fourAndFour has 7 and makes alikeColor. A straight six still makes only
// fiveAFive on a swap. In squareBeatsRowOfFour the two reds at (3, 2) and (4, 2) stay on the
// board, as only the square is used.
INSTANTIATE_TEST_SUITE_P(Shapes, SwapShapes,
    ::testing::Values(ShapeCase{"line3", {{1, 3}, {2, 3}}, {3, 4}, {3, 3}, -1, 3},
        ShapeCase{"line4", {{1, 3}, {2, 3}, {4, 3}}, {3, 4}, {3, 3}, elmeChangeGid::threeAThree, 3},
        ShapeCase{"line5", {{1, 3}, {2, 3}, {4, 3}, {5, 3}}, {3, 4}, {3, 3}, elmeChangeGid::fiveAFive, 4},
        ShapeCase{"line6", {{1, 3}, {2, 3}, {4, 3}, {5, 3}, {6, 3}}, {3, 4}, {3, 3}, elmeChangeGid::fiveAFive, 5},
        ShapeCase{"square", {{1, 2}, {1, 3}, {2, 3}}, {2, 1}, {2, 2}, elmeChangeGid::paperPlane, 3},
        ShapeCase{"squareBeatsRowOfFour", {{1, 2}, {1, 3}, {2, 3}, {3, 2}, {4, 2}}, {2, 1}, {2, 2},
            elmeChangeGid::paperPlane, 3},
        ShapeCase{"L", {{3, 1}, {3, 2}, {4, 3}, {5, 3}}, {2, 3}, {3, 3}, elmeChangeGid::fiveAFive, 4},
        ShapeCase{"T", {{2, 3}, {4, 3}, {3, 4}, {3, 5}}, {3, 2}, {3, 3}, elmeChangeGid::fiveAFive, 4},
        ShapeCase{"cross", {{3, 1}, {3, 2}, {3, 4}, {4, 3}, {5, 3}}, {2, 3}, {3, 3}, elmeChangeGid::sevenASeven, 5},
        ShapeCase{"L3x4", {{3, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 3}}, {2, 3}, {3, 3}, elmeChangeGid::sevenASeven, 5},
        ShapeCase{"fourAndFour", {{3, 1}, {3, 2}, {3, 4}, {4, 3}, {5, 3}, {6, 3}}, {2, 3}, {3, 3},
            elmeChangeGid::alikeColor, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Swap, SpecialsNeverLineUpAndDogPathsNeverMatch)
{
    BoardPlan s = shape({{1, 1}, {2, 1}, {3, 1}});
    s.elems[2] = "pppOPO";
    // The dog path lies on the middle one of three reds, so it breaks the row from both sides. Row
    // 3 holds three equal specials that must not form a line either.
    s.covers = {".d....", "......", "......", "......", "......"};
    Board b(s);
    EXPECT_FALSE(eliminateLogic::canMatch(&b.at(1, 3), &b.at(2, 3), &b.data()));
    EXPECT_FALSE(eliminateLogic::canMatch(&b.at(1, 1), &b.at(2, 1), &b.data())) << "the partner stands on a dog path";
    EXPECT_FALSE(eliminateLogic::canMatch(&b.at(2, 1), &b.at(3, 1), &b.data())) << "the element stands on a dog path";
    EXPECT_TRUE(eliminateLogic::eliminate(b.data().getElemList(), b.data()).empty());
}

/// The cascade rule over the whole board, after elements have fallen.
class Cascade : public ::testing::Test {
protected:
    // Runs the scan directly with no swap before it, so no moved element exists to decide where a
    // special goes.
    ClearSet scan(Board& b) { return eliminateLogic::eliminate(b.data().getElemList(), b.data()); }
};

TEST_F(Cascade, RowOfFourGivesItsBombToTheElementThatFell)
{
    Board b(shape({{1, 3}, {2, 3}, {3, 3}, {4, 3}}));
    // This mark makes (3, 3) the holder. Without it the bomb would go to the leftmost uncovered
    // cell, (1, 3).
    b.at(3, 3)._isOnActivityPoint = true;
    // The returned set includes the cell that becomes the special, so a row of four gives 4 here,
    // where the swap tests count 3 cleared cells.
    EXPECT_EQ(scan(b).size(), 4u);
    EXPECT_EQ(b.mapIdAt(3, 3), elmeChangeGid::threeAThree);
    EXPECT_EQ(b.data().getContinuation(), 1);
}

TEST_F(Cascade, RowOfFourHolderSkipsCoversThenTakesTheRightmost)
{
    BoardPlan s = shape({{1, 3}, {2, 3}, {3, 3}, {4, 3}});
    // The cover on (1, 3) passes the bomb on to (2, 3). Once all four cells are covered, no
    // uncovered one is left and the last cell, (4, 3), takes it.
    s.covers = {"......", "......", "i.....", "......", "......"};
    Board one(s);
    scan(one);
    EXPECT_EQ(one.mapIdAt(2, 3), elmeChangeGid::threeAThree);
    s.covers[2] = "iiii..";
    Board all(s);
    scan(all);
    EXPECT_EQ(all.mapIdAt(4, 3), elmeChangeGid::threeAThree);
}

TEST_F(Cascade, PlusFoundFromTheRowEndClearsOnlyTheRow)
{
    // The scan goes through columns from the left, so it meets the row at its end (1, 3) before
    // the crossing at (2, 3). It takes the three in the row, and the reds above and below are then
    // too few to match.
    Board b(shape({{1, 3}, {2, 3}, {3, 3}, {2, 2}, {2, 4}}));
    ClearSet set = scan(b);
    EXPECT_EQ(set.size(), 3u);
    EXPECT_FALSE(set.count(ClearKey(2, 2)) || set.count(ClearKey(2, 4)));
    for (auto& [k, c] : set)
        EXPECT_EQ(c->getSpecialType(), 0) << k.text();
}

TEST_F(Cascade, RowOfFiveCrossedAtItsThirdCellIsCut)
{
    Board b(shape({{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {3, 2}, {3, 4}}));
    ClearSet set = scan(b);
    // Of the seven reds, the five taken are (1, 3), (2, 3), (3, 3) and the two above and below the
    // crossing. The row's tail at x 4 and 5 stays.
    EXPECT_EQ(set.size(), 5u);
    EXPECT_EQ(b.mapIdAt(3, 3), elmeChangeGid::fiveAFive);
    EXPECT_FALSE(set.count(ClearKey(4, 3)) || set.count(ClearKey(5, 3)));
}

TEST_F(Cascade, LShapeMakesAFiveBombAtTheCorner)
{
    Board b(shape({{1, 3}, {2, 3}, {3, 3}, {3, 4}, {3, 5}}));
    EXPECT_EQ(scan(b).size(), 5u);
    EXPECT_EQ(b.mapIdAt(3, 3), elmeChangeGid::fiveAFive);
}

// A group found by the scan. cleared is the size of the returned set with the holder included, and
// a special of 0 means the group makes none.
struct CascadeCase {
    const char* name;
    std::vector<std::pair<int, int>> reds;
    std::pair<int, int> holder;
    int special;
    size_t cleared;
};

// ctest names the case, not its bytes.
void PrintTo(const CascadeCase& c, std::ostream* os) { *os << c.name; }

class CascadeShapes : public ::testing::TestWithParam<CascadeCase> {};

// Builds the board with the group already in place and scans once; the holder depends only on the
// shape and the order in which the scan reaches it.
TEST_P(CascadeShapes, MakeTheirSpecialAtTheirHolder)
{
    const CascadeCase& c = GetParam();
    Board b(shape(c.reds));
    ClearSet set = eliminateLogic::eliminate(b.data().getElemList(), b.data());
    EXPECT_EQ(set.size(), c.cleared);
    EXPECT_EQ(b.at(c.holder.first, c.holder.second).getSpecialType(), c.special);
}

// A straight six makes sevenASeven here, unlike on a swap. The holder of a straight line is where
// the scan meets it first: the left end of a row, but the bottom cell of a column, as column5
// shows with (2, 5). Groups with a crossing put the special on the crossing cell.
INSTANTIATE_TEST_SUITE_P(Shapes, CascadeShapes,
    ::testing::Values(CascadeCase{"line3", {{1, 5}, {2, 5}, {3, 5}}, {1, 5}, 0, 3},
        CascadeCase{
            "line4GoesToTheLeftmostUncovered", {{1, 5}, {2, 5}, {3, 5}, {4, 5}}, {1, 5}, elmeChangeGid::threeAThree, 4},
        CascadeCase{"line5", {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}, {1, 5}, elmeChangeGid::fiveAFive, 5},
        CascadeCase{"line6", {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}, {1, 5}, elmeChangeGid::sevenASeven, 6},
        CascadeCase{"column5", {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}, {2, 5}, elmeChangeGid::fiveAFive, 5},
        CascadeCase{
            "TFoundFromTheBarsEnd", {{1, 5}, {2, 5}, {3, 5}, {2, 4}, {2, 3}}, {2, 5}, elmeChangeGid::fiveAFive, 5},
        CascadeCase{
            "TFromItsStem", {{1, 3}, {2, 3}, {3, 3}, {3, 4}, {3, 5}, {3, 2}}, {3, 3}, elmeChangeGid::sevenASeven, 6},
        CascadeCase{"L3x4", {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {4, 4}, {4, 5}}, {4, 3}, elmeChangeGid::sevenASeven, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cascade, SquareMakesAPlaneAndNothingElseClearsOnAQuietBoard)
{
    Board b(shape({{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
    EXPECT_EQ(scan(b).size(), 4u);
    // Which of the four cells holds the plane is left open; the test only asks that there is
    // exactly one.
    int planes = 0;
    for (int x = 2; x <= 3; ++x)
        for (int y = 2; y <= 3; ++y)
            planes += b.mapIdAt(x, y) == elmeChangeGid::paperPlane;
    EXPECT_EQ(planes, 1);
    Board quiet(shape({}));
    EXPECT_TRUE(scan(quiet).empty());
    EXPECT_EQ(quiet.data().getContinuation(), 0);
}

/// The scan as it read the board before it kept a picture of it: the group search from every
/// cell in the scan's order, then the specials the groups took set off.
ClearSet cellByCellScan(eliminateData& d)
{
    CellGrid& list = d.getElemList();
    ClearSet result;
    // The order is part of the result: columns from left to right, each from the bottom up. A
    // group found earlier marks its cells, which changes what later searches can take.
    for (int x = 1; x <= list.width(); ++x)
        for (int y = list.height(); y >= 1; --y)
            for (auto& [k, c] : eliminateLogic::checkBlockGroup(list.ptr(x, y), list, d))
                result[k] = c;
    // The cells are copied out first because the loop below adds to result. Only specials taken by
    // the groups are set off here, not those that the effects add.
    std::vector<GridPtr> before;
    for (auto& [k, c] : result)
        before.push_back(c);
    for (const GridPtr& c : before)
        if (c->isCanClick() && !c->getChangeObj())
            for (auto& [k, v] : d.triggerSpecEff(c->getX(), c->getY(), false))
                result[k] = v;
    return result;
}

/// Every cell's kind and marks, as the scan leaves them.
std::vector<std::string> marks(Board& b)
{
    std::vector<std::string> out;
    // Covers 6 x 6 cells, the size of the random boards below, not the 6 x 5 of shape. The text
    // form lets a failed comparison print the differing cells.
    for (int x = 1; x <= 6; ++x)
        for (int y = 1; y <= 6; ++y) {
            const grid& c = b.at(x, y);
            out.push_back(std::to_string(c.getGid()) + "/" + std::to_string(c.getState()) + "/"
                + std::to_string(c.getChecked()) + "/" + std::to_string(c.getSpecialType()) + "/"
                + std::to_string(c.getChangeObj()));
        }
    return out;
}

// The scan reads the board from a picture it takes again round each group it finds: on random
// boards with few colours (long lines, crosses, squares, groups that touch), specials, dog paths,
// covers and cells already taken, checked or moving, it finds what a group search from every
// cell finds and leaves every cell as that search does.
TEST_F(Cascade, FindsWhatAGroupSearchFromEveryCellFinds)
{
    // A fixed seed gives the same 400 boards on every run, so the round number in a failure
    // message is enough to find the board again.
    SeededRandom pick(17);
    const char letters[] = "RYBGptcf..";
    int groups = 0;
    for (int round = 0; round < 400; ++round) {
        BoardPlan plan;
        // The number of colours goes round 2, 3 and 4. Fewer colours give longer lines and more
        // groups that touch.
        const int colours = 2 + round % 3;
        for (int y = 0; y < 6; ++y) {
            std::string row;
            for (int x = 0; x < 6; ++x) {
                const int r = pick.uniform(0, 19);
                // Sixteen of the twenty possible draws give a colour, so about four cells in five
                // can match.
                row += r < 16 ? letters[r % colours] : letters[4 + r % 6];
            }
            plan.elems.push_back(row);
        }
        plan.covers = std::vector<std::string>(6, "......");
        for (int n = pick.uniform(0, 3); n > 0; --n)
            plan.covers[size_t(pick.uniform(0, 5))][size_t(pick.uniform(0, 5))] = "idh"[pick.uniform(0, 2)];
        // The marks are drawn once and kept in a list, so that both boards get exactly the same
        // ones. Drawing them per board would make the two differ.
        std::vector<std::array<int, 3>> flags;
        for (int n = pick.uniform(0, 4); n > 0; --n)
            flags.push_back({pick.uniform(1, 6), pick.uniform(1, 6), pick.uniform(0, 2)});
        // Two boards from one plan, since either search changes the cells it visits and they
        // cannot share a board.
        Board scanned(plan), searched(plan);
        for (Board* b : {&scanned, &searched})
            for (auto [x, y, kind] : flags) {
                grid& c = b->at(x, y);
                if (kind == 0)
                    c.setChecked(true);
                else if (kind == 1)
                    c.setState(elmeState::clearing);
                else
                    c.isOnMOve_ = true;
            }
        const ClearSet got = scan(scanned);
        const ClearSet want = cellByCellScan(searched.data());
        std::vector<std::string> gotKeys, wantKeys;
        for (auto& [k, c] : got)
            gotKeys.push_back(k.text());
        for (auto& [k, c] : want)
            wantKeys.push_back(k.text());
        ASSERT_EQ(gotKeys, wantKeys) << "round " << round;
        // Equal keys are not enough: later passes read the marks, so states, checked flags and new
        // specials must also agree cell by cell.
        ASSERT_EQ(marks(scanned), marks(searched)) << "round " << round;
        ASSERT_EQ(scanned.data().getContinuation(), searched.data().getContinuation()) << "round " << round;
        groups += scanned.data().getContinuation();
    }
    // Guards against a test that passes on boards without matches: the 400 rounds must find more
    // than one group each on average.
    EXPECT_GT(groups, 400) << "most boards hold a group or more";
}

} // namespace
} // namespace board::test
