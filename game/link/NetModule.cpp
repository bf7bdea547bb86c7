/*
 * Replaces both link globals, so callbacks waiting in the previous notifier do not carry over.
 */
#include "game/link/NetModule.h"

#include <memory>

#include "game/link/MaskLoadMgr.h"
#include "game/link/Notifer.h"

namespace game {

void loadNetModule()
{
    maskLoadMgr = std::make_shared<maskLoadingMgr>();
    g_notifer = std::make_shared<Notifer>();
}

} // namespace game
