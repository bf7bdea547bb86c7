/*
 * Runs callbacks on the director's scheduler and keeps the resulting handle in m_handle, one per
 * object.
 */
#include "game/link/LinkTimer.h"

#include <utility>

#include "platform/scene/Director.h"
#include "platform/scene/Scheduler.h"

namespace game {

void LinkTimer::start(float interval, std::function<void()> fn)
{
    // The scheduler passes a float to its callback; the lambda drops it so fn needs no parameter.
    m_handle = scheduler().schedule([fn = std::move(fn)](float) { fn(); }, interval);
}

void LinkTimer::startOnce(float delay, std::function<void()> fn)
{
    m_handle = scheduler().scheduleOnce(delay, std::move(fn));
}

platform::Scheduler& LinkTimer::scheduler()
{
    return platform::Director::getInstance().getScheduler();
}

} // namespace game
