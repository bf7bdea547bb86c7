#include "game/shell/Registry.h"

namespace game {

Registry qz;

// Each manager joins initGameObj and initServerData here as its module lands, in the order of
// the registry's table; until then its field stays empty.
void Registry::initGameObj()
{
}

void Registry::initServerData()
{
}

void Registry::resetForTest()
{
    *this = Registry();
    HEARTBEAT_COUNT_TIME = 0;
}

} // namespace game
