// The per-move stage mechanics at the end of a move: conveyor belts carry their plates and what
// stands on them, the river shifts one cell downstream, and each animated step closes the bracket
// it opened before the move settles.
#include <gtest/gtest.h>

#include "tests/game/board/BoardFixture.h"

namespace board::test {
namespace {

void runFrames(Board& b, int n) {
    for (int i = 0; i < n; ++i) b.scene().runFrame();
}

BoardPlan riverPlan() {
    BoardPlan s;
    s.levelType = levelType::river;
    s.elems = {"RYBG", "GBGR", "BGRY"};
    s.floors = {"rrrr", "....", "...."};
    s.riverIn = {{1, 1}};
    s.riverOut = {{4, 1}};
    return s;
}

TEST(River, ShiftsEveryCellOneDownstreamDropsTheExitAndFillsTheEntry) {
    Board b(riverPlan());
    b.scene().enableFallDriver();
    GridPtr onExit = b.data().getElemList().ptr(4, 1);
    b.data().onsSpeTrigList["x4y1"] = onExit;
    b.data().catBallList.push_back(onExit);
    b.data().triggerStageAttri();
    EXPECT_EQ(b.scene().bracket, 1);
    runFrames(b, 40);
    EXPECT_EQ(b.scene().bracket, 0) << "the river closed its bracket";
    const std::string row = b.draw()[0];
    EXPECT_EQ(row.substr(1), "RYB") << "each river cell holds what its upstream neighbour held";
    EXPECT_TRUE(row[0] == 'R' || row[0] == 'Y') << "a new element from the river table at the entry: " << row;
    EXPECT_FALSE(b.data().onsSpeTrigList.count("x4y1")) << "the element that left takes nothing with it";
    EXPECT_TRUE(b.data().catBallList.empty());
    for (int x = 1; x <= 4; ++x) {
        EXPECT_EQ(b.at(x, 1).getX(), x);
        EXPECT_EQ(b.tiles().getLayer("object")->getGid(x - 1, 0), b.at(x, 1).getGid());
    }
}

TEST(River, AnEmptyRiverCellFlowsLikeAnElement) {
    BoardPlan s = riverPlan();
    s.elems = {"R.BG", "GBGR", "BGRY"};
    Board b(s);
    b.data().triggerStageAttri();
    runFrames(b, 40);
    EXPECT_EQ(b.draw()[0].substr(1), "R.B");
}

TEST(River, TheMoveSettlesOnlyOnceTheRiverHasEnded) {
    Board b(riverPlan());
    b.scene().enableFallDriver();
    ASSERT_TRUE(b.scene().runUntilIdle(200));
    const int turns = b.scene().turnsEnded;
    b.scene().moveStarted();
    b.scene().moveEndEvent();
    EXPECT_EQ(b.scene().turnsEnded, turns) << "the river's bracket is open";
    EXPECT_FALSE(b.scene().isIdle());
    ASSERT_TRUE(b.scene().runUntilIdle(200)) << b.scene().busyReason();
    EXPECT_EQ(b.scene().turnsEnded, turns + 1);
    const std::string shifted = b.draw()[0];
    b.scene().moveEndEvent();
    EXPECT_EQ(b.draw()[0], shifted) << "the mechanics run once per move";
}

TEST(Belts, ALoopOfTwoSwapsWhatStandsOnItAndRenamesNothingAway) {
    BoardPlan s;
    s.elems = {"RYB", "GRY", "BYR"};
    s.floors = {"...", "><.", "..."};
    Board b(s);
    ASSERT_TRUE(b.tiles().hasNamedPicture("coveyImgx1y2"));
    ASSERT_TRUE(b.tiles().hasNamedPicture("coveyImgx2y2"));
    auto moved = b.data().trigger_conveyorBelt();
    ASSERT_TRUE(moved && *moved);
    EXPECT_EQ(b.scene().bracket, 1);
    runFrames(b, 40);
    EXPECT_EQ(b.scene().bracket, 0);
    EXPECT_EQ(b.draw()[1], "RGY") << "the arrivals are not overwritten by the empty cells left behind";
    EXPECT_TRUE(b.tiles().hasNamedPicture("coveyImgx1y2"));
    EXPECT_TRUE(b.tiles().hasNamedPicture("coveyImgx2y2"));
    for (int x = 1; x <= 2; ++x) {
        EXPECT_EQ(b.at(x, 2).getX(), x);
        EXPECT_FALSE(b.at(x, 2)._onConveyorBeltAc);
        EXPECT_EQ(b.at(x, 2).getState(), elmeState::nor);
        EXPECT_EQ(b.tiles().getLayer("object")->getGid(x - 1, 1), b.at(x, 2).getGid());
    }
}

TEST(Belts, APlateMovesOnAndItsNameFollowsIt) {
    BoardPlan s;
    s.elems = {"RYB", "G.Y", "BYR"};
    s.floors = {"...", ">..", "..."};
    Board b(s);
    auto moved = b.data().trigger_conveyorBelt();
    ASSERT_TRUE(moved && *moved);
    runFrames(b, 40);
    EXPECT_EQ(b.draw()[1], ".GY");
    EXPECT_TRUE(b.tiles().hasNamedPicture("coveyImgx2y2"));
    EXPECT_FALSE(b.tiles().hasNamedPicture("coveyImgx1y2"));
    EXPECT_EQ(b.scene().bracket, 0);
}

TEST(Belts, ALevelWithoutBeltsRunsItsOtherMechanicsAtOnce) {
    BoardPlan s;
    s.elems = {"RYB"};
    Board b(s);
    EXPECT_FALSE(b.data().trigger_conveyorBelt().has_value());
    b.data().triggerStageAttri();
    EXPECT_EQ(b.scene().bracket, 0);
}

} // namespace
} // namespace board::test
