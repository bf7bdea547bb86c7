#pragma once
// A player of the hub against the stand-in server who plays its stages: presses what shows,
// starts a stage from the stage panel, lets the bot play it out, loses on purpose, and reads what
// the server stored.
#include "tests/integration/game/HubPlayer.h"

#include "game/battle/BattleBot.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/progression/player.h"
#include "game/scenes/MainScene.h"
#include "game/shell/Constants.h"
#include "server/SqliteStore.h"

namespace game::testing {

class StagePlayerTest : public HubPlayerTest {
protected:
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
        play(0.8); // a panel's opening zoom, and the stage panel's goals landing before its start button grows in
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

} // namespace game::testing
