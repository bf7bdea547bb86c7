/*
 * Lets go of the kept managers one after another, in the fixed order written below, and then of
 * the data managers as a group. It takes no arguments and reports nothing back.
 */
#include "game/scenes/KeptManagers.h"

#include "game/events/DataManagers.h"
#include "game/events/activityMgr.h"
#include "game/events/guideFunMgr.h"
#include "game/events/guideMgr.h"
#include "game/link/PushHandlers.h"
#include "game/link/ServerDataMgr.h"
#include "game/link/adView.h"
#include "game/progression/heroData.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/stageData.h"
#include "game/scenes/CountdownMgr.h"
#include "game/scenes/retKeyMgr.h"
#include "game/shell/ui/MusicMgr.h"

namespace game {

void clearKeptManagers()
{
    adView::clearInstance();
    knapsackData::clearInstance();
    player::clearInstance();
    ServerDataMgr::clearInstance();
    net::eventMgr::clearInstance();
    CountdownMgr::clearInstance();
    musicMgr::clearInstance();
    activityMgr::clearInstance();
    retKeyMgr::clearInstance();
    heroData::clearInstance();
    guideMgr::clearInstance();
    guideFunMgr::clearInstance();
    clearDataManagers();
    // stageData goes last and through resetForTest instead of a clearInstance, in a normal exit as
    // much as in tests.
    stageData::resetForTest();
}

} // namespace game
