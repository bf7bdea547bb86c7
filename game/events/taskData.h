#pragma once
// Daily tasks and the seven-day carnival's tasks: both lists from the server once per hub start,
// then progress counted here from the game's events (never sent back), the hub's two badges,
// claims that grant at once and report afterwards, and the carnival's milestone rewards. The
// listeners are registered once, when the instance is made, and go quiet when it is dropped.
#include <memory>
#include <string>
#include <string_view>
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
    struct Milestone {
        long long id = 0;
        long long num = 0; ///< claimed carnival tasks that open it
        Value award;       ///< award text
        bool isDr = false;
    };
    enum class Kind { dayTask, carnivalTask };

    static constexpr long long kAllDoneType = 11;

    taskData();

    /// Sends 900, rebuilds the milestones, then sends 903; each reply refreshes the badges.
    void initServerData();

    const std::vector<Task>& getTaskInfo() const { return dayTask; }
    const std::vector<Task>& getCarnivalTaskInfo() const { return carnivalTask; }
    /// Entry i (from 1), or null.
    const Task* getTaskInfoByIndex(int i) const;
    const Task* getCarnivalTaskInfoByIndex(int i) const;

    /// Claims entry i (from 1) of a list: grants its Awards, shows them, sends 901.
    void receiveTask(int i, Kind kind);
    /// Claims milestone i (from 1) once: grants, shows, sends 905.
    void receiveCarnivalAward(int i);

    const std::vector<Milestone>& getCarnivalAwardList() const { return carnivalAwardList; }
    long long getCurCarnivalComNum() const { return curCarnivalComNum; }
    long long getAllCarnivalNum() const { return carnivalAllTaskNum; }
    double getCarnivalLoadingd() const { return static_cast<double>(curCarnivalComNum) / static_cast<double>(carnivalAllTaskNum); }
    std::string getCarnivalDayTx() const;

    /// Adds n to every task of the type in both lists, then refreshes the badges.
    void directAddNumTask(long long type, long long n);
    /// Sends "dayTaskTipsView" with the claimable daily count, then "carnivalTipsView".
    void updateTaskTips();

    /// Claimable tasks of a list (type 11 only once every task of the list has reached its target).
    static int claimable(const std::vector<Task>& list);
    static long long type(const Task& t);
    static long long targetNum(const Task& t);

    std::vector<Task> dayTask;
    std::vector<Task> carnivalTask;
    long long carnivalDay = 1;
    long long carnivalAllTaskNum = 15;
    long long curCarnivalComNum = 0;
    std::vector<Milestone> carnivalAwardList;

private:
    /// Adds amount(task) to each task of the type in both lists.
    template <class Amount>
    void countTasks(long long type, Amount amount);
    void listen(std::string_view event, long long type);

    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace game
