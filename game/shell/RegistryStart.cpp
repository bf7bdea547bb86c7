#include "game/shell/Registry.h"

#include "game/events/DataManagers.h"
#include "game/events/TurntableData.h"
#include "game/events/activityMgr.h"
#include "game/events/guideFunMgr.h"
#include "game/events/guideMgr.h"
#include "game/events/mailData.h"
#include "game/events/rankData.h"
#include "game/events/signInData.h"
#include "game/events/taskData.h"
#include "game/events/videoData.h"
#include "game/link/PushHandlers.h"
#include "game/link/ServerDataMgr.h"
#include "game/link/adView.h"
#include "game/progression/heroData.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/scenes/CountdownMgr.h"
#include "game/scenes/HubServices.h"
#include "game/scenes/retKeyMgr.h"
#include "game/shell/ui/MusicMgr.h"

namespace game {

// In the fixed order of the registry: each kept instance is dropped first, so a second start
// makes every manager anew.
void Registry::initGameObj()
{
    adView::clearInstance();
    G_ad = adView::getInstance();
    knapsackData::clearInstance();
    G_bag = knapsackData::getInstance();
    player::clearInstance();
    G_player = player::getInstance();
    ServerDataMgr::clearInstance();
    G_net = ServerDataMgr::getInstance();
    net::eventMgr::clearInstance();
    G_mvc = net::eventMgr::getInstance();
    CountdownMgr::clearInstance();
    G_countDMgr = CountdownMgr::getInstance();
    musicMgr::clearInstance();
    G_audio = musicMgr::getInstance();
    activityMgr::clearInstance();
    G_activity = activityMgr::getInstance();
    retKeyMgr::clearInstance();
    G_retMgr = retKeyMgr::getInstance();
    heroData::clearInstance();
    G_hero = heroData::getInstance();
    guideMgr::clearInstance();
    G_guide = guideMgr::getInstance();
    guideFunMgr::clearInstance();
    G_guideFunc = guideFunMgr::getInstance();
    // The data managers outside the registry start fresh with it.
    clearDataManagers();
}

// Each data manager only sends its requests; the replies come back in any order. The
// progression records go through HubServices, so tests can stand in for them.
void Registry::initServerData()
{
    auto* records = hubServices();
    TurntableData::getInstance()->initServerData();
    if (records)
        records->bagInitServerData();
    signInData::getInstance()->initServerData();
    taskData::getInstance()->initServerData();
    mailData::getInstance()->initServerData();
    if (records)
        records->shopInitServerData();
    rankData::getInstance()->initServerData();
    videoData::getInstance()->initServerData();
    if (records)
        records->heroInitServerData();
    if (G_guide)
        G_guide->initServerData();
}

} // namespace game
