/*
 * Keeps the list of open timed activities and turns it into the map the hub's column is drawn
 * from. addActivity appends an entry with its end time, setActivityOpen rebuilds the whole map
 * from the list and sends it, and activityEnd takes the id out of both. The two getters read the
 * map and not the list, so they see an activity only after a rebuild.
 */
#include "game/events/activityMgr.h"
#include "game/events/worldBossData.h"

#include <algorithm>

#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Utils.h"

namespace game {

namespace {
// An ActivityConfig row's entry: kind 1 is a world boss whose WorldBoss row the reference names.
Value worldBossEntry(int id, long long time)
{
    const Value& row = cfg.getInfoById(cfg.fileName.activity, Value(id));
    const auto openType = row.value("OpenType", Value());
    if (!openType.is_string())
        return Value();
    // The reference reads kind:row. "1:305" splits into "1" and "305", so the kind passes and
    // WorldBoss row 305 is fetched; a lone "1" gives one part and yields null.
    const auto parts = splitText(openType.get<std::string>(), ':');
    if (parts.size() < 2 || readInteger(Value(parts[0])) != 1)
        return Value();
    Value info = cfg.getInfoById(cfg.fileName.worldBoss, Value(parts[1]));
    // Braced entries are evaluated left to right, so the name is read before info is moved from.
    // Keep "info" after "name".
    return Value{{"type", C_::activityType::worldBoss}, {"name", info.value("Name", Value())}, {"info", std::move(info)},
        {"time", time}, {"stage", row.value("CheckpointID", Value())}};
}
} // namespace

void activityMgr::addActivity(int id, double secondsLeft)
{
    curOpenId.push_back({id, get_curtimes() / 1000 + static_cast<long long>(secondsLeft)});
    setActivityOpen();
    if (id == C_::activityType::worldBoss)
        worldBossData::getInstance()->initServerData();
}

void activityMgr::setActivityOpen()
{
    activityInfo = Value::object();
    for (const Opened& a : curOpenId) {
        const std::string key = std::to_string(a.id);
        if (a.id == C_::activityType::carnival) {
            activityInfo[key] = Value{{"type", C_::activityType::carnival}, {"time", a.time}};
        } else if (Value entry = worldBossEntry(a.id, a.time); !entry.is_null()) {
            activityInfo[key] = std::move(entry);
        } else {
            activityInfo.erase(key); // the last add of an id holds
        }
    }
    if (G_event)
        G_event->send("updateActivityShow", activityInfo);
}

void activityMgr::activityEnd(int id)
{
    // Adding an id twice leaves two entries in the list, so all of them go; one left behind would
    // bring the activity back at the next rebuild.
    std::erase_if(curOpenId, [id](const Opened& a) { return a.id == id; });
    if (activityInfo.is_object())
        activityInfo.erase(std::to_string(id));
    if (G_event)
        G_event->send("updateActivityShow", activityInfo.is_object() ? activityInfo : Value::object());
}

Value activityMgr::getInfoById(int id) const
{
    if (!activityInfo.is_object())
        return Value();
    auto it = activityInfo.find(std::to_string(id));
    return it == activityInfo.end() ? Value() : *it;
}

long long activityMgr::getActivityTime(int id) const
{
    const Value entry = getInfoById(id);
    return entry.is_object() ? readInteger(entry.value("time", Value())).value_or(0) : 0;
}

} // namespace game
