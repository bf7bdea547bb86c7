#include "game/shell/Registry.h"

namespace game {

Registry qz;

// initGameObj and initServerData are in RegistryStart.cpp, a library of its own that links the
// managers' modules, so that the shell itself depends on none of them.

void Registry::resetForTest()
{
    *this = Registry();
    HEARTBEAT_COUNT_TIME = 0;
}

} // namespace game
