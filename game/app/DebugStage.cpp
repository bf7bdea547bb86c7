/*
 * Brings the run into a battle over an offline hub and plays it, when asked, through timed drags
 * or a bot. startDebugStage sets the offline flag and the game data before it creates the hub,
 * then leaves the battle start, the drags and the bot to scheduler timers. Drags and bot look up
 * the running scene anew whenever they fire, so they hold no pointer to a battle that may have
 * gone.
 */
#include "game/app/DebugStage.h"

#include <memory>

#include "game/battle/BattleBot.h"
#include "game/battle/battleMgr.h"
#include "game/board/BoardConstants.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/progression/stageData.h"
#include "game/scenes/MainScene.h"
#include "game/layers/SceneAndLayerMgr.h"
#include "game/scenes/logoScene.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "platform/scene/Director.h"

namespace game::run {

namespace {

battle::eliminateGmaeScene* runningBattle()
{
    // Null when no scene runs or the running one is not a battle, so callers test it first.
    return dynamic_cast<battle::eliminateGmaeScene*>(platform::Director::getInstance().getRunningScene());
}

} // namespace

void scheduleBot(const std::string& modeName, std::vector<platform::TimerHandle>& timers)
{
    auto& director = platform::Director::getInstance();
    auto& scheduler = director.getScheduler();
    const auto mode = battle::botModeFromName(modeName);
    // Shared pointers let the draws and the busy count carry over from call to call, since a
    // closure that is not mutable cannot change its own copies.
    auto random = std::make_shared<platform::Random>(director.getRandomStream("bot"));
    auto busyFrames = std::make_shared<int>(0);
    timers.push_back(scheduler.schedule([mode, random, busyFrames](float) {
        auto* scene = runningBattle();
        if (!scene || !mode || platform::Director::getInstance().getTouchDispatcher().isTouchActive())
            return;
        // The count grows by one per busy call and is compared for equality, so the warning comes
        // at call 600 (10 s at 60 a second) and not at 601; an idle board sets it back to 0.
        if (!scene->isIdleForInput()) {
            // A board that never comes back to rest is worth one line: the bot waits for it.
            if (++*busyFrames == 600 && !scene->isOver())
                Log::w("--bot: the board has been busy for 10 s: %s", scene->busyReason());
            return;
        }
        *busyFrames = 0;
        if (const auto move = battle::pickMove(*scene, *mode, *random)) {
            Log::d("--bot: %d,%d -> %d,%d%s", move->x1, move->y1, move->x2, move->y2, move->tap ? " tap" : "");
            battle::queueMove(*scene, *move);
        } else {
            Log::w("--bot: no move on an idle board");
        }
    }));
}

void startDebugStage(const AppOptions& options, std::vector<platform::TimerHandle>& timers)
{
    auto& director = platform::Director::getInstance();
    qz.onNotNetState = true;
    logoScene::initGameData();
    auto hub = MainScene::create();
    director.runWithScene(hub);
    auto& scheduler = director.getScheduler();
    // Copied out, as are the row, the stage and each swap, because the callbacks run after this
    // function has returned.
    const std::optional<int> moves = options.moves;
    if (options.worldBoss) {
        // As the world-boss layer starts an attempt: the row's stage, no picks, no first-entry flag.
        const int row = *options.worldBoss;
        timers.push_back(scheduler.scheduleOnce(0.0f, [row, moves] {
            const Value info = cfg.getInfoById(board::tablePath::level_all_activity, Value(row));
            // A row that is not found, or one without CheckpointId, ends as a null Value; the
            // integer test then logs it and the run stays in the hub.
            const Value stage = info.is_object() ? info.value("CheckpointId", Value()) : Value();
            if (!stage.is_number_integer()) {
                Log::e("--world-boss %d: ActivityCheckpoint has no such row with a CheckpointId", row);
                return;
            }
            battle::g_battleMgr->startBattle(stage.get<int>(), {}, std::nullopt,
                battle::BattleOptions{board::levelType::worldBoss, moves});
        }));
    } else {
        // The caller must have set stage when worldBoss is absent; with both set, worldBoss wins.
        const int stage = *options.stage;
        // The current stage for this run only: nothing is written to storage.
        stageData::getInstance()->setCurStage(stage);
        timers.push_back(scheduler.scheduleOnce(0.0f, [stage, moves] {
            battle::g_battleMgr->startBattle(stage, {}, true, battle::BattleOptions{std::nullopt, moves});
        }));
    }
    for (const Swap& swap : options.swaps) {
        timers.push_back(scheduler.scheduleOnce(static_cast<float>(swap.seconds), [swap] {
            auto* scene = runningBattle();
            if (!scene || !scene->view()) {
                Log::w("--swap %d,%d,%d,%d: no battle on screen", swap.x1, swap.y1, swap.x2, swap.y2);
                return;
            }
            // Queued whether or not the board is idle, unlike the bot's moves; the closing false
            // marks a drag, not a tap.
            battle::queueMove(*scene, battle::BotMove{swap.x1, swap.y1, swap.x2, swap.y2, false});
        }));
    }
    if (options.bot)
        scheduleBot(*options.bot, timers);
}

} // namespace game::run
