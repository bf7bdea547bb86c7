// The stage loop end to end against the stand-in server: from the hub's stage panel through the
// real battle (played by the bot) to the reward, a loss with a coin and a video continue, the
// retry panel, and stage 3's card choice bought.
#include "tests/integration/battle/StagePlayer.h"

#include "game/progression/player.h"
#include "game/progression/stageData.h"

namespace game {
namespace {

class ServerStageLoop : public testing::StagePlayerTest {
protected:
    void configureServer(server::ServiceConfig& s) override
    {
        s.cardPick = [](std::size_t) { return std::size_t{0}; }; // card 10001: 20 diamonds
    }
};

TEST_F(ServerStageLoop, StageOneWonFromTheHubThenAContinueByCoinsAndByVideoThenTheRetryPanel)
{
    toHub();
    auto* b = startStage(true);
    ASSERT_NE(b, nullptr) << log().dump();
    const long long coins = qz.G_player->getCoin();
    winAndLeave(1);
    ASSERT_TRUE(pressWhenShown("exit_bt"));
    ASSERT_TRUE(playUntil([&] { return !battle(); }, 10.0));
    ASSERT_TRUE(playUntil([&] { return log().contains("hub: stage 2"); }, 5.0));
    ASSERT_TRUE(playUntil([&] { return sent->count(150) == 1 && qz.G_net->getKeepInfo().empty(); }, 10.0));
    EXPECT_EQ(stageData::getInstance()->getCurStage(), 2);
    EXPECT_EQ(log().count(platform::LogLevel::Info, "battle: reward of stage 1"), 1u);
    const long long won = qz.G_player->getCoin() - coins;
    EXPECT_GT(won, 0);
    EXPECT_EQ(storedStage(), 2) << "the server holds stage 2";
    EXPECT_EQ(storedResource(101002), qz.G_player->getCoin()) << "and the reward's coins";

    // Stage 2: a loss, a continue for 900 coins, a loss, a continue by video, a loss, the exit.
    b = startStage(true);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(loseNow());
    const long long before = qz.G_player->getCoin();
    ASSERT_TRUE(pressWhenShown("continue_bt"));
    ASSERT_TRUE(playUntil([&] { return !b->isOver() && b->flightsInAir() == 0 && b->isIdleForInput(); }, 10.0));
    EXPECT_EQ(qz.G_player->getCoin(), before - 900);
    ASSERT_TRUE(loseNow());
    ASSERT_TRUE(pressWhenShown("continue_bt"));
    ASSERT_TRUE(playUntil([&] { return !b->isOver() && b->flightsInAir() == 0 && b->isIdleForInput(); }, 10.0));
    EXPECT_EQ(qz.G_player->getCoin(), before - 900) << "the video costs nothing";
    ASSERT_TRUE(loseNow());
    ASSERT_TRUE(playUntil([&] { return sent->count(244) == 2 && qz.G_net->getKeepInfo().empty(); }, 10.0));
    EXPECT_EQ(storedResource(101002), before - 900) << "the server took the coin continue once";
    ASSERT_TRUE(pressWhenShown("exit"));
    // Three losses: the lost-stage gift may come first; closed, it leads to the retry panel.
    ASSERT_TRUE(playUntil([&] { return b->retryPanelOpened() || b->lostGiftOpened(); }, 10.0));
    if (!b->retryPanelOpened()) {
        ASSERT_TRUE(pressWhenShown("exit"));
    }
    ASSERT_TRUE(playUntil([&] { return b->retryPanelOpened(); }, 10.0));
    EXPECT_EQ(sent->count(156), 1);
}

TEST_F(ServerStageLoop, StageThreesCardChoiceBought)
{
    toHub();
    for (int stage = 1; stage <= 2; ++stage) {
        ASSERT_NE(startStage(true), nullptr) << stage;
        winAndLeave(stage);
        ASSERT_TRUE(pressWhenShown("exit_bt"));
        ASSERT_TRUE(playUntil([&] { return !battle(); }, 10.0));
    }
    ASSERT_EQ(stageData::getInstance()->getCurStage(), 3);
    auto* b = startStage(true);
    ASSERT_NE(b, nullptr);
    winAndLeave(3);
    ASSERT_TRUE(pressWhenShown("button2"));
    ASSERT_TRUE(playUntil([&] { return shown("buyAll_bt"); }, 10.0));
    EXPECT_EQ(b->cardList().front(), 10001);
    const long long diamonds = qz.G_player->getDiamond();
    ASSERT_TRUE(pressWhenShown("buyAll_bt"));
    ASSERT_TRUE(playUntil([&] { return b->winPanelOpened(); }, 5.0));
    EXPECT_EQ(qz.G_player->getDiamond(), diamonds - 20);
    ASSERT_TRUE(playUntil([&] { return sent->count(155) == 1 && sent->count(150) == 3 && qz.G_net->getKeepInfo().empty(); }, 10.0));
    EXPECT_EQ(storedResource(101001), qz.G_player->getDiamond()) << "the server sold the cards once";
    EXPECT_EQ(storedStage(), 4);
}

} // namespace
} // namespace game
