/*
 * Holds the global registry and forwards its two start-up calls to function pointers, which
 * setStartSteps must install first.
 */
#include "game/shell/Registry.h"

#include "game/shell/Assert.h"

namespace game {

Registry qz;

namespace {
StartSteps g_startSteps;
}

void setStartSteps(StartSteps steps) { g_startSteps = steps; }

void Registry::initGameObj()
{
    LUMBROOK_ASSERT(g_startSteps.makeManagers, "initGameObj before the start-up installed its steps");
    if (g_startSteps.makeManagers)
        g_startSteps.makeManagers();
}

void Registry::initServerData()
{
    LUMBROOK_ASSERT(g_startSteps.askServerData, "initServerData before the start-up installed its steps");
    if (g_startSteps.askServerData)
        g_startSteps.askServerData();
}

void Registry::resetForTest()
{
    *this = Registry();
    // The heartbeat count lives outside the registry, so assigning a fresh Registry does not reset
    // it.
    HEARTBEAT_COUNT_TIME = 0;
}

} // namespace game
