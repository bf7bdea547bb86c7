#include "game/shell/Registry.h"

namespace game {

Registry qz;

// initGameObj and initServerData are defined in game/start, the one folder that links every
// manager's module, so that the shell itself depends on none of them.

void Registry::resetForTest()
{
    *this = Registry();
    HEARTBEAT_COUNT_TIME = 0;
}

} // namespace game
