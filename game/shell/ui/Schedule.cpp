#include "game/shell/ui/Schedule.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Director.h"

namespace game {

struct DelayEntry::State {
    platform::TimerHandle timer;
};

void DelayEntry::cancel()
{
    if (auto state = m_state.lock())
        state->timer.cancel();
    m_state.reset();
}

bool DelayEntry::isPending() const
{
    const auto state = m_state.lock();
    return state && state->timer.isActive();
}

DelayEntry delayTrigger(std::optional<double> delay, std::function<void()> fn)
{
    if (!delay || !fn)
        return {};
    // The scheduler's entry keeps the state (and so its own handle) alive until it fires or is
    // cancelled; the caller only watches it.
    auto state = std::make_shared<DelayEntry::State>();
    std::weak_ptr<DelayEntry::State> weak = state;
    state->timer = platform::Director::getInstance().getScheduler().scheduleOnce(
        static_cast<float>(std::max(0.0, *delay)), [state, fn = std::move(fn)]() mutable {
            auto run = std::move(fn);
            // Forget the entry before the call, so a call that asks about it sees it spent.
            state.reset();
            run();
        });
    return DelayEntry(weak);
}

namespace {

std::vector<Updatable*>& liveUpdates()
{
    // Never destroyed: managers kept in other statics may end after this file's statics, and
    // their destructors still take themselves off the list.
    static auto* objects = new std::vector<Updatable*>;
    return *objects;
}

void forget(Updatable* obj)
{
    auto& list = liveUpdates();
    list.erase(std::remove(list.begin(), list.end(), obj), list.end());
}

} // namespace

Updatable::~Updatable()
{
    forget(this);
}

void startUpdate(Updatable* obj, double interval)
{
    if (!obj)
        return;
    forget(obj);
    obj->UpdateEvent = platform::Director::getInstance().getScheduler().schedule(
        [obj](float dt) { obj->update(dt); }, static_cast<float>(std::max(0.0, interval)));
    liveUpdates().push_back(obj);
}

void closeUpdate(Updatable* obj)
{
    if (!obj)
        return;
    if (!obj->UpdateEvent.isActive()) {
        platform::logInfo("关闭计时器失败");
        return;
    }
    obj->UpdateEvent.cancel();
    forget(obj);
}

const std::vector<Updatable*>& AllUpdateObj()
{
    return liveUpdates();
}

} // namespace game
