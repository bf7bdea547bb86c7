#pragma once
// The timed activities (qz.G_activity): the world boss and the carnival, each with the end time
// fixed when it was added, and the hub's activity column they fill through "updateActivityShow".
// An activity that has ended stays out, even when a later add rebuilds the map.
#include <string>
#include <vector>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class activityMgr : public KeptInstance<activityMgr> {
public:
    struct Opened {
        int id = 0;
        long long time = 0; ///< end, epoch seconds of the device clock
    };

    /// Appends {id, now + secondsLeft}, then rebuilds and sends the map.
    void addActivity(int id, double secondsLeft);
    /// Rebuilds activityInfo from curOpenId and sends "updateActivityShow" with it.
    void setActivityOpen();
    /// Drops the activity and sends "updateActivityShow" with the map.
    void activityEnd(int id);

    /// The entry of id, or null.
    Value getInfoById(int id) const;
    /// The end time of id, or 0 when it is not open.
    long long getActivityTime(int id) const;

    std::vector<Opened> curOpenId;
    /// Entries by id (as text keys): type, time and, for the world boss, name, info, stage.
    /// Null until the first rebuild.
    Value activityInfo;
};

} // namespace game
