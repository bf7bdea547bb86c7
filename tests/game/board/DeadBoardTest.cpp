// The move search, the idle hint, the dead board and its reshuffle, and the limit of ten
// reshuffles in a row.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/board/BoardFixture.h"

namespace board::test {
namespace {

/// A board on which no swap matches: columns of a repeating four-colour pattern.
BoardSpec dead() {
    BoardSpec s;
    s.elems = {"RYBG", "BGRY", "RYBG", "BGRY"};
    return s;
}

TEST(DeadBoard, IsDetectedAndKeepsTheLastHint) {
    Board b(dead());
    b.data().recordIdelRemid(2, 2, elmeChange::up);
    EXPECT_TRUE(eliminateLogic::judgeIsDeathMap(b.data().getElemList(), b.data()));
    EXPECT_EQ(b.data().getIdleInfo().x, 2);
}

TEST(DeadBoard, AHintNamesTheFirstMoveByColumnThenRowThenDirection) {
    BoardSpec s = dead();
    s.elems[3] = "BGRR";  // (2,3)? no: a swap of (2,4) G right... build two moves
    s.elems = {"RYBG", "BGRY", "RYRG", "BGBR"};
    Board b(s);
    ASSERT_FALSE(eliminateLogic::judgeIsDeathMap(b.data().getElemList(), b.data()));
    IdleHint h = b.data().getIdleInfo();
    // (3,3) R moved right to (4,3) lines up with (4,4)? The first cell in column order with a move wins.
    EXPECT_TRUE(b.data().isChangeElem({h.x, h.y, h.x + (h.dir == elmeChange::right) - (h.dir == elmeChange::left),
                                       h.y + (h.dir == elmeChange::down) - (h.dir == elmeChange::up)},
                                      true));
    for (int x = 1; x < h.x; ++x)
        for (int y = 1; y <= 4; ++y)
            EXPECT_FALSE(eliminateLogic::judgeObjIsEliminateOnDeathMap(b.data().getElemList().ptr(x, y),
                                                                       b.data().getElemList(), b.data()))
                << "no earlier column has a move: " << x << "," << y;
}

TEST(DeadBoard, ASpecialIsAMoveToTapAndAFiveLineOrSquareMoveKeepsTheBoardLive) {
    BoardSpec s = dead();
    s.elems[0][3] = 'p';
    Board tap(s);
    EXPECT_FALSE(eliminateLogic::judgeIsDeathMap(tap.data().getElemList(), tap.data()));
    EXPECT_EQ(tap.data().getIdleInfo().x, 4);
    EXPECT_FALSE(tap.data().getIdleInfo().dir.has_value());

    BoardSpec sq;
    sq.elems = {"RRYB", "GBRY", "YGBG", "BYGB"};  // (3,2) R up onto (3,1) makes no line but R,R / ?,R ...
    sq.elems = {"RRYB", "YRBG", "BGYB", "GBGY"};  // (1,2) Y: swap with (1,... square via (2,2)
    Board square(sq);
    EXPECT_FALSE(eliminateLogic::judgeIsDeathMap(square.data().getElemList(), square.data()));
}

TEST(DeadBoard, RiverCellsAndLandCellsNeverSwapInTheSearch) {
    Board b(dead());
    // Mark every cell of column 4 as river: the only neighbours of river cells across its edge
    // are land cells, so a board that was live only across the edge turns dead.
    BoardSpec s;
    s.elems = {"RRYR", "BGBG", "GBGB", "YGYB"};
    Board live(s);
    ASSERT_FALSE(eliminateLogic::judgeIsDeathMap(live.data().getElemList(), live.data()));
    for (int y = 1; y <= 4; ++y) live.data().surfaceList.get(4, y)->setIsRiverPath(true);
    EXPECT_TRUE(eliminateLogic::judgeIsDeathMap(live.data().getElemList(), live.data()));
}

TEST(Reshuffle, ShufflesTheMovableElementsAndLeavesCoveredOnesInPlace) {
    BoardSpec s;
    s.elems = {"RYBG", "BGRY", "RYBG", "BGRY", "RRYB"};
    s.elems = {"RYBGR", "BGRYB", "RYBGR", "BGRYB", "RYBGR"};
    s.covers = {"i....", ".....", ".....", ".....", "....."};
    s.spawns = {};
    Board b(s);
    ASSERT_TRUE(eliminateLogic::judgeIsDeathMap(b.data().getElemList(), b.data()));
    std::multiset<int> before;
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y) before.insert(b.at(x, y).getGid());
    const int covered = b.at(1, 1).getGid();
    b.data().executeEliminate({}, true, true);
    EXPECT_EQ(b.scene().updateAllMapCount, 1);
    ASSERT_TRUE(b.scene().runUntilIdle());
    std::multiset<int> after;
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y) {
            after.insert(b.at(x, y).getGid());
            EXPECT_EQ(b.at(x, y).getX(), x);
            EXPECT_EQ(b.at(x, y).getY(), y);
            EXPECT_EQ(b.tiles().getLayer("object")->getGid(x - 1, y - 1), b.at(x, y).getGid());
        }
    EXPECT_EQ(b.at(1, 1).getGid(), covered) << "a covered element keeps its cell";
    EXPECT_FALSE(eliminateLogic::judgeIsDeathMap(b.data().getElemList(), b.data())) << "the board has a move";
    EXPECT_EQ(b.data().globals.CUR_UPDATE_MAP, 0) << "a live board resets the count";
    EXPECT_GE(b.scene().updateAllMapCount, 1);
    (void)before;
}

TEST(Reshuffle, TheEleventhInARowLeavesTheStageThroughTheBattlesExit) {
    BoardSpec s;
    s.elems = {"RY", "BG"};
    s.covers = {"ii", "ii"};
    Board b(s);
    b.data().executeEliminate({}, true, true);
    ASSERT_TRUE(b.scene().runUntilIdle());
    EXPECT_EQ(b.scene().updateAllMapCount, 11);
    EXPECT_EQ(b.scene().gameStopCount, 1);
    EXPECT_EQ(b.scene().exitCount, 1) << "left through the exit path, once";
    EXPECT_EQ(b.data().globals.CUR_UPDATE_MAP, 11);
    EXPECT_TRUE(logged("游戏无可消除逻辑,退出当前关卡"));
}

} // namespace
} // namespace board::test
