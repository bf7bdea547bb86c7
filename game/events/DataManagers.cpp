/*
 * Drops six shared data managers in one call; a manager added to this group needs its own
 * clearInstance line here, or its old state survives.
 */
#include "game/events/DataManagers.h"

#include "game/events/TurntableData.h"
#include "game/events/mailData.h"
#include "game/events/rankData.h"
#include "game/events/signInData.h"
#include "game/events/taskData.h"
#include "game/events/videoData.h"

namespace game {

void clearDataManagers()
{
    TurntableData::clearInstance();
    signInData::clearInstance();
    taskData::clearInstance();
    mailData::clearInstance();
    rankData::clearInstance();
    videoData::clearInstance();
}

} // namespace game
