// Specials set off and combined, blasts at the board edge, cover damage beside a clear, and the
// score of a clear with the special multipliers.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <tuple>
#include <vector>

#include "tests/game/board/BoardFixture.h"

namespace board::test {
namespace {

// A chequerboard of two colours: (1,1) is 'P' and (2,1) is 'O', so no two neighbours are alike and
// nothing matches until a test puts something in.
BoardPlan filler(int w = 6, int h = 5)
{
    BoardPlan s;
    for (int y = 1; y <= h; ++y) {
        std::string row;
        for (int x = 1; x <= w; ++x)
            row += (x + y) % 2 ? 'O' : 'P';
        s.elems.push_back(row);
    }
    return s;
}

// Takes 1-based board coordinates and does no range check, so the cell must lie inside the plan.
void put(BoardPlan& s, int x, int y, char c) { s.elems[size_t(y - 1)][size_t(x - 1)] = c; }

bool hasSound(const HeadlessBattle& sc, const std::string& id)
{
    return std::find(sc.sounds.begin(), sc.sounds.end(), id) != sc.sounds.end();
}

// The moved special starts at (4,4) and its partner at (4,5). Which one is moved counts: a plane
// onto a bomb expects 450, a bomb onto a plane 250.
struct ComboCase {
    const char* name;
    char moved, partner;
    double bonus;
};

// ctest names the case, not its bytes.
void PrintTo(const ComboCase& c, std::ostream* os) { *os << c.name; }

class SpecialPairs : public ::testing::TestWithParam<ComboCase> {};

TEST_P(SpecialPairs, SwappedTogetherScoreTheirBonusAndBothBlast)
{
    const ComboCase& c = GetParam();
    BoardPlan s = filler(7, 7);
    put(s, 4, 4, c.moved);
    put(s, 4, 5, c.partner);
    Board b(s);
    ASSERT_TRUE(b.scene().swap(4, 4, 4, 5));
    ASSERT_FALSE(b.scene().scores.empty());
    // The pair's bonus is the first score recorded; scores of the cleared elements are not looked
    // at here.
    EXPECT_EQ(b.scene().scores.front(), c.bonus);
    EXPECT_TRUE(b.at(4, 4).isClear());
    EXPECT_TRUE(b.at(4, 5).isClear());
}

INSTANTIATE_TEST_SUITE_P(Bonus, SpecialPairs,
    ::testing::Values(ComboCase{"planeOnBomb", 'p', 't', 450}, ComboCase{"bombOnPlane", 't', 'p', 250},
        ComboCase{"twoBombs", 't', 't', 800}, ComboCase{"colourOnBomb", 'c', 't', 600},
        ComboCase{"colourOnPlane", 'c', 'p', 0}, ComboCase{"twoPlanes", 'p', 'p', 250}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Specials, TwoColourBombsClearTheWholeBoardAndSetNothingOff)
{
    BoardPlan s = filler(5, 5);
    put(s, 2, 2, 'c');
    put(s, 3, 2, 'c');
    // A special away from the pair, which has to be cleared like any other cell.
    put(s, 5, 5, 't');
    Board b(s);
    ASSERT_TRUE(b.scene().swap(2, 2, 3, 2));
    EXPECT_EQ(b.scene().scores.front(), 1000);
    EXPECT_TRUE(hasSound(b.scene(), "302005-hide"));
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y)
            EXPECT_TRUE(b.at(x, y).isClear()) << x << "," << y;
}

TEST(Specials, ColourBombSwappedWithRedClearsEveryRedAndItself)
{
    BoardPlan s = filler(6, 5);
    // Four reds stand apart from each other, so they can only go through the colour bomb and not
    // as a match.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {6, 5}, {4, 2}, {3, 4}})
        put(s, x, y, 'R');
    put(s, 2, 3, 'c');
    put(s, 3, 3, 'R');
    Board b(s);
    ASSERT_TRUE(b.scene().swap(2, 3, 3, 3));
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {6, 5}, {4, 2}, {3, 4}, {2, 3}, {3, 3}})
        EXPECT_TRUE(b.at(x, y).isClear()) << x << "," << y;
    int left = 0;
    for (int x = 1; x <= 6; ++x)
        for (int y = 1; y <= 5; ++y)
            left += !b.at(x, y).isClear();
    // Five reds and the bomb make six; the other 24 cells must stand, which shows that no other
    // colour was touched.
    EXPECT_EQ(left, 30 - 6);
}

TEST(Specials, ColourBombWithoutAColourTakesARandomOne)
{
    BoardPlan s = filler(4, 4);
    put(s, 1, 1, 'c');
    // The partner is a plane, which has no colour to give the bomb.
    put(s, 2, 1, 'p');
    Board b(s);
    ASSERT_TRUE(b.scene().swap(1, 1, 2, 1));
    int cleared = 0;
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y)
            cleared += b.at(x, y).isClear();
    // A plane on the top edge reaches four cells at most, itself and three neighbours, the bomb's
    // cell among them. More than four therefore needs a whole colour to have gone.
    EXPECT_GT(cleared, 4) << "one filler colour went with the bomb";
}

// cleared counts the special's own cell as well as the rest of its blast.
struct EdgeCase {
    const char* name;
    char special;
    int x, y;
    int cleared;
};

// ctest names the case, not its bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class BlastAtEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BlastAtEdge, CoversOnlyItsCellsOnTheBoard)
{
    const EdgeCase& c = GetParam();
    BoardPlan s = filler(7, 7);
    put(s, c.x, c.y, c.special);
    Board b(s);
    ClearSet set = b.data().triggerSpecEff(c.x, c.y, true);
    // The returned set and the cells really emptied are checked apart, so neither can claim more
    // than the other.
    EXPECT_EQ(int(set.size()), c.cleared);
    int cleared = 0;
    for (int x = 1; x <= 7; ++x)
        for (int y = 1; y <= 7; ++y)
            cleared += b.at(x, y).isClear();
    EXPECT_EQ(cleared, c.cleared);
}

// The counts are the blast cut off at the edge. A 3x3 at (1,1) keeps 2 by 2 = 4 cells, and at
// (4,7) 3 by 2 = 6. A 7x7 at (2,2) keeps columns 1 to 5 and rows 1 to 5, so 25.
INSTANTIATE_TEST_SUITE_P(Edges, BlastAtEdge,
    ::testing::Values(EdgeCase{"bombInCorner", 't', 1, 1, 4}, EdgeCase{"bombOnEdge", 't', 4, 7, 6},
        EdgeCase{"planeInCorner", 'p', 7, 7, 3}, EdgeCase{"fiveInCorner", 'f', 7, 1, 9},
        EdgeCase{"sevenNearCorner", 's', 2, 2, 25}, EdgeCase{"fiveInMiddle", 'f', 4, 4, 25}),
    [](const auto& info) { return std::string(info.param.name); });

// The first bomb covers columns and rows 1 to 3, which holds both others. Cell (4,4) is out of its
// reach and goes only if the bomb at (3,3) fires.
TEST(Specials, BlastChainsIntoSpecialsButNotUnderABlockingCover)
{
    BoardPlan s = filler(7, 7);
    put(s, 2, 2, 't');
    put(s, 3, 3, 't');
    put(s, 1, 3, 't');
    s.covers = {".......", ".......", "i......", ".......", ".......", ".......", "......."};
    Board b(s);
    b.data().triggerSpecEff(2, 2, true);
    EXPECT_TRUE(b.at(4, 4).isClear()) << "the bomb at (3,3) was set off";
    EXPECT_EQ(b.mapIdAt(1, 3), elmeChangeGid::threeAThree) << "the covered bomb stays";
    EXPECT_EQ(b.data().topList.get(1, 3)->getGid(), 0) << "its cover took the hit";
    // Only the covered bomb's own blast would reach (1,4), so an element still there shows that it
    // did not fire.
    EXPECT_TRUE(b.at(1, 4).getGid() != 0);
}

/// Counts the draws of the battle's stream, so a test can tell a preview took none.
class CountingRandom final : public BoardRandom {
public:
    // Counts the draw, then passes on a seeded stream's value, so the board plays as with an
    // ordinary seed.
    uint32_t next32() override
    {
        ++draws;
        return m_inner.next32();
    }
    int draws = 0;

private:
    SeededRandom m_inner{3};
};

TEST(Specials, APreviewOfATapLeavesTheBoardAndTheStreamAsFound)
{
    // A chain (bomb into bomb), a covered special, a colour bomb with no colour yet, a plane.
    BoardPlan s = filler(7, 7);
    put(s, 2, 2, 't');
    put(s, 3, 3, 't');
    put(s, 1, 3, 't');
    put(s, 6, 6, 'c');
    put(s, 6, 2, 'p');
    s.covers = {".......", ".......", "i......", ".......", ".......", ".......", "......."};
    CountingRandom random;
    s.random = &random;
    Board b(s);
    // Records state, type and tile number of each element and cover, so a preview that clears a
    // cell or strips a cover and does not put it back shows up.
    auto snapshot = [&] {
        std::vector<std::tuple<int, int, int>> all;
        for (const CellGrid* l : {&b.data().elemList, &b.data().topList})
            for (int x = 1; x <= 7; ++x)
                for (int y = 1; y <= 7; ++y)
                    if (const grid* c = l->get(x, y))
                        all.emplace_back(c->getState(), c->getType(), c->getGid());
        return all;
    };
    const auto before = snapshot();
    // Taken after the board is built, so draws made while loading do not count against the
    // previews.
    const int draws = random.draws;
    // The third number is the least size of the preview. At (2,2) two 3x3 blasts share four cells:
    // 9 + 9 - 4 = 14. The colour bomb takes itself and at least one more, and the plane itself and
    // its four neighbours.
    for (auto [x, y, least] : {std::tuple{2, 2, 14}, std::tuple{6, 6, 2}, std::tuple{6, 2, 5}}) {
        const ClearSet set = b.data().previewSpecEff(x, y);
        EXPECT_GE(int(set.size()), least) << "the special at " << cellKey(x, y);
        EXPECT_TRUE(snapshot() == before) << "the preview at " << cellKey(x, y) << " left a mark";
    }
    EXPECT_EQ(random.draws, draws) << "the colour bomb's colour came from the battle's stream";
    // The tap itself still clears what the preview showed.
    const ClearSet shown = b.data().previewSpecEff(2, 2);
    // The preview has to be taken before this call, which changes the board for good.
    const ClearSet done = b.data().triggerSpecEff(2, 2, true);
    EXPECT_EQ(shown.size(), done.size());
}

TEST(Covers, AClearDamagesTheCoverBesideItAndSparesWhatIsUnder)
{
    BoardPlan s = filler(6, 5);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 4}})
        put(s, x, y, 'R');
    put(s, 3, 3, 'Y');
    // The ice is at (1,2), right above a cell that will clear; the honey is at (2,3), on one of
    // the clearing cells.
    s.covers = {"......", "i.....", ".h....", "......", "......"};
    Board b(s);
    const int underIce = b.at(1, 2).getGid();
    // Moving the red up from (3,4) to (3,3) completes the reds of row 3, columns 1 to 3.
    ASSERT_TRUE(b.scene().swap(3, 4, 3, 3));
    EXPECT_EQ(b.data().topList.get(1, 2)->getGid(), 0) << "the ice beside the clear is gone";
    EXPECT_EQ(b.at(1, 2).getGid(), underIce) << "what it covered stays";
    EXPECT_EQ(b.data().topList.get(2, 3)->getGid(), 0) << "honey on a cleared cell goes with it";
}

TEST(Covers, ObstacleBesideAClearStepsThroughItsShapesAndSameKindsSpareEachOther)
{
    BoardPlan s = filler(6, 5);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 4}})
        put(s, x, y, 'R');
    put(s, 3, 3, 'Y');
    // Both crates lie right below clearing cells, and next to each other.
    put(s, 1, 4, 'k');
    put(s, 2, 4, 'k');
    Board b(s);
    ASSERT_TRUE(b.scene().swap(3, 4, 3, 3));
    EXPECT_EQ(b.mapIdAt(1, 4), 13) << "a hit advances the crate to its next shape";
    EXPECT_EQ(b.mapIdAt(2, 4), 13);
    // The first crate is marked as clearing by hand, so the collision check can be asked directly
    // what it would damage beside it.
    b.at(1, 4).setState(elmeState::clearing);
    ClearSet hit = eliminateLogic::checkCanCollide(b.data().getElemList().ptr(1, 4), b.data().getElemList(), b.data());
    EXPECT_FALSE(hit.count(ClearKey(2, 4))) << "an obstacle never damages its own kind";
}

// A clear set is walked in key order, and play depends on that order: the key must order cells
// exactly as their key texts do, for short coordinates (packed) and long ones (the whole text).
TEST(ClearSets, KeysOrderAsTheCellKeyTexts)
{
    // Signs and lengths are mixed because text order is not number order: "10" sorts before "9".
    const int values[] = {-100000, -10, -9, -1, 0, 1, 2, 9, 10, 11, 19, 99, 100, 101, 1000, 99999, 1234567};
    std::vector<std::pair<ClearKey, std::string>> keys;
    for (int x : values)
        for (int y : values)
            keys.emplace_back(ClearKey(x, y), cellKey(x, y));
    // All 289 keys are compared with each other in both directions, and with themselves, where
    // neither order may say less.
    for (const auto& [a, at] : keys)
        for (const auto& [b, bt] : keys)
            ASSERT_EQ(a < b, at < bt) << at << " against " << bt;
}

TEST(Score, AClearScoresItsElementsTimesTheSpecialsBorn)
{
    // reds leaves out the one red that is swapped in from (3,4), so two entries mean a match of
    // three.
    struct Case {
        std::vector<std::pair<int, int>> reds;
        double score;
    };
    // Each colour is worth 100: four with one 3x3 bomb born give 400 * 1.1 = 440, and five with a
    // 5x5 bomb 500 * 1.2 = 600.
    const Case cases[] = {
        {{{1, 3}, {2, 3}}, 300},                       // three colours, no special
        {{{1, 3}, {2, 3}, {4, 3}}, 400 * 1.1},         // a 3x3 bomb born: +0.1
        {{{1, 3}, {2, 3}, {4, 3}, {5, 3}}, 500 * 1.2}, // a 5x5 bomb: +0.2
    };
    for (const Case& c : cases) {
        BoardPlan s = filler(6, 5);
        for (auto [x, y] : c.reds)
            put(s, x, y, 'R');
        put(s, 3, 4, 'R');
        put(s, 3, 3, 'Y');
        Board b(s);
        ASSERT_TRUE(b.scene().swap(3, 4, 3, 3));
        // The clear's score is the second one recorded, so the size is asserted before it is read.
        ASSERT_GE(b.scene().scores.size(), 2u);
        EXPECT_DOUBLE_EQ(b.scene().scores[1], c.score) << c.reds.size();
    }
}

TEST(Score, ComboCounterSoundsEachGroupOfTheTurn)
{
    Board b(filler());
    for (int i = 0; i < 11; ++i)
        b.data().addContinuation();
    // The sound's number grows with the count, from 10015 on the third call to 10020 on the
    // eighth, and stays there: the eleventh still plays 10020.
    EXPECT_EQ(b.scene().sounds[2], "10015");
    EXPECT_EQ(b.scene().sounds[7], "10020");
    EXPECT_EQ(b.scene().sounds[10], "10020");
}

} // namespace
} // namespace board::test

namespace board::test {
namespace {

TEST(Specials, APlaneWhoseTargetIsGoneStillEndsItsFlightAndTheTurn)
{
    // Replaced on the board (nothing holds the target now) or emptied in its slot (by another
    // clear): either way the plane lands on nothing, and its counted flight still ends.
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "emptied");
        // Without this, the message logged in the first round would satisfy the check of the
        // second.
        logLines().clear();
        BoardPlan s = filler(5, 5);
        put(s, 3, 3, 'p');
        Board b(s);
        b.data().triggerSpecEff(3, 3, true);
        grid* target = nullptr;
        // The target is known only once the plane has picked it, so the board is searched after
        // each frame for the cell with its trigger mark set, for ten frames at most.
        for (int f = 0; f < 10 && !target; ++f) {
            b.scene().runFrame();
            for (int x = 1; x <= 5; ++x)
                for (int y = 1; y <= 5; ++y)
                    if (b.at(x, y)._onStateTrigger)
                        target = &b.at(x, y);
        }
        ASSERT_NE(target, nullptr) << "the plane took off";
        // The coordinates are read first, because replacing the cell may end the life of the
        // object that target points to.
        const int tx = target->getX(), ty = target->getY();
        if (replaced)
            b.data().elemList.set(
                tx, ty, b.data().cerateSpace(tx, ty, target->getPositionX(), target->getPositionY(), "object"));
        else
            target->clearEnd(b.tiles().getLayer("object"));
        // A flight that was counted but never ended would keep the board busy past the 600 frames;
        // busyReason then says what it waits for.
        EXPECT_TRUE(b.scene().runUntilIdle(600)) << b.scene().busyReason();
        EXPECT_LE(b.scene().hideActionNum, 0);
        EXPECT_TRUE(logged("paper plane target gone before landing"));
    }
}

} // namespace
} // namespace board::test
