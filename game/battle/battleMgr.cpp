/*
 * Builds a battle scene, marks it to be pushed and hands it to the scene manager, keeping a weak
 * handle to it.
 */
#include "game/battle/battleMgr.h"

#include "game/layers/SceneAndLayerMgr.h"
#include "game/shell/Constants.h"

namespace battle {

std::shared_ptr<battleMgr> g_battleMgr;

bool battleMgr::startBattle(
    int stageId, std::map<int, bool> pickedItems, std::optional<bool> isFirstIn, BattleOptions options)
{
    auto scene = eliminateGmaeScene::create(stageId, std::move(pickedItems), isFirstIn, options);
    if (!scene)
        return false;
    // Both marks must be set before eventReceive gets the scene.
    scene->Type = C_::changeType::add;
    scene->ChangeType = C_::changeType::push;
    m_last = scene;
    if (game::G_slmgr)
        game::G_slmgr->eventReceive(scene);
    return true;
}

} // namespace battle
