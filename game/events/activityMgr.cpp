#include "game/events/activityMgr.h"

#include "game/shell/EventMgr.h"

namespace game {

void activityMgr::addActivity(const std::string& key, Value record) { added[key] = std::move(record); }

Value activityMgr::openActivities() const
{
    Value map = Value::object();
    for (const auto& [key, record] : open)
        map[key] = record;
    return map;
}

void activityMgr::setActivityOpen()
{
    open = added;
    if (G_event)
        G_event->send("updateActivityShow", openActivities());
}

void activityMgr::activityEnd(const std::string& key)
{
    open.erase(key);
    added.erase(key);
    if (G_event)
        G_event->send("updateActivityShow", openActivities());
}

} // namespace game
