// Stages played to their end through the real battle scene, by drags on the board view.
#include "tests/game/battle/BattleTest.h"

namespace battle::testing {
namespace {

// Plays whole stages with the bot choosing the moves: Best to win, Avoid to use the moves up
// without winning.
class StagePlay : public BattleTest {
protected:
    /// Drags the bot's choice each time the board is idle; the moves made.
    int playOut(BotMode mode)
    {
        platform::Random random = director().getRandomStream("bot");
        int moves = 0;
        // The limit of 100 moves ends the loop even if the battle is never decided; the callers
        // then fail on isOver.
        for (; moves < 100 && !battle().isOver(); ++moves) {
            EXPECT_TRUE(runUntilIdle());
            // Asked again because the board can finish the battle while it settles from the
            // previous move.
            if (battle().isOver())
                break;
            const auto m = pickMove(battle(), mode, random);
            if (!m) {
                ADD_FAILURE() << "no move on an idle board";
                break;
            }
            queueMove(battle(), *m);
            // Gives the queued move a frame to start, so the next wait does not find the board
            // still idle from before it.
            runFrames(1);
        }
        return moves;
    }
};

TEST_F(StagePlay, WinByDragsLogsTheWinAndLeavesFromTheRewardPanel)
{
    ASSERT_NE(startBattle(1), nullptr);
    const int startMoves = data().getStep();
    playOut(BotMode::Best);
    ASSERT_TRUE(battle().isOver());
    // An unset result falls back to false here and to true in the loss test, so an undecided
    // battle fails both.
    EXPECT_TRUE(battle()._isWin.value_or(false));
    EXPECT_TRUE(data().judgeIsWin());
    EXPECT_LT(data().getStep(), startMoves);
    EXPECT_TRUE(log().contains("battle: stage 1 won, end score"));
    // The win panel follows the banner, so the test waits out the banner's time and a little more.
    runFor(eliminateGmaeScene::kBannerSeconds + 1.1);
    ASSERT_TRUE(battle().winPanelOpened());
    EXPECT_TRUE(tap("exit_bt"));
    EXPECT_TRUE(log().contains("battle: left"));
    EXPECT_NE(director().getRunningScene(), &battle());
}

TEST_F(StagePlay, LossByDragsWhenTheMovesRunOut)
{
    ASSERT_NE(startBattle(2, 3), nullptr);
    playOut(BotMode::Avoid);
    ASSERT_TRUE(battle().isOver());
    EXPECT_FALSE(battle()._isWin.value_or(true));
    EXPECT_EQ(data().getStep(), 0);
    EXPECT_TRUE(log().contains("battle: stage 2 lost"));
    // Leaving a lost stage takes two steps: this exit opens the retry panel, and only that panel's
    // own button leaves the battle.
    EXPECT_TRUE(tap("exit"));
    ASSERT_TRUE(battle().retryPanelOpened());
    EXPECT_TRUE(tap("exit_bt"));
    runFrames(2);
    EXPECT_NE(director().getRunningScene(), &battle());
}

} // namespace
} // namespace battle::testing
