#include "game/shell/Registry.h"

#include "game/link/PushHandlers.h"
#include "game/link/ServerDataMgr.h"
#include "game/link/adView.h"
#include "game/shell/ui/MusicMgr.h"

namespace game {

// In the fixed order of the registry: each kept instance is dropped first, so a second start
// makes every manager anew. A manager whose module has not landed yet keeps its field empty.
void Registry::initGameObj()
{
    adView::clearInstance();
    G_ad = adView::getInstance();
    ServerDataMgr::clearInstance();
    G_net = ServerDataMgr::getInstance();
    net::eventMgr::clearInstance();
    G_mvc = net::eventMgr::getInstance();
    musicMgr::clearInstance();
    G_audio = musicMgr::getInstance();
}

// Each data manager only sends its requests; the replies come back in any order.
void Registry::initServerData()
{
}

} // namespace game
