// The move search, the idle hint, the dead board and its reshuffle, and the limit of ten
// reshuffles in a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <tuple>

#include "game/board/MovePicker.h"
#include "game/board/detail/ProbeBoard.h"
#include "tests/game/board/BoardFixture.h"

namespace board::test {
namespace {

/// A board on which no swap matches: columns of a repeating four-colour pattern.
BoardPlan dead()
{
    BoardPlan s;
    s.elems = {"RYBG", "BGRY", "RYBG", "BGRY"};
    return s;
}

TEST(DeadBoard, IsDetectedAndKeepsTheLastHint)
{
    Board b(dead());
    b.data().recordIdelRemid(2, 2, elmeChange::up);
    EXPECT_TRUE(eliminateLogic::judgeIsDeathMap(b.data().getElemList(), b.data()));
    EXPECT_EQ(b.data().getIdleInfo().x, 2);
}

TEST(DeadBoard, TheHintNamesTheFirstMoveInColumnOrder)
{
    BoardPlan s = dead();
    s.elems[3] = "BRRY"; // (1,3) R down lines up row 4; (1,4) B up is the same swap, found later
    Board b(s);
    ASSERT_FALSE(eliminateLogic::judgeIsDeathMap(b.data().getElemList(), b.data()));
    IdleHint h = b.data().getIdleInfo();
    EXPECT_EQ(h.x, 1);
    EXPECT_EQ(h.y, 3);
    EXPECT_EQ(h.dir, elmeChange::down);
    EXPECT_EQ(b.draw()[3], "BRRY") << "the trial swaps leave the board as it was";
}

TEST(DeadBoard, ASpecialIsAMoveToTap)
{
    BoardPlan s = dead();
    s.elems[0][3] = 'p';
    Board tap(s);
    EXPECT_FALSE(eliminateLogic::judgeIsDeathMap(tap.data().getElemList(), tap.data()));
    EXPECT_EQ(tap.data().getIdleInfo().x, 4);
    EXPECT_EQ(tap.data().getIdleInfo().y, 1);
    EXPECT_FALSE(tap.data().getIdleInfo().dir.has_value());
}

TEST(DeadBoard, RiverCellsAndLandCellsNeverSwapInTheSearch)
{
    BoardPlan s = dead();
    s.elems[1] = "BGRB"; // the only move: (4,2) B left, across column 4's edge
    Board b(s);
    ASSERT_FALSE(eliminateLogic::judgeIsDeathMap(b.data().getElemList(), b.data()));
    for (int y = 1; y <= 4; ++y)
        b.data().surfaceList.get(4, y)->setIsRiverPath(true);
    EXPECT_TRUE(eliminateLogic::judgeIsDeathMap(b.data().getElemList(), b.data()));
}

TEST(Reshuffle, ShufflesTheMovableElementsAndLeavesCoveredOnesInPlace)
{
    BoardPlan s;
    s.elems = {"RYBGR", "BGRYB", "RYBGR", "BGRYB", "RYBGR"};
    s.covers = {"i....", ".....", ".....", ".....", "....."};
    Board b(s);
    ASSERT_TRUE(eliminateLogic::judgeIsDeathMap(b.data().getElemList(), b.data()));
    std::multiset<int> before;
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y)
            before.insert(b.at(x, y).getGid());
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
    EXPECT_EQ(after, before) << "the same elements, only moved";
}

TEST(Reshuffle, ACellEmptiedWhileTheElementsAreGatheredIsDealtOutEmpty)
{
    // A flight can land on a gathered element before the deal; every slot still ends with one cell.
    BoardPlan s;
    s.elems = {"RYBGR", "BGRYB", "RYBGR", "BGRYB", "RYBGR"};
    Board b(s);
    std::optional<bool> done;
    ASSERT_TRUE(eliminateLogic::updateAllMap(b.data().getElemList(), b.data(), [&](bool ok) { done = ok; }));
    b.at(3, 3).clearEnd(b.tiles().getLayer("object"));
    for (int f = 0; f < 90 && !done; ++f)
        b.scene().runFrame();
    EXPECT_EQ(done, std::optional<bool>(true));
    std::set<const grid*> cells;
    int emptied = 0;
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y) {
            cells.insert(&b.at(x, y));
            emptied += b.at(x, y).isClear();
            EXPECT_EQ(b.at(x, y).getX(), x);
            EXPECT_EQ(b.at(x, y).getY(), y);
        }
    EXPECT_EQ(cells.size(), 25u) << "one cell per slot";
    EXPECT_EQ(emptied, 1);
}

TEST(Reshuffle, TheEleventhInARowLeavesTheStageThroughTheBattlesExit)
{
    BoardPlan s;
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

namespace board::test {
namespace {

/// The move search's answer for one cell as trial swaps in the grid: swap, ask the swap-time rule
/// without marking, swap back. std::nullopt: no move from (x, y); else the hint it gives.
std::optional<IdleHint> referenceMoveAt(eliminateData& d, int x, int y)
{
    CellGrid& list = d.getElemList();
    GridPtr e = list.ptr(x, y);
    if (!e || e->empty() || e->isClear() || !e->isCanMove(&d))
        return std::nullopt;
    if (e->isCanClick())
        return IdleHint{x, y, std::nullopt};
    const int dirs[4][3] = {
        {0, 1, elmeChange::down}, {0, -1, elmeChange::up}, {1, 0, elmeChange::right}, {-1, 0, elmeChange::left}};
    for (const auto& dir : dirs) {
        GridPtr n = list.ptr(x + dir[0], y + dir[1]);
        if (!n || n->empty() || n->isClear() || !n->isCanMove(&d))
            continue;
        eliminateLogic::changePos(e, n, list, false);
        const bool found = !eliminateLogic::judgeObjIsEliminate(e, list, false, &d).empty();
        eliminateLogic::changePos(e, n, list, false);
        if (found)
            return IdleHint{x, y, dir[2]};
    }
    return std::nullopt;
}

/// The search names the first move in column order; both must name the same one.
std::optional<IdleHint> referenceFirstMove(eliminateData& d)
{
    CellGrid& list = d.getElemList();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y)
            if (auto hint = referenceMoveAt(d, x, y))
                return hint;
    return std::nullopt;
}

/// The search's quick test rules most cells out before trying a swap: every cell it rules out
/// has no move, not only those before the first one. Gives how many it ruled out.
int ruledOutCellsHaveNoMove(eliminateData& d, int round)
{
    const detail::ProbeBoard probe(d.getElemList(), d);
    int ruledOut = 0;
    for (int x = 1; x <= d.getElemList().width(); ++x)
        for (int y = 1; y <= d.getElemList().height(); ++y) {
            const bool may = probe.mayMove(x, y);
            ruledOut += !may;
            EXPECT_TRUE(may || !referenceMoveAt(d, x, y)) << "round " << round << " at " << x << "," << y;
        }
    return ruledOut;
}

/// A size x size board of four colours, specials and obstacles in every third round, and one cover.
BoardPlan randomPlan(SeededRandom& pick, int round, int size = 6)
{
    BoardPlan plan;
    const char letters[] = "RYBGRYBGptcx";
    for (int y = 0; y < size; ++y) {
        std::string row;
        for (int x = 0; x < size; ++x)
            row += letters[pick.uniform(0, round % 3 == 0 ? 11 : 3)];
        plan.elems.push_back(row);
    }
    plan.covers = std::vector<std::string>(size_t(size), std::string(size_t(size), '.'));
    plan.covers[size_t(pick.uniform(0, size - 1))][size_t(pick.uniform(0, size - 1))] = "idh"[pick.uniform(0, 2)];
    return plan;
}

TEST(DeadBoard, TheSearchNamesTheSameFirstMoveAsTrialSwaps)
{
    SeededRandom pick(5);
    int live = 0;
    for (int round = 0; round < 300; ++round) {
        Board b(randomPlan(pick, round));
        ruledOutCellsHaveNoMove(b.data(), round);
        std::optional<IdleHint> want = referenceFirstMove(b.data());
        const bool dead = eliminateLogic::judgeIsDeathMap(b.data().getElemList(), b.data());
        ASSERT_EQ(dead, !want.has_value()) << "round " << round;
        if (!want)
            continue;
        ++live;
        IdleHint got = b.data().getIdleInfo();
        EXPECT_EQ(got.x, want->x) << "round " << round;
        EXPECT_EQ(got.y, want->y) << "round " << round;
        EXPECT_EQ(got.dir, want->dir) << "round " << round;
    }
    EXPECT_GT(live, 100);
}

/// Judges the board and checks the answer and the hint against trial swaps; true when it is live.
bool judgedAsTrialSwaps(eliminateData& d, int round)
{
    std::optional<IdleHint> want = referenceFirstMove(d);
    EXPECT_EQ(eliminateLogic::judgeIsDeathMap(d.getElemList(), d), !want.has_value()) << "round " << round;
    if (!want)
        return false;
    IdleHint got = d.getIdleInfo();
    EXPECT_EQ(std::make_tuple(got.x, got.y, got.dir), std::make_tuple(want->x, want->y, want->dir))
        << "round " << round;
    return true;
}

// A board too large for the search's bits is searched cell by cell through the side masks, with
// the same answers.
TEST(DeadBoard, ABoardTooLargeForTheBitsIsJudgedAsTrialSwapsJudgeIt)
{
    SeededRandom pick(7);
    int live = 0;
    for (int round = 0; round < 60; ++round) {
        Board b(randomPlan(pick, round, 11)); // 13 x 13 padded cells
        ruledOutCellsHaveNoMove(b.data(), round);
        live += judgedAsTrialSwaps(b.data(), round);
    }
    EXPECT_GT(live, 30);
}

// Stripes of four colours leave no move; a few cells changed leave few or none, each next to the
// pattern that almost lines up. The search rules most cells out before trying a swap: on such
// boards a rule-out that is wrong once shows as a dead board with a move, or a later first move.
TEST(DeadBoard, NearlyDeadBoardsAreJudgedAsTrialSwapsJudgeThem)
{
    SeededRandom pick(23);
    const char colours[] = "RYBG", letters[] = "RYBGRYBGptcx";
    int dead = 0, live = 0, ruledOut = 0;
    for (int round = 0; round < 300; ++round) {
        BoardPlan plan;
        for (int y = 0; y < 6; ++y) {
            std::string row;
            for (int x = 0; x < 6; ++x)
                row += colours[(x + 2 * y) % 4];
            plan.elems.push_back(row);
        }
        for (int n = pick.uniform(0, 3); n > 0; --n)
            plan.elems[size_t(pick.uniform(0, 5))][size_t(pick.uniform(0, 5))] = letters[pick.uniform(0, 11)];
        plan.covers = std::vector<std::string>(6, "......");
        if (round % 2)
            plan.covers[size_t(pick.uniform(0, 5))][size_t(pick.uniform(0, 5))] = "idh"[pick.uniform(0, 2)];
        Board b(plan);
        ruledOut += ruledOutCellsHaveNoMove(b.data(), round);
        if (judgedAsTrialSwaps(b.data(), round))
            ++live;
        else
            ++dead;
    }
    EXPECT_GT(dead, 50);
    EXPECT_GT(live, 100);
    EXPECT_GT(ruledOut, 300 * 36 / 2) << "the quick test rules out most cells of such boards";
}

// The bots' list answers most swaps from a picture of the board: it must list exactly the swaps
// that trial swaps on the board find, also next to a cell left flagged by a refused swap.
TEST(DeadBoard, TheBotsSwapListIsTheOneTrialSwapsGive)
{
    SeededRandom pick(11);
    int swaps = 0;
    for (int round = 0; round < 200; ++round) {
        Board b(randomPlan(pick, round));
        eliminateData& d = b.data();
        CellGrid& list = d.getElemList();
        if (round % 4 == 1)
            list.get(pick.uniform(1, 6), pick.uniform(1, 6))->isOnMOve_ = true;
        std::vector<std::array<int, 4>> want;
        for (int y = 1; y <= list.height(); ++y)
            for (int x = 1; x <= list.width(); ++x)
                for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    grid* a = list.get(x, y);
                    grid* n = list.get(x + dx, y + dy);
                    auto movable = [&](grid* c) { return c && !c->empty() && !c->isClear() && c->isCanMove(&d); };
                    if (!movable(a) || !movable(n))
                        continue;
                    const bool ma = a->isOnMOve_, mn = n->isOnMOve_;
                    if (d.isChangeElem({x, y, x + dx, y + dy}, true))
                        want.push_back({x, y, x + dx, y + dy});
                    a->isOnMOve_ = ma;
                    n->isOnMOve_ = mn;
                }
        std::vector<std::array<int, 4>> got;
        for (const BotMove& m : legalMoves(d))
            if (!m.tap)
                got.push_back({m.x1, m.y1, m.x2, m.y2});
        ASSERT_EQ(got, want) << "round " << round;
        swaps += int(got.size());
    }
    EXPECT_GT(swaps, 400);
}

} // namespace
} // namespace board::test
