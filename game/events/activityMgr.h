#pragma once
// The timed activities open now (qz.G_activity), keyed by activity id, and the hub's activity
// column they fill through "updateActivityShow". Activities are added by their own modules
// (the world boss, the carnival).
#include <map>
#include <string>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class activityMgr : public KeptInstance<activityMgr> {
public:
    /// Records an activity: an object with `type` (C_::activityType), `time` (end, epoch
    /// seconds) and, for the world boss, `name`, `info`, `stage`. Shown from the next setActivityOpen.
    void addActivity(const std::string& key, Value record);
    /// Rebuilds the open map from those added and sends "updateActivityShow" with it.
    void setActivityOpen();
    /// Drops the activity and sends "updateActivityShow" with the map.
    void activityEnd(const std::string& key);

    /// The open activities as a JSON object (key -> record), as sent.
    Value openActivities() const;

    std::map<std::string, Value> added;
    std::map<std::string, Value> open;
};

} // namespace game
