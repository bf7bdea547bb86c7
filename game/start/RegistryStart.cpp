#include "game/events/TurntableData.h"
#include "game/events/guideMgr.h"
#include "game/events/mailData.h"
#include "game/events/rankData.h"
#include "game/events/signInData.h"
#include "game/events/taskData.h"
#include "game/events/videoData.h"
#include "game/scenes/HubServices.h"
#include "game/shell/Registry.h"
#include "game/start/Managers.h"
#include "game/start/Start.h"

namespace game::start {

namespace {

// Each data manager only sends its requests; the replies come back in any order. The
// progression records go through HubServices, so tests can stand in for them.
void askServerData()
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
    if (qz.G_guide)
        qz.G_guide->initServerData();
}

} // namespace

// initGameObj: every manager in the start-up table is dropped and made anew, in its fixed order,
// so a second start leaves nothing of the first.
void installStartSteps() { setStartSteps({&makeManagers, &askServerData}); }

} // namespace game::start
