// Headless play of every authored stage under the fall driver: a bot plays until the stage ends
// or the move budget runs out, and after every move the turn has ended, no bracket or counted
// animation is left open, and the board's invariants hold. LUMBROOK_SOAK_MOVES and
// LUMBROOK_SOAK_SEEDS raise the budget for a long soak (200 moves, 20 seeds).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "game/board/testing/HeadlessGame.h"
#include "platform/files/Files.h"
#include "tests/game/board/QuietLogs.h"

namespace board::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultSeeds = 3; // the sanitizer build runs about ten times slower
#else
constexpr int kDefaultSeeds = 20;
#endif

int envOr(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(Soak, EveryStagePlaysToItsEndOrBudgetWithItsInvariants)
{
    const QuietLogs quiet;
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    const JsonTables tables = JsonTables::loadFrom(LUMBROOK_RES_DIR);
    const int moves = envOr("LUMBROOK_SOAK_MOVES", 200), seeds = envOr("LUMBROOK_SOAK_SEEDS", kDefaultSeeds);
    const BotMode modes[] = {BotMode::Hint, BotMode::Random, BotMode::Best};
    int totalRecoveries = 0, totalMoves = 0;
    for (const StageRef& st : authoredStages(tables))
        for (int seed = 1; seed <= seeds; ++seed) {
            const BotMode mode = modes[(st.id + seed) % 3];
            HeadlessGame game(tables, st.id, std::uint64_t(seed), st.subType, LUMBROOK_RES_DIR);
            ASSERT_TRUE(game.ok()) << "stage " << st.id << " seed " << seed << " builds and settles";
            for (int move = 0; move < moves && !game.over(); ++move) {
                const std::string at = "stage " + std::to_string(st.id) + " seed " + std::to_string(seed) + " move "
                    + std::to_string(move);
                const int recoveriesBefore = game.scene().driver()->recoveries;
                ASSERT_TRUE(game.step(mode)) << at << ": the turn ends; busy:" << game.scene().busyReason();
                for (const std::string& p : game.problems())
                    ADD_FAILURE() << at << ": " << p;
                // A tile whose way is taken on screen may need the recovery; never frame after frame.
                EXPECT_EQ(game.scene().driver()->repeatedRecoveries, 0)
                    << at << ": the stuck-board recovery keeps firing";
                if (game.scene().driver()->recoveries != recoveriesBefore)
                    std::printf("stuck-board recovery: %s\n", at.c_str()); // where to look, for the next mend
                totalRecoveries += game.scene().driver()->recoveries - recoveriesBefore;
                ++totalMoves;
                if (HasFailure())
                    return;
            }
        }
    RecordProperty("moves", totalMoves);
    RecordProperty("recoveries", totalRecoveries);
    std::printf("soak: %d moves, %d stuck-board recoveries\n", totalMoves, totalRecoveries);
    // The recovery is a guard: every fall the pass plans, the driver can show.
    EXPECT_EQ(totalRecoveries, 0) << totalRecoveries << " recoveries in " << totalMoves << " moves";
}

TEST(Soak, TheSameSeedAndMovesGiveTheSameBoardAfterEveryMove)
{
    const QuietLogs quiet;
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    const JsonTables tables = JsonTables::loadFrom(LUMBROOK_RES_DIR);
    for (int stage : {1, 6, 15}) {
        HeadlessGame a(tables, stage, 5, std::nullopt, LUMBROOK_RES_DIR),
            b(tables, stage, 5, std::nullopt, LUMBROOK_RES_DIR);
        ASSERT_TRUE(a.ok() && b.ok());
        ASSERT_EQ(a.boardHash(), b.boardHash());
        for (int move = 0; move < 10 && !a.over(); ++move) {
            ASSERT_TRUE(a.step(BotMode::Random));
            ASSERT_TRUE(b.step(BotMode::Random));
            ASSERT_EQ(a.boardHash(), b.boardHash()) << "stage " << stage << " move " << move;
            ASSERT_EQ(a.frames(), b.frames());
        }
    }
}

} // namespace
} // namespace board::test

namespace board::test {
namespace {

TEST(Soak, TheShippedCreaturesActInPlay)
{
    const QuietLogs quiet;
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    const JsonTables tables = JsonTables::loadFrom(LUMBROOK_RES_DIR);
    {
        HeadlessGame mole(tables, 16, 3, std::nullopt, LUMBROOK_RES_DIR);
        ASSERT_TRUE(mole.ok());
        for (int m = 0; m < 3 && !mole.over(); ++m)
            ASSERT_TRUE(mole.step(BotMode::Best));
        EXPECT_GT(mole.data().moles.getCurMonsterNum() + (5 - mole.data().moles.getMonsterNum()), 0) << "moles came up";
    }
    {
        HeadlessGame tower(tables, 18, 3, std::nullopt, LUMBROOK_RES_DIR);
        ASSERT_TRUE(tower.ok());
        const std::pair<int, int> start{tower.data().walkerCell()->getX(), tower.data().walkerCell()->getY()};
        for (int m = 0; m < 25 && !tower.over(); ++m)
            ASSERT_TRUE(tower.step(BotMode::Best));
        EXPECT_NE(std::make_pair(tower.data().walkerCell()->getX(), tower.data().walkerCell()->getY()), start)
            << "the walker advanced";
    }
}

} // namespace
} // namespace board::test
