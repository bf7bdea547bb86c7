// The stage loop end to end against the stand-in server: from the hub's stage panel through the
// real battle (played by the bot) to the reward, a loss with a coin and a video continue, the
// retry panel, and stage 3's card choice bought, for diamonds and for real money.
#include "tests/integration/battle/StagePlayer.h"

#include "game/link/SDK.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/stageData.h"
#include "platform/services/FakeNativeHost.h"
#include "platform/services/Services.h"

namespace game {
namespace {

class ServerStageLoop : public testing::StagePlayerTest {
protected:
    void configureServer(server::ServiceConfig& s) override
    {
        s.cardPick = [this](std::size_t) { return m_pick; };
    }
    /// Wins stages 1 to 3 from the hub; stage 3's cards are up, card 2 turned and all shown.
    void toStageThreesCards()
    {
        toHub();
        for (int stage = 1; stage <= 2; ++stage) {
            ASSERT_NE(startStage(true), nullptr) << stage;
            winAndLeave(stage);
            ASSERT_TRUE(pressWhenShown("exit_bt"));
            ASSERT_TRUE(playUntil([&] { return !battle(); }, 10.0));
        }
        ASSERT_EQ(stageData::getInstance()->getCurStage(), 3);
        ASSERT_NE(startStage(true), nullptr);
        winAndLeave(3);
        ASSERT_TRUE(pressWhenShown("button2"));
        ASSERT_TRUE(playUntil([&] { return shown("buyAll_bt"); }, 10.0));
    }
    std::int64_t storedInBag(std::int64_t item)
    {
        return stored([item](server::PlayerStore& s, std::int64_t p) { return s.bagCount(p, item); });
    }
    std::size_t m_pick = 0; // card 10001: 20 diamonds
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
    toStageThreesCards();
    auto* b = battle();
    EXPECT_EQ(b->cardList().front(), 10001);
    const long long diamonds = qz.G_player->getDiamond();
    ASSERT_TRUE(pressWhenShown("buyAll_bt"));
    ASSERT_TRUE(playUntil([&] { return b->winPanelOpened(); }, 5.0));
    EXPECT_EQ(qz.G_player->getDiamond(), diamonds - 20);
    ASSERT_TRUE(playUntil([&] { return sent->count(155) == 1 && sent->count(150) == 3 && qz.G_net->getKeepInfo().empty(); }, 10.0));
    EXPECT_EQ(storedResource(101001), qz.G_player->getDiamond()) << "the server sold the cards once";
    EXPECT_EQ(storedStage(), 4);
}

TEST_F(ServerStageLoop, StageThreesCardChoiceBoughtForRealMoney)
{
    m_pick = 10; // card 10061 for $1.99; then 10062 and 10063 (a hammer)
    toStageThreesCards();
    auto* b = battle();
    ASSERT_EQ(b->cardList(), (std::vector<int>{10061, 10062, 10063}));
    // The phone's store, from here on.
    auto host = std::make_shared<platform::services::FakeNativeHost>();
    platform::services::Services::setNativeHost(host);
    const long long diamonds = qz.G_player->getDiamond();
    const long long hammers = knapsackData::getInstance()->getItemNumById(Value(203001));
    ASSERT_TRUE(pressWhenShown("buyAll_bt"));
    ASSERT_EQ(host->getPayloads().size(), 1u);
    EXPECT_EQ(Value::parse(host->getPayloads()[0])["type"], 2);
    ASSERT_TRUE(host->answerOldest("1"));
    ASSERT_TRUE(playUntil([&] { return b->winPanelOpened(); }, 10.0)) << "the store's answer, then 700";
    EXPECT_EQ(sent->count(700), 1);
    EXPECT_EQ(sent->count(155), 0);
    EXPECT_EQ(qz.G_player->getDiamond(), diamonds) << "nothing taken";
    EXPECT_EQ(knapsackData::getInstance()->getItemNumById(Value(203001)), hammers + 1);
    ASSERT_TRUE(playUntil([&] { return sent->count(150) == 3 && qz.G_net->getKeepInfo().empty(); }, 10.0));
    EXPECT_TRUE(SDK::pendingPayments().empty()) << "granted once, no order left pending";
    EXPECT_EQ(storedInBag(203001), knapsackData::getInstance()->getItemNumById(Value(203001)))
        << "the server granted what the game shows";
    EXPECT_EQ(storedResource(101001), qz.G_player->getDiamond());
}

} // namespace
} // namespace game
