// The stage loop end to end against the stand-in server: from the hub's stage panel through the
// real battle (played by the bot) to the reward, a loss with a coin and a video continue, the
// retry panel, and stage 3's card choice bought.
#include "tests/integration/game/HubPlayer.h"

#include "game/battle/BattleBot.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/progression/player.h"
#include "game/progression/stageData.h"
#include "game/scenes/MainScene.h"
#include "game/shell/Constants.h"
#include "server/SqliteStore.h"

namespace game {
namespace {

class ServerStageLoop : public testing::HubPlayerTest {
protected:
    void configureServer(server::ServiceConfig& s) override
    {
        s.cardPick = [](std::size_t) { return std::size_t{0}; }; // card 10001: 20 diamonds
    }

    void toHub()
    {
        enterHub();
        // The day's sign-in opens by itself over the hub.
        if (playUntil([&] { return layerShown(C_::layerName::signIn); }, 3.0)) {
            play(1.2);
            closeWith("exit_bt", C_::layerName::signIn);
        }
    }
    /// Presses once the widget shows.
    ::testing::AssertionResult pressWhenShown(std::string_view name, double seconds = 10.0)
    {
        if (!playUntil([&] { return shown(name); }, seconds))
            return ::testing::AssertionFailure() << name << " never showed";
        play(0.3); // a panel's opening zoom
        if (!press(name))
            return ::testing::AssertionFailure() << name << " could not be pressed";
        return ::testing::AssertionSuccess();
    }
    bool shown(std::string_view name) const
    {
        auto* scene = platform::Director::getInstance().getRunningScene();
        return scene && scene->findShownByName(name);
    }
    battle::eliminateGmaeScene* battle() const
    {
        return dynamic_cast<battle::eliminateGmaeScene*>(platform::Director::getInstance().getRunningScene());
    }
    /// The battle of the stage panel's start, once its board takes moves.
    battle::eliminateGmaeScene* startStage(bool fromHub)
    {
        if (fromHub && !pressWhenShown("start_game_bt"))
            return nullptr;
        if (!pressWhenShown("start_bt"))
            return nullptr;
        if (!playUntil([&] { return battle() && battle()->isIdleForInput(); }, 20.0))
            return nullptr;
        return battle();
    }
    /// The bot plays until the battle is over (won or lost), at most `seconds` of game time.
    bool playOut(double seconds = 240.0)
    {
        platform::Random random = director().getRandomStream("bot");
        return playUntil(
            [&] {
                auto* b = battle();
                if (!b || b->isOver())
                    return true;
                if (b->isIdleForInput())
                    if (auto m = battle::pickMove(*b, battle::BotMode::Best, random))
                        battle::queueMove(*b, *m);
                return false;
            },
            seconds);
    }
    /// Loses the battle with its next move.
    bool loseNow()
    {
        auto* b = battle();
        if (!b || !playUntil([&] { return b->isIdleForInput(); }, 20.0))
            return false;
        b->data()->step = 1;
        for (auto& [id, t] : b->data()->getTargetList())
            t.num = std::max(t.num, 999);
        platform::Random random = director().getRandomStream("bot");
        auto m = battle::pickMove(*b, battle::BotMode::Avoid, random);
        if (!m)
            return false;
        battle::queueMove(*b, *m);
        return playUntil([&] { return b->getChildByName("loseNode") != nullptr; }, 20.0);
    }
    /// Wins the current battle and leaves through the reward panel's exit.
    void winAndLeave(int stage)
    {
        ASSERT_TRUE(playOut()) << "stage " << stage << " not decided";
        ASSERT_TRUE(battle()->_isWin.value_or(false)) << "stage " << stage << " lost";
        ASSERT_TRUE(playUntil([&] { return battle()->winPanelOpened() || battle()->getChildByName("chooseAward"); }, 40.0));
    }
    /// What the server stored, read through a connection of the test's own.
    std::int64_t stored(const std::function<std::int64_t(server::PlayerStore&, std::int64_t)>& read)
    {
        auto store = server::SqliteStore::open(serverDbPath().string(), nullptr);
        if (!store)
            return -1;
        return read(*store, player());
    }
    std::int64_t storedResource(std::int64_t item)
    {
        return stored([item](server::PlayerStore& s, std::int64_t p) { return s.resource(p, item); });
    }
    std::int64_t storedStage()
    {
        return stored([](server::PlayerStore& s, std::int64_t p) { return s.stage(p).maxStage; });
    }
    std::int64_t player() { return qz.G_player->getId().get<std::int64_t>(); }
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
