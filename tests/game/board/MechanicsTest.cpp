// The per-move stage mechanics at the end of a move: conveyor belts carry their plates and what
// stands on them, the river shifts one cell downstream, moles come up and hop, the walker
// advances, the boss attacks, is hit and dies, cat balls eat, hit dogs run, oil spills, honey
// spreads and beams raise counts; each animated step closes the bracket it opened.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/board/BoardFixture.h"

namespace board::test {
namespace {

void runFrames(Board& b, int n)
{
    for (int i = 0; i < n; ++i)
        b.scene().runFrame();
}

// Row strings run top down and their characters left to right, so elems[y - 1][x - 1] is cell (x,
// y). The river is the whole top row, entering at (1,1) and leaving at (4,1); the two rows below
// carry no river.
BoardPlan riverPlan()
{
    BoardPlan s;
    s.levelType = levelType::river;
    s.elems = {"RYBG", "GBGR", "BGRY"};
    s.floors = {"rrrr", "....", "...."};
    s.riverIn = {{1, 1}};
    s.riverOut = {{4, 1}};
    return s;
}

TEST(River, ShiftsEveryCellOneDownstreamDropsTheExitAndFillsTheEntry)
{
    BoardPlan s = riverPlan();
    s.elems[0][3] = 'U'; // a number beam: the build lists it among the step-end triggers
    Board b(s);
    b.scene().enableFallDriver();
    // The handle is taken before the shift, because afterwards the element can no longer be
    // reached through its cell. Looking the handle up at the end is what proves that it is gone.
    const CellRef onExit = b.data().getElemList().get(4, 1)->ref();
    ASSERT_EQ(b.data().getSpcTrigList().at("x4y1"), onExit);
    // Putting the exit element on the ball list as well makes a second list name it, next to the
    // trigger list, so dropping it from the board alone would not be enough.
    b.data().catBalls.addBall(onExit);
    b.data().triggerStageAttri();
    // Checked before the first frame: the bracket opens inside the trigger call itself, so a
    // settle tried in the same frame already finds it open.
    EXPECT_EQ(b.scene().bracket, 1);
    runFrames(b, 40);
    EXPECT_EQ(b.scene().bracket, 0) << "the river closed its bracket";
    // R Y B U becomes ? R Y B: U leaves at (4,1) and the entry gets a random element. That is why
    // the first letter is checked apart from the other three.
    const std::string row = b.draw()[0];
    EXPECT_EQ(row.substr(1), "RYB") << "each river cell holds what its upstream neighbour held";
    EXPECT_TRUE(row[0] == 'R' || row[0] == 'Y') << "a new element from the river table at the entry: " << row;
    EXPECT_EQ(b.data().findCell(onExit), nullptr) << "the element that left is named by no list";
    for (int x = 1; x <= 4; ++x) {
        // The shift has to update three things together: the slot, the coordinates stored in the
        // cell and the drawn tile. Layer positions count from 0, cells from 1, hence x - 1 and 0.
        EXPECT_EQ(b.at(x, 1).getX(), x);
        EXPECT_EQ(b.tiles().getLayer("object")->getGid(x - 1, 0), b.at(x, 1).getGid());
    }
}

TEST(River, AnEmptyRiverCellFlowsLikeAnElement)
{
    BoardPlan s = riverPlan();
    // The hole at (2,1) has to arrive at (3,1): R . B G becomes ? R . B. Were empty cells skipped,
    // R and B would end up side by side.
    s.elems = {"R.BG", "GBGR", "BGRY"};
    Board b(s);
    b.data().triggerStageAttri();
    runFrames(b, 40);
    EXPECT_EQ(b.draw()[0].substr(1), "R.B");
}

TEST(River, ACellEmptiedDuringItsShiftFlowsOnEmpty)
{
    // A flight can land on a river cell while the river moves it; the shift still ends whole.
    Board b(riverPlan());
    b.data().triggerStageAttri();
    // Y is emptied after the shift has started and before any frame has run. Its slot still
    // travels from (2,1) to (3,1), so R Y B G ends as ? R . B.
    b.data().getElemList().get(2, 1)->clearEnd(b.tiles().getLayer("object"));
    runFrames(b, 40);
    EXPECT_EQ(b.scene().bracket, 0);
    EXPECT_EQ(b.draw()[0].substr(1), "R.B");
    for (int x = 1; x <= 4; ++x)
        EXPECT_EQ(b.at(x, 1).getX(), x) << "one cell per slot";
}

TEST(River, APathThatLoopsIsCutWhereItMeetsItselfAndTheBracketCloses)
{
    BoardPlan s = riverPlan();
    s.elems = {"RY..", "GB..", "BGRY"};
    // The river cells form a closed two by two square and the exit at (4,3) lies off it, so a walk
    // along the river comes back to its own cells without ever meeting the exit.
    s.floors = {"rr..", "rr..", "...."};
    s.riverOut = {{4, 3}};
    Board b(s);
    // Cleared after the board is built, so that the message looked for below can only come from
    // the trigger.
    logLines().clear();
    b.data().triggerStageAttri();
    runFrames(b, 40);
    EXPECT_EQ(b.scene().bracket, 0);
    EXPECT_TRUE(logged("river path loops back"));
}

TEST(River, TheMoveSettlesOnlyOnceTheRiverHasEnded)
{
    Board b(riverPlan());
    b.scene().enableFallDriver();
    // The board is first brought to rest, so the turn count read next is a fixed base and the one
    // added later belongs to this move.
    ASSERT_TRUE(b.scene().runUntilIdle(200));
    const int turns = b.scene().turnsEnded;
    b.scene().moveStarted();
    // Ending the move starts the river, which holds its bracket open, so the turn count may not
    // rise in this call. It rises by one when the scene next comes to rest.
    b.scene().moveEndEvent();
    EXPECT_EQ(b.scene().turnsEnded, turns) << "the river's bracket is open";
    EXPECT_FALSE(b.scene().isIdle());
    ASSERT_TRUE(b.scene().runUntilIdle(200)) << b.scene().busyReason();
    EXPECT_EQ(b.scene().turnsEnded, turns + 1);
    const std::string shifted = b.draw()[0];
    // No moveStarted comes before this second end event, so the river must not shift the row
    // again.
    b.scene().moveEndEvent();
    EXPECT_EQ(b.draw()[0], shifted) << "the mechanics run once per move";
}

TEST(Belts, ALoopOfTwoSwapsWhatStandsOnItAndRenamesNothingAway)
{
    BoardPlan s;
    s.elems = {"RYB", "GRY", "BYR"};
    // The two belts face each other, so each one's target is the other's cell. Carried one after
    // the other, the second load would find its source overwritten; the swap G R to R G needs both
    // loads lifted first.
    s.floors = {"...", "><.", "..."};
    Board b(s);
    ASSERT_TRUE(b.tiles().hasNamedPicture("coveyImgx1y2"));
    ASSERT_TRUE(b.tiles().hasNamedPicture("coveyImgx2y2"));
    // The result has three readings: empty when the level has no belts, otherwise a flag for
    // whether something moved. Both parts are tested, because an empty result must not be
    // dereferenced.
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
        // The carry flag and the state must both be back to rest, or the cell would still count as
        // being carried after the bracket has closed.
        EXPECT_FALSE(b.at(x, 2)._onConveyorBeltAc);
        EXPECT_EQ(b.at(x, 2).getState(), elmeState::nor);
        EXPECT_EQ(b.tiles().getLayer("object")->getGid(x - 1, 1), b.at(x, 2).getGid());
    }
}

TEST(Belts, APlateMovesOnAndItsNameFollowsIt)
{
    BoardPlan s;
    s.elems = {"RYB", "G.Y", "BYR"};
    // A single belt at (1,2) points right onto a cell without one. Plate and load both go to
    // (2,2), so the picture named after x1y2 must be renamed to x2y2 and the old name must
    // disappear.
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

TEST(Belts, ALoadEmptiedDuringTheCarryMovesOnEmptyAndEverySlotHoldsOneCell)
{
    // A flight can land on a load while the belts carry it; the carry still ends whole.
    struct Case {
        const char* name;
        const char* row;
        const char* floor;
        const char* after;
    };
    // In both rows G at (1,2) is emptied under way. In the loop R still crosses to (1,2) and the
    // empty cell goes to (2,2), giving R . Y; in the line the empty cell moves on and leaves . .
    // Y.
    const Case cases[] = {
        {"loop", "GRY", "><.", "R.Y"}, // the load coming the other way fills the emptied one's slot
        {"line", "G.Y", ">..", "..Y"}, // nothing comes after it: its slot is left empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardPlan s;
        s.elems = {"RYB", c.row, "BYR"};
        s.floors = {"...", c.floor, "..."};
        Board b(s);
        auto moved = b.data().trigger_conveyorBelt();
        ASSERT_TRUE(moved && *moved);
        // The load is emptied between the start of the carry and its first frame, so the carry's
        // end meets a cell that no longer holds what it picked up.
        b.at(1, 2).clearEnd(b.tiles().getLayer("object"));
        runFrames(b, 40);
        EXPECT_EQ(b.scene().bracket, 0);
        EXPECT_EQ(b.draw()[1], c.after);
        // Addresses are compared, not contents: two slots sharing one cell object could draw the
        // same letters as a correct board, and a later change to one would show up in both.
        EXPECT_NE(&b.at(1, 2), &b.at(2, 2)) << "one cell per slot";
        for (int x = 1; x <= 3; ++x)
            EXPECT_EQ(b.at(x, 2).getX(), x);
    }
}

TEST(Belts, ALevelWithoutBeltsRunsItsOtherMechanicsAtOnce)
{
    BoardPlan s;
    s.elems = {"RYB"};
    Board b(s);
    // No value, as opposed to false, says that there are no belts at all. With nothing to wait
    // for, the following trigger call leaves the bracket at 0 without a single frame being run.
    EXPECT_FALSE(b.data().trigger_conveyorBelt().has_value());
    b.data().triggerStageAttri();
    EXPECT_EQ(b.scene().bracket, 0);
}

} // namespace
} // namespace board::test

namespace board::test {
namespace {

int countLetter(const std::vector<std::string>& rows, char c)
{
    int n = 0;
    for (const std::string& r : rows)
        n += int(std::count(r.begin(), r.end(), c));
    return n;
}

// The unnamed namespaces of one source file are the same namespace, so this helper needs a name
// other than runFrames; a second definition with the same signature would not compile.
void frames(Board& b, int n)
{
    for (int i = 0; i < n; ++i)
        b.scene().runFrame();
}

// The holes are at (2,2) and (4,3), and the element rows leave just these two cells empty. There
// are two moles for two holes, one appearing per move, so both are up after the second move.
BoardPlan molePlan()
{
    BoardPlan s;
    s.levelType = levelType::gophers;
    s.elems = {"RYBG", "G.YR", "BYR.", "YGBY"};
    s.floors = {"....", ".o..", "...o", "...."};
    s.target = "303001_5";
    s.typeFields = {{"Monster", 303001}, {"HoleNum", 2}, {"MonsterNum", 2}, {"AppearCd", 1}, {"CdStart", 0}};
    return s;
}

TEST(Moles, OneComesUpEachMoveUntilAllHaveAppearedThenTheyHop)
{
    Board b(molePlan());
    for (int move = 1; move <= 2; ++move) {
        b.data().triggerStageAttri();
        // A mole coming up is animated, so each of these moves opens one bracket, and it has to be
        // closed again before the next move is triggered.
        EXPECT_EQ(b.scene().bracket, 1) << "move " << move;
        frames(b, 30);
        EXPECT_EQ(b.scene().bracket, 0) << "move " << move;
        EXPECT_EQ(countLetter(b.draw(), 'm'), move);
        EXPECT_EQ(b.data().moles.getCurMonsterNum(), move);
    }
    // From the third move on no mole is left to appear. Three rounds of hopping check that the
    // count stays at two and that both hole cells still read map id 30 after each.
    for (int move = 3; move <= 5; ++move) {
        b.data().triggerStageAttri();
        frames(b, 60);
        EXPECT_EQ(b.scene().bracket, 0) << "move " << move;
        EXPECT_EQ(countLetter(b.draw(), 'm'), 2) << "all hop, none lost";
        EXPECT_EQ(b.at(2, 2).getMapId(), 30);
        EXPECT_EQ(b.at(4, 3).getMapId(), 30);
    }
}

// The walker starts at (1,1) and the goal is at (4,1), with the path along the whole top row.
// Control "301001_2" makes one step cost two collected 301001.
BoardPlan towerPlan()
{
    BoardPlan s;
    s.levelType = levelType::towerDe;
    s.elems = {"WRYE", "GBGR", "RGBY"};
    s.floors = {"wwww", "....", "...."};
    s.target = "301002_1";
    s.typeFields = {{"Control", "301001_2"}};
    return s;
}

TEST(Walker, AdvancesOneCellPerControlCountSwappingWhatStandsInItsWay)
{
    Board b(towerPlan());
    // Five collected at two per step give two steps and leave one: W R Y E becomes R W Y E, then R
    // Y W E. Each step swaps the walker with its neighbour, so no element is lost.
    b.data().walker.collect(301001, 5);
    b.data().triggerStageAttri();
    EXPECT_EQ(b.scene().bracket, 1);
    frames(b, 60);
    EXPECT_EQ(b.scene().bracket, 0);
    EXPECT_EQ(b.draw()[0], "RYWE") << "two steps; the elements it passed stand behind it";
    // The stand-in drops a tile on "claerElem" as the board view does: each passed element
    // still shows its own tile.
    for (int x = 1; x <= 3; ++x)
        EXPECT_EQ(b.data().objLayer()->getGid(x - 1, 0), b.at(x, 1).getGid()) << "the tile at " << cellKey(x, 1);
    // Only the steps taken are paid for, 5 - 2 * 2 = 1. The remainder stays in the list, and the
    // next trigger finds it below the price of a step.
    EXPECT_EQ(b.data().walker.getCollectList().at(301001), 1) << "the rest is kept for later moves";
    b.data().triggerStageAttri();
    frames(b, 60);
    EXPECT_EQ(b.draw()[0], "RYWE") << "one left over is not enough for a step";
}

TEST(Walker, TheStageStopsTakingMovesOnlyWhenTheWalkerArrives)
{
    Board b(towerPlan());
    // The target is a single 301002, so counting the element at (3,1) meets it. Winning then hangs
    // on the walker, which has not moved yet.
    b.data().updatetarget(b.at(3, 1));
    EXPECT_EQ(b.scene().triggerCompleteCount, 0) << "targets met, walker still on its way";
    EXPECT_FALSE(b.data().judgeIsWin());
    // Six at two per step are three steps, the distance from (1,1) to (4,1).
    b.data().walker.collect(301001, 6);
    b.data().triggerStageAttri();
    frames(b, 120);
    EXPECT_EQ(b.scene().bracket, 0);
    EXPECT_EQ(b.at(4, 1).getMapId(), 47) << "on the goal, with a step left over";
    EXPECT_TRUE(b.data().judgeIsWin());
    // Exactly one: completion is announced on arrival and is not repeated during the frames that
    // follow.
    EXPECT_EQ(b.scene().triggerCompleteCount, 1);
}

TEST(Walker, ReachingTheGoalTakesTheGoalsArmatureWithIt)
{
    Board b(towerPlan());
    ASSERT_TRUE(b.at(4, 1).judgeIsHaveAction()) << "the goal stands as an armature";
    b.data().walker.collect(301001, 6);
    b.data().triggerStageAttri();
    frames(b, 120);
    ASSERT_EQ(b.at(4, 1).getMapId(), 47);
    // The scan leaves out column 4, where the walker now stands. An armature anywhere in the other
    // three columns would be the goal's, carried back along the path by the last swap.
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 3; ++y)
            EXPECT_FALSE(b.at(x, y).judgeIsHaveAction()) << cellKey(x, y);
}

TEST(Walker, ABlockingCoverStopsTheWalkAndTheBracketStillCloses)
{
    BoardPlan s = towerPlan();
    // The cover lies on (3,1). Three steps are paid for, but the walker can take only the first
    // and stops at (2,1); the steps it cannot take must not keep the bracket open.
    s.covers = {"..i.", "....", "...."};
    Board b(s);
    b.data().walker.collect(301001, 6);
    b.data().triggerStageAttri();
    frames(b, 120);
    EXPECT_EQ(b.scene().bracket, 0);
    EXPECT_EQ(b.at(2, 1).getMapId(), 47);
}

// The boss fills the three by three block from (1,1) to (3,3), which leaves seven plain cells:
// column 4 down to row 3, and all of row 4. The attack text holds two groups, separated by a
// comma, the first laying two covers and the second one.
BoardPlan bossPlan()
{
    BoardPlan s;
    s.levelType = levelType::boss;
    s.elems = {"XbbR", "bbbY", "bbbR", "GYBY"};
    s.covers = {"....", "....", "....", "...."};
    s.target = "303050_1";
    s.typeFields = {{"Hp", 3}, {"Atk", "301401_2,301401_1"}, {"AtkCd", 2}, {"CdStart", 1}};
    return s;
}

TEST(Boss, AttacksOnItsCountdownsLayingCoversOnPlainColours)
{
    Board b(bossPlan());
    std::vector<int> attacks;
    for (int move = 1; move <= 5; ++move) {
        auto r = b.data().trigger_boss();
        // Comparing the optional with true passes over both an empty result, meaning no boss to
        // act, and false, meaning the countdown is still running.
        if (r == true)
            attacks.push_back(move);
        frames(b, 5);
        EXPECT_EQ(b.scene().bracket, 0) << "move " << move;
    }
    EXPECT_EQ(attacks, (std::vector<int>{1, 3, 5}));
    int ice = 0;
    // The plan starts without covers, so each one found was laid by an attack. A total of four for
    // attacks of 2, 1 and 1 also shows that no attack hit a cell that was already covered.
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y)
            ice += b.data().topList.get(x, y)->getGid() != 0;
    EXPECT_EQ(ice, 2 + 1 + 1) << "group one, then the last group for every later attack";
}

TEST(Boss, AnElementAttackLeavesNoCountOrBadgeOfTheColourItReplaced)
{
    BoardPlan s = bossPlan();
    // Seven elements for exactly seven plain cells, so every one of them is replaced and the
    // random choice of cells cannot change the outcome.
    s.typeFields["Atk"] = "301056_7";
    s.typeFields["CdStart"] = 0;
    Board b(s);
    const std::pair<int, int> kPlain[] = {{4, 1}, {4, 2}, {4, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
    for (auto [x, y] : kPlain) {
        // A count of 3 and a badge are planted on each cell, so anything carried over from the old
        // colour would show. A fresh element has count 1 and no badge.
        b.at(x, y).setNum(3);
        b.at(x, y).bindNumNode(std::make_shared<NumBadge>());
    }
    ASSERT_EQ(b.data().trigger_boss(), true);
    frames(b, 5);
    int boxes = 0;
    for (auto [x, y] : kPlain) {
        const grid& c = b.at(x, y);
        // Cells that were not replaced are passed over here; the total of seven after the loop
        // keeps that skip from hiding a missed cell.
        if (c.getMapId() != 56)
            continue;
        ++boxes;
        EXPECT_EQ(c.getNum(), 1) << cellKey(x, y);
        EXPECT_EQ(c.getNumNode(), nullptr) << cellKey(x, y);
        EXPECT_EQ(c.getCfgId(), 301056) << cellKey(x, y);
    }
    EXPECT_EQ(boxes, 7);
}

TEST(Boss, IsHitAndItsDeathIsWaitedForBeforeTheMoveSettles)
{
    Board b(bossPlan());
    b.data().trigger_hitBoss(1);
    EXPECT_EQ(b.scene().bossHitShown, 1);
    EXPECT_EQ(b.data().bossCell()->getBossHp(), 2);
    // A recorded hit is added to the next one: 3 - 1 = 2 after the first call, then 2 - 1 - 1 = 0
    // after the second, although both pass 1.
    b.data().recordHitBossNum();
    b.data().trigger_hitBoss(1);
    EXPECT_EQ(b.data().bossCell()->getBossHp(), 0);
    EXPECT_EQ(b.scene().bossHitShown, 1) << "the death, not a hit";
    EXPECT_FALSE(b.data().judgeIsWin()) << "the boss counts once its death has played";
    EXPECT_FALSE(b.scene().isIdle());
    // The hit points are already 0, but the death animation holds the bracket, so neither the win
    // nor the end of the move may come before it has played.
    EXPECT_EQ(b.scene().bracket, 1);
    frames(b, 40);
    EXPECT_TRUE(b.data().judgeIsWin());
    EXPECT_EQ(b.scene().bracket, 0);
    EXPECT_LE(b.scene().hideActionNum, 0);
    EXPECT_FALSE(b.data().trigger_boss().has_value()) << "a dead boss never attacks";
}

} // namespace
} // namespace board::test

namespace board::test {
namespace {

int countOf(const std::vector<std::string>& rows, char c)
{
    int n = 0;
    for (const std::string& r : rows)
        n += int(std::count(r.begin(), r.end(), c));
    return n;
}

void play(Board& b, int n)
{
    for (int i = 0; i < n; ++i)
        b.scene().runFrame();
}

TEST(CatBalls, EachEatsOneFreeElementOfItsColourAndNeverTheSameOne)
{
    BoardPlan s;
    // The balls stand at (1,1) and (4,1), and the only red is at (2,3), so both want the same
    // element and one has to go without.
    s.elems = {"CYBC", "GBGY", "YRBG"};
    Board b(s);
    ASSERT_EQ(b.data().catBalls.getCatBallList().size(), 2u);
    // The red carries a count of 3 so that taking it as a collected element would lower the target
    // number. That number must still be 30 at the end.
    b.at(2, 3).setNum(3);
    b.data().trigger_catBall();
    EXPECT_EQ(b.scene().bracket, 1) << "one bracket for the batch";
    play(b, 60);
    EXPECT_EQ(b.scene().bracket, 0);
    // One red on the board: one ball eats it, the other finds nothing and stays.
    const auto rows = b.draw();
    EXPECT_EQ(rows[2], "YCBG") << "the ball moved onto the red, which is gone, not collected";
    EXPECT_EQ(countOf(rows, 'C'), 2);
    EXPECT_EQ(countOf(rows, 'R'), 0);
    EXPECT_EQ(b.data().catBalls.getCatBallList().size(), 2u);
    // Eating moves a ball between cells, so its handle has to follow. Each handle must lead to a
    // cell that is a ball and that stands in the slot its own coordinates name.
    for (CellRef r : b.data().catBalls.getCatBallList()) {
        const grid* c = b.data().findCell(r);
        ASSERT_NE(c, nullptr) << "the list names the ball that ate, not the emptied cell it left";
        EXPECT_TRUE(c->isCat() && b.data().getElemByXY(c->getX(), c->getY()) == c);
    }
    EXPECT_EQ(b.data().getTargetList().at(301001).num, 30) << "eaten, not collected";
}

TEST(Dogs, AHitDogRunsAlongItsPathPreferringRightAndNeverOntoAnotherDog)
{
    BoardPlan s;
    s.elems = {"RYBG", "GBGY", "YRBG"};
    // The path runs along row 1 and also down to (1,2), so the dog at (1,1) could go right or
    // down. It goes right and stops at (3,1), because the other dog holds (4,1).
    s.covers = {"dddd", "d...", "...."};
    s.dogs = {"D..D", "....", "...."};
    Board b(s);
    ASSERT_EQ(b.data().dogs.getDogList().size(), 2u);
    // The cell object is followed, not the slot: it moves from (1,1) to (3,1), and its coordinates
    // are read from the same pointer afterwards.
    grid* runner = b.data().findCell(b.data().dogs.getDogList()[0]);
    ASSERT_NE(runner, nullptr);
    runner->isHit = true;
    b.data().trigger_dog();
    EXPECT_EQ(b.scene().bracket, 1);
    play(b, 120);
    EXPECT_EQ(b.scene().bracket, 0);
    EXPECT_EQ(runner->getX(), 3) << "right along the path, stopping short of the other dog";
    EXPECT_EQ(runner->getY(), 1);
    EXPECT_EQ(b.tiles().getLayer("top_obj")->getGid(0, 0), 0);
    EXPECT_NE(b.tiles().getLayer("top_obj")->getGid(2, 0), 0);
    // The run uses up the hit mark. Were it left set, the next trigger would send the dog running
    // again and open another bracket.
    EXPECT_FALSE(runner->isHit);
    b.data().trigger_dog();
    EXPECT_EQ(b.scene().bracket, 0) << "a dog that was not hit stays and opens nothing";
}

// A dog is hit where its cover is: one freed by the cover's clear steps down into the board, one
// whose cover stays is marked to run. Either plays its hit, counted, and the turn waits for it.
TEST(Dogs, AHitDogPlaysItsHitAndTheTurnWaitsForIt)
{
    struct Case {
        const char* name;
        std::string top;   // the covers of row 1
        std::string elems; // row 1
        bool stepsDown;    // the dog takes the element's place
        const char* after; // its armature once the hit has ended
    };
    const Case cases[] = {
        {"coverCleared", "i...", "RYBG", true, "wait"},
        {"coverStays", "2...", ".YBG", false, "byatk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardPlan s;
        s.elems = {c.elems, "GBGY", "YRBG"};
        s.covers = {c.top, "....", "...."};
        s.dogs = {"D...", "....", "...."};
        Board b(s);
        // A shared pointer, because in the first case the dog leaves the top list for the element
        // list, and the checks need the same object after the change.
        GridPtr dog = b.data().topObjList.ptr(1, 1);
        ASSERT_TRUE(dog && dog->judgeIsHaveAction());
        if (c.elems[0] != '.') {
            // The element is put by hand into the condition of one that is being cleared, tile
            // gone and state clearing. Its place can then be taken by the dog.
            b.at(1, 1).setGid(0);
            b.at(1, 1).setState(elmeState::clearing);
        }
        b.data().topList.get(1, 1)->setState(elmeState::clearing);
        b.scene().checkAllElemGid();

        EXPECT_EQ(b.data().getElemByXY(1, 1) == dog.get(), c.stepsDown);
        EXPECT_EQ(dog->isHit, !c.stepsDown);
        EXPECT_EQ(dog->_actionNode->playing, "byatk");
        EXPECT_EQ(b.scene().hideActionNum, 1) << "the hit is one running animation";
        // This local hides the helper function of the same name, so stepping goes through
        // runFrames. The checks at two frames before and two after the nominal end leave room for
        // rounding.
        const int frames = int(BattleServices::kCellHitSeconds * 60);
        runFrames(b, frames - 2);
        EXPECT_EQ(b.scene().hideActionNum, 1) << "still playing";
        runFrames(b, 4);
        EXPECT_EQ(b.scene().hideActionNum, 0);
        ASSERT_TRUE(dog->_actionNode);
        EXPECT_EQ(dog->_actionNode->playing, c.after);
    }
}

TEST(Oil, SpillsOnItsCountdownOnlyOntoClearableUncoveredElements)
{
    BoardPlan s;
    s.elems = {"TYBG", "GxGY", "YRBG"};
    s.covers = {"....", "....", "..i."};
    s.typeFields = {{"SpecialElement", "oil:0_2_3_3"}};
    Board b(s);
    ASSERT_EQ(b.data().oil.getOilTank().size(), 1u);
    // Counts the cells whose top cover reads map id 0, the value an oil stain has. The ice at
    // (3,3) reads 1 and is not counted.
    auto stains = [&] {
        int n = 0;
        for (int x = 1; x <= 4; ++x)
            for (int y = 1; y <= 3; ++y)
                n += b.data().topList.get(x, y)->getMapId() == 0;
        return n;
    };
    std::vector<int> spills;
    for (int move = 1; move <= 5; ++move) {
        const int before = stains();
        b.data().trigger_oilTank();
        play(b, 60);
        EXPECT_EQ(b.scene().bracket, 0) << "move " << move;
        // A spill is recognised by the stain count growing across one move. The bracket is checked
        // on every move, including those where the countdown only ticks.
        if (stains() > before)
            spills.push_back(move);
    }
    EXPECT_EQ(spills, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(b.data().topList.get(2, 2)->getGid(), 0) << "never on what cannot be cleared";
    EXPECT_EQ(b.data().topList.get(3, 3)->getMapId(), 1) << "never where a cover lies";
    EXPECT_EQ(b.data().topList.get(1, 1)->getGid(), 0) << "nor on the tank";
}

TEST(Honey, SpreadsOverTheThreeByThreeWhereNoCoverLies)
{
    BoardPlan s;
    s.elems = {"RYBG", "GHGY", "YRBG"};
    s.covers = {"i...", "....", "...."};
    Board b(s);
    // The source is the corner (1,1), so only four cells of its three by three lie on the board.
    // One of them has ice, and honey goes on the other three.
    eliminateLogic::triggerSpEff(TriggerRecord{303033, 1, 1, "elem_33"}, b.data());
    int honey = 0;
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 3; ++y) {
            const grid* t = b.data().topList.get(x, y);
            honey += t->getGid() != 0 && t->getMapId() == elmeGid::honey;
        }
    EXPECT_EQ(honey, 3) << "the corner source: (1,2), (2,1), (2,2); (1,1) keeps its ice";
    EXPECT_EQ(b.scene().bracket, 0);
    // Layer position (1,1) counts from 0 and is cell (2,2): the cover must be drawn, not just
    // entered in the list.
    EXPECT_NE(b.tiles().getLayer("top")->getGid(1, 1), 0);
}

TEST(Beams, RaiseTheCountsOfTheirLineToTheBoardsEdgePastGaps)
{
    BoardPlan s;
    s.elems = {"QR_Y", "GBGY", "YRBL"};
    Board b(s);
    eliminateLogic::triggerSpEff(TriggerRecord{303071, 1, 1, "elem_71"}, b.data());
    EXPECT_EQ(b.scene().bracket, 1);
    play(b, 40);
    EXPECT_EQ(b.scene().bracket, 0);
    EXPECT_GT(b.at(2, 1).getNum(), 1);
    // A raise adds between 1 and 3 to the starting count of 1, so the result is bounded on both
    // sides, not pinned to one number.
    EXPECT_LE(b.at(2, 1).getNum(), 4);
    EXPECT_GT(b.at(4, 1).getNum(), 1) << "past the gap";
    EXPECT_EQ(b.at(1, 2).getNum(), 1) << "only its own line";
    // The record points at (2,1), which holds a plain element. No frames are run before the check,
    // so a bracket opened by mistake would still be visible.
    eliminateLogic::triggerSpEff(TriggerRecord{303071, 2, 1, "elem_29"}, b.data());
    EXPECT_EQ(b.scene().bracket, 0) << "a cell without a beam's armature does nothing";
}

} // namespace
} // namespace board::test
