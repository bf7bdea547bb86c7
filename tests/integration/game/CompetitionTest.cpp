// The competitive events end to end, headless, for a player past the tutorial: the turntable
// spins from the hub's mode4 and its prize reaches the bag; the ranking opens from mode2 and
// worships place 1; the world boss's start plays its battle and the ranking shows the damage.
#include "HubPlayer.h"

#include "game/events/TurntableData.h"
#include "game/events/TurntableView.h"
#include "game/events/rankView.h"
#include "game/events/worldBossData.h"
#include "game/events/worldBossView.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/scenes/MainScene.h"
#include "game/scenes/MainSceneUILayer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

class Competition : public testing::HubPlayerTest {
protected:
    void enterPastSignIn()
    {
        ASSERT_NO_FATAL_FAILURE(enterHub());
        // The sign-in opens by itself for a new player; close it to reach the hub.
        ASSERT_TRUE(playUntil([&] { return layerShown(C_::layerName::signIn); }, 3.0));
        play(1.2);
        closeWith("exit_bt", C_::layerName::signIn);
    }
    static long long own(long long item)
    {
        if (item == 101001)
            return qz.G_player->getDiamond();
        if (item == 101002)
            return qz.G_player->getCoin();
        if (item == TurntableData::kDoubleItem)
            return qz.G_player->getDoubleTru();
        return qz.G_bag->getItemNumById(Value(item));
    }
};

TEST_F(Competition, Mode4SpinsAndThePrizeReachesTheBag)
{
    ASSERT_NO_FATAL_FAILURE(enterPastSignIn());
    auto data = TurntableData::getInstance();
    ASSERT_TRUE(playUntil([&] { return !data->getData().empty(); }, 5.0)) << "the state came at login";
    ASSERT_TRUE(press("mode4"));
    play(0.2);
    auto view = app->uilayer->turntable;
    ASSERT_TRUE(view && view->isVisible());
    const Value prize = data->getCurPumpingItem();
    const long long item = prize.value("ItemId", 0LL);
    const bool duel = prize.value("SecondType", 0) == C_::itemType::playerPk;
    const long long before = own(item);
    ASSERT_TRUE(press("turnBt"));
    ASSERT_TRUE(playUntil([&] { return view->isRuning; }, 5.0)) << "402 accepted";
    EXPECT_EQ(sent->count(402), 1);
    ASSERT_TRUE(playUntil([&] { return !view->isRuning; }, 5.0));
    if (duel) {
        const auto [result, gold] = data->getWinOrLostAndCoin();
        EXPECT_EQ(gold, result == 0 ? prize.value("Number", 0LL) : 0);
    } else {
        EXPECT_EQ(own(item), before + prize.value("Number", 0LL)) << "the prize is in the bag";
    }
    EXPECT_FALSE(data->isCanStart()) << "the cooldown runs";
    EXPECT_EQ(data->awardNum, 1);
}

TEST_F(Competition, Mode2WorshipsPlaceOneAndTheBadgeGoesOff)
{
    ASSERT_NO_FATAL_FAILURE(enterPastSignIn());
    auto* badge = app->uilayer->getButton("mode2")->getChildByName("tips");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(playUntil([&] { return badge->isVisible(); }, 5.0))
        << "alone on the server: place 1 is open, 2 and 3 held by nobody";
    // The town's ranking building stands under the activity column until the town scrolls.
    auto* town = dynamic_cast<platform::ui::ScrollView*>(app->uilayer->nodeAr.at("ScrollView"));
    ASSERT_NE(town, nullptr);
    town->jumpToPercentHorizontal(0.0f);
    play(0.1);
    ASSERT_TRUE(press("mode2"));
    ASSERT_TRUE(playUntil([&] { return layerShown(C_::layerName::rank); }, 3.0));
    play(1.0);
    // The layer asks again for both rankings behind a mask and remakes its rows from the answers.
    ASSERT_TRUE(playUntil([&] { return qz.G_net->getKeepInfo().empty(); }, 5.0)) << "the rankings answered";
    auto rank = layer<rankView>(C_::layerName::rank);
    ASSERT_TRUE(rank && !rank->ring.empty());
    auto* worship = rank->ring.front().node->findByName("worship_bt");
    ASSERT_TRUE(worship && worship->isVisible());
    const long long coins = qz.G_player->getCoin();
    tapAt(worship->getWorldCenter());
    play(0.2);
    EXPECT_EQ(qz.G_player->getCoin(), coins + 300) << "place 1's reward";
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(worship->isVisible());
    ASSERT_TRUE(playUntil([&] { return sent->count(181) == 1 && qz.G_net->getKeepInfo().empty(); }, 5.0)) << "181 answered";
    dismissPopup();
    closeWith("exit_bt", C_::layerName::rank);
}

TEST_F(Competition, StartPlaysTheWorldBossThroughTheBattleManagerAndRanksTheDamage)
{
    ASSERT_NO_FATAL_FAILURE(enterPastSignIn());
    // The attempts used (273) are asked at login: the count below is read from their answer.
    ASSERT_TRUE(playUntil([&] { return harness().findVisible("activity_1") != nullptr && qz.G_net->getKeepInfo().empty(); }, 5.0))
        << "the world boss is open";
    auto* entry = app->uilayer->findShownByName("activity_1");
    ASSERT_NE(entry, nullptr);
    tapAt(entry->getChildByName("activity_bt")->getWorldCenter());
    ASSERT_TRUE(playUntil([&] { return layerShown(C_::layerName::worldBoss); }, 3.0));
    play(1.0);
    auto hub = director().getRunningScene();
    ASSERT_TRUE(press("start_bt"));
    ASSERT_TRUE(playUntil([&] { return director().getRunningScene() != hub; }, 5.0)) << "a battle is pushed";
    EXPECT_EQ(worldBossData::getInstance()->curAtkNum, 2);
    // Nobody moves: the boss's clock ends the battle as a win, whose banner reports 271.
    ASSERT_TRUE(playUntil([&] { return sent->count(271) == 1; }, 120.0));
    ASSERT_TRUE(playUntil([&] { return harness().findVisible("exit_bt") != nullptr && director().getRunningScene() != hub; }, 60.0));
    ASSERT_TRUE(playUntil([&] {
        if (director().getRunningScene() == hub)
            return true;
        if (auto* n = director().getRunningScene()->findShownByName("clickSkipTx"))
            tapAt(n->getWorldCenter());
        if (auto* n = director().getRunningScene()->findShownByName("exit_bt"))
            tapAt(n->getWorldCenter());
        return false;
    }, 60.0)) << "back in the hub";
    play(0.5);
    EXPECT_TRUE(layerShown(C_::layerName::worldBoss)) << "the world-boss layer is still open";
    ASSERT_TRUE(press("rank_bt"));
    auto boss = layer<worldBossView>(C_::layerName::worldBoss);
    ASSERT_TRUE(playUntil([&] { return boss->rankNode != nullptr; }, 5.0)) << "270 answered";
    play(0.3);
    auto* row = boss->rankNode->findByName("rank_row1");
    ASSERT_NE(row, nullptr) << "the player is ranked";
    const auto own = worldBossData::getInstance()->getOneselfInfo();
    EXPECT_EQ(own.rank, 1);
    EXPECT_EQ(dynamic_cast<platform::ui::Text*>(row->findByName("hurt_num"))->getString(), std::to_string(own.hurt));
}

} // namespace
} // namespace game
