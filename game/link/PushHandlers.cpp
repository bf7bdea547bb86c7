#include "game/link/PushHandlers.h"

namespace game::net {
namespace {

std::shared_ptr<eventMgr>& instance()
{
    static std::shared_ptr<eventMgr> kept;
    return kept;
}

} // namespace

std::shared_ptr<eventMgr> eventMgr::getInstance()
{
    if (!instance())
        instance() = std::make_shared<eventMgr>();
    return instance();
}

void eventMgr::clearInstance()
{
    instance().reset();
}

} // namespace game::net
