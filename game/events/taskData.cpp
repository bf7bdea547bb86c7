#include "game/events/taskData.h"

#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/WireNumber.h"

namespace game {

namespace {
// The task whose target is "every other task of the list done".
constexpr long long kAllDoneType = 11;

long long numberOr(const Value& v, const char* field, long long fallback)
{
    if (!v.is_object())
        return fallback;
    auto it = v.find(field);
    if (it == v.end())
        return fallback;
    if (auto n = wire::number<long long>(*it, field))
        return *n;
    return fallback;
}

std::vector<taskData::Task> readList(const Value& list)
{
    std::vector<taskData::Task> tasks;
    if (!list.is_array())
        return tasks;
    for (const Value& e : list) {
        taskData::Task t;
        t.id = numberOr(e, "ptTaskId", 0);
        t.num = numberOr(e, "ptCurProcess", 0);
        t.isDr = numberOr(e, "ptStatus", 0) == 2;
        t.info = cfg.getInfoById(cfg.fileName.task, Value(t.id));
        tasks.push_back(std::move(t));
    }
    return tasks;
}

bool reached(const taskData::Task& t) { return t.num >= numberOr(t.info, "TargetNum", 0); }
} // namespace

int taskData::claimable(const std::vector<Task>& list)
{
    bool allDone = true;
    for (const Task& t : list)
        allDone = allDone && reached(t);
    int count = 0;
    for (const Task& t : list) {
        if (t.isDr)
            continue;
        if (numberOr(t.info, "TaskType", 0) == kAllDoneType ? allDone : reached(t))
            ++count;
    }
    return count;
}

void taskData::updateTaskTips()
{
    if (!G_event)
        return;
    G_event->send("dayTaskTipsView", claimable(dayTask));
    G_event->send("carnivalTipsView", !carnivalTask.empty() && claimable(carnivalTask) > 0);
}

void taskData::initServerData()
{
    std::weak_ptr<taskData> weak = getInstance();
    events::request(Proto::task::info, [weak](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (events::isSuccess(reply))
            self->dayTask = readList(events::result(reply));
        self->updateTaskTips();
    });
    events::request(Proto::task::carnivalInfo, [weak](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (events::isSuccess(reply)) {
            const Value& r = events::result(reply);
            self->carnivalTask = readList(r.is_object() ? r.value("list", Value()) : Value());
            self->carnivalDay = numberOr(r, "curround", 0);
            self->curCarnivalComNum = numberOr(r, "finishedTaskNum", 0);
            if (G_event)
                G_event->send("carnivalButtonView", true);
        }
        self->updateTaskTips();
    });
}

} // namespace game
