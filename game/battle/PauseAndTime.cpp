// The battle's pause panel, the settings strip of timed stages and the time limit.
#include <cmath>

#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/layers/CountdownMgr.h"
#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/Utils.h"
#include "platform/ui/Text.h"

namespace battle {

namespace gs = board::gameState;

// --- time limit --------------------------------------------------------------------------------

void eliminateGmaeScene::startBossCountTime()
{
    if (!_eliminateData || !_stageTime)
        return;
    const auto seconds = _eliminateData->getStageTime();
    if (!seconds)
        return;
    auto label = std::dynamic_pointer_cast<platform::ui::Text>(_stageTime->shared_from_this());
    auto countdowns = game::CountdownMgr::getInstance();
    std::weak_ptr<platform::Node> weak = shared_from_this();
    // The clock runs on the wall time; nothing pauses it. The label belongs to this battle, so a
    // battle that has gone ends nothing, and the next battle's clock replaces this one.
    countdowns->add(label, game::get_curtimes() / 1000 + *seconds, std::string(kTimeKey), false, [this, weak] {
        if (!weak.expired())
            bossTimeEnd();
    });
    countdowns->addLen(100.0, std::string(kTimeKey));
    countdowns->tick();
}

void eliminateGmaeScene::bossTimeEnd()
{
    if (m_left || isOver() || !m_driver)
        return;
    Log::i("倒计时借宿x");
    // Only an aim in progress is given up: forcing the state back to nor mid-cascade would let
    // the win below run while the board still moves.
    if (_curUseId || state() == gs::onUseItem)
        cancelUseItem(true);
    _bossEnd = true;
    triggerComplete();
    if (state() == gs::nor && _curRevState == 0 && !m_driver->busy() && hideActionNum() <= 0)
        onWin();
}

long long eliminateGmaeScene::bossDamage() const
{
    return static_cast<long long>(std::floor(std::max(0.0, _curSocre) / 100.0));
}

void eliminateGmaeScene::sendBossDamage()
{
    const long long damage = bossDamage();
    Log::i("battle: world boss damage %d", damage);
    game::progression::sendRequest(game::Proto::worldBoss::settlement, game::Value{{"score", damage}},
        [](const game::Value& reply, const std::string&) {
            Log::i("battle: world boss damage %s", game::progression::isSuccess(reply) ? "recorded" : "refused");
        });
}

} // namespace battle
