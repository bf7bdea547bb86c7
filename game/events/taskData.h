#pragma once
// Daily tasks and the carnival's tasks as the server holds them, and the hub's two badges they
// drive. This is its start: the lists' requests and replies and the badge count; progress
// counting and claiming build on it.
#include <vector>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class taskData : public KeptInstance<taskData> {
public:
    struct Task {
        long long id = 0;
        long long num = 0;
        bool isDr = false; ///< claimed
        Value info;        ///< the TaskConfig row
    };

    /// Sends Proto.task.info (900), then Proto.task.carnivalInfo (903); each reply refills its
    /// list and refreshes the badges.
    void initServerData();
    /// Sends "dayTaskTipsView" with the daily tasks claimable now, then "carnivalTipsView".
    void updateTaskTips();
    /// Claimable tasks of a list.
    static int claimable(const std::vector<Task>& list);

    std::vector<Task> dayTask;
    std::vector<Task> carnivalTask;
    long long carnivalDay = 0;
    long long curCarnivalComNum = 0;
};

} // namespace game
