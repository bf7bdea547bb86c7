/*
 * Keeps two task lists and the carnival milestones in step with the server, game events and
 * claims. Server replies fill the lists, with each entry joined to its config row by id. Event
 * listeners then pass a task type and an amount rule to countTasks, which raises the matching
 * counts and has updateTaskTips send the badge values again. Claims mark the entry locally, grant
 * the award and then send a request without waiting for an answer. initServerData has to run
 * before there is anything to count or claim, since the constructor registers listeners but loads
 * no list.
 */
#include "game/events/taskData.h"

#include "game/events/Awards.h"
#include "game/events/Reply.h"
#include "game/events/activityMgr.h"
#include "game/link/Proto.h"
#include "game/progression/player.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Texts.h"
#include "game/shell/WireNumber.h"
#include "game/shell/ui/Popups.h"

namespace game {

namespace {
// Falls back when v is no object, lacks the field or holds something that can't be read as a
// number, so callers may pass a missing config row without checking it first.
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

// Anything but an array gives an empty list. Progress and claim state come from the server entry,
// while type, target and awards are read later from the config row kept in info.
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

// The count may run past the target, so this compares with >=. A row without TargetNum has target
// 0, which a count of 0 already meets.
bool reached(const taskData::Task& t) { return t.num >= taskData::targetNum(t); }

// An event's payload as a value: a Value as sent, else a number.
Value payload(const EventArgs& args)
{
    if (const Value* v = args.get<Value>(0))
        return *v;
    return args.has(0) ? Value(args.num<double>(0)) : Value();
}

long long payloadCount(const EventArgs& args) { return readInteger(payload(args)).value_or(0); }
} // namespace

long long taskData::type(const Task& t) { return numberOr(t.info, "TaskType", 0); }
long long taskData::targetNum(const Task& t) { return numberOr(t.info, "TargetNum", 0); }

taskData::taskData()
{
    // Without an event manager no listener is registered, and counts then change only through
    // directAddNumTask or a server reply.
    if (!G_event)
        return;
    // Each listener holds a raw this, so it tests this weak token before touching a member. The
    // token expires with the instance's m_alive.
    std::weak_ptr<int> alive = m_alive;
    G_event->add("collectTask", [this, alive](const EventArgs& a) {
        if (alive.expired())
            return;
        Value map = payload(a);
        if (map.is_string()) { // the report's text form, "id_count|id_count"
            Value asMap = Value::object();
            for (const auto& e : events::parseAward(map))
                asMap[std::to_string(e.id)] = e.num;
            map = std::move(asMap);
        }
        // Each task looks up its own Target among the collected ids: with {"12": 3}, a type 1 task
        // whose Target is 12 goes from 4 to 7, and one whose Target is 15 gains 0.
        countTasks(1, [&map](const Task& t) -> long long {
            if (!map.is_object())
                return 0;
            const auto target = numberOr(t.info, "Target", -1);
            for (const auto& [key, count] : map.items())
                if (readInteger(Value(key)) == target)
                    return readInteger(count).value_or(0);
            return 0;
        });
    });
    G_event->add("passStageTask", [this, alive](const EventArgs&) {
        if (!alive.expired())
            countTasks(2, [](const Task&) { return 1LL; });
    });
    G_event->add("passTypeStageTask", [this, alive](const EventArgs& a) {
        if (alive.expired())
            return;
        const auto level = readInteger(payload(a));
        // An unreadable level leaves the optional empty, so the tasks gain 0 rather than being
        // matched against a default.
        countTasks(3, [level](const Task& t) { return level && numberOr(t.info, "Target", -1) == *level ? 1LL : 0LL; });
    });
    G_event->add("useItemTask", [this, alive](const EventArgs& a) {
        if (alive.expired())
            return;
        const Value use = payload(a);
        // Both fields must come in one object: without a readable id nothing matches, and without
        // a readable num the match adds 0.
        const auto id = use.is_object() ? readInteger(use.value("id", Value())) : std::nullopt;
        const long long n = use.is_object() ? readInteger(use.value("num", Value())).value_or(0) : 0;
        countTasks(4, [id, n](const Task& t) { return id && numberOr(t.info, "Target", -1) == *id ? n : 0LL; });
    });
    // For these types the payload itself is the amount, with no Target to match. A payload that
    // can't be read as an integer adds 0.
    listen("addFirendTask", 5);
    listen("requestFirendPowerTask", 6);
    listen("giveFirendPowerTask", 7);
    listen("playTurntableTask", 8);
    listen("playPkTask", 9);
    listen("shareGameTask", 10);
    listen("watchVideoTask", 13);
}

void taskData::listen(std::string_view event, long long taskType)
{
    std::weak_ptr<int> alive = m_alive;
    G_event->add(event, [this, alive, taskType](const EventArgs& a) {
        if (alive.expired())
            return;
        const long long n = payloadCount(a);
        countTasks(taskType, [n](const Task&) { return n; });
    });
}

// The amount is asked for per task because it may depend on that task's Target. Counts aren't
// capped at the target, and claimed tasks go on counting too. The badges are sent even when no
// task matched.
template <class Amount>
void taskData::countTasks(long long taskType, Amount amount)
{
    for (auto* list : {&dayTask, &carnivalTask})
        for (Task& t : *list)
            if (type(t) == taskType)
                t.num += amount(t);
    updateTaskTips();
}

void taskData::directAddNumTask(long long taskType, long long n)
{
    countTasks(taskType, [n](const Task&) { return n; });
}

// A type 11 task counts once the whole list, its own entry included, has reached its targets;
// claimed tasks are skipped but still weigh in that test. With 3/3 claimed, 5/5 and a type 11 task
// at 1/1 the result is 2; with 4/5 in the middle it is 0.
int taskData::claimable(const std::vector<Task>& list)
{
    bool allDone = true;
    for (const Task& t : list)
        allDone = allDone && reached(t);
    int count = 0;
    for (const Task& t : list) {
        if (t.isDr)
            continue;
        if (type(t) == kAllDoneType ? allDone : reached(t))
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
    // The replies hold the instance weakly, so one that arrives after it is dropped does nothing.
    // A failed reply keeps the old list but still refreshes the badges.
    std::weak_ptr<taskData> weak = getInstance();
    events::request(Proto::task::info, [weak](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (events::isSuccess(reply))
            self->dayTask = readList(events::result(reply));
        self->updateTaskTips();
    });
    // The milestones are rebuilt unclaimed before the carnival request goes out, because its reply
    // marks the taken ones in this list.
    carnivalAwardList.clear();
    if (const Value* rows = cfg.getAllData(cfg.fileName.carnivalAward)) {
        for (const Value& row : *rows) {
            if (!row.is_object())
                continue;
            carnivalAwardList.push_back({numberOr(row, "Id", 0), numberOr(row, "Reached", 0), row.value("Reward", Value()), false});
        }
    }
    events::request(Proto::task::carnivalInfo, [weak](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (events::isSuccess(reply)) {
            const Value& r = events::result(reply);
            self->carnivalTask = readList(r.is_object() ? r.value("list", Value()) : Value());
            self->carnivalDay = numberOr(r, "curround", 1);
            self->curCarnivalComNum = numberOr(r, "finishedTaskNum", 0);
            const Value taken = r.is_object() ? r.value("alreadyTakeAwards", Value()) : Value();
            // The || keeps a mark once an id has matched: taken ids [1, 3] mark milestones 1 and 3
            // whatever follows in the array.
            if (taken.is_array())
                for (Milestone& m : self->carnivalAwardList)
                    for (const Value& id : taken)
                        m.isDr = m.isDr || readInteger(id) == m.id;
            if (G_event)
                G_event->send("carnivalButtonView", true);
            // The column gets its carnival entry (badge hidden) before the badge's value comes.
            if (qz.G_activity)
                qz.G_activity->addActivity(C_::activityType::carnival,
                    static_cast<double>(qz.G_player ? qz.G_player->carnivalTime : 0));
        }
        self->updateTaskTips();
    });
}

// The pointer leads into the vector, so it must not be kept across a reply that replaces the list.
const taskData::Task* taskData::getTaskInfoByIndex(int i) const
{
    return i >= 1 && i <= static_cast<int>(dayTask.size()) ? &dayTask[static_cast<std::size_t>(i - 1)] : nullptr;
}

const taskData::Task* taskData::getCarnivalTaskInfoByIndex(int i) const
{
    return i >= 1 && i <= static_cast<int>(carnivalTask.size()) ? &carnivalTask[static_cast<std::size_t>(i - 1)] : nullptr;
}

// Only the index is checked here, so the caller must make sure the task is claimable; taskRows
// does so by the row's state.
void taskData::receiveTask(int i, Kind kind)
{
    auto& list = kind == Kind::dayTask ? dayTask : carnivalTask;
    if (i < 1 || i > static_cast<int>(list.size())) {
        if (kind == Kind::dayTask)
            Log::i("task error 101");
        else
            Log::i("task error 102");
        updateTaskTips();
        return;
    }
    Task& t = list[static_cast<std::size_t>(i - 1)];
    // Marked before updateTaskTips runs below, so the badge count no longer includes this task.
    t.isDr = true;
    ui::getAwardPanle(events::grantAward(events::parseAward(t.info.value("Awards", Value()))));
    // Milestones open by the number of claimed carnival tasks, so the local count moves on without
    // a new server reply.
    if (kind == Kind::carnivalTask)
        ++curCarnivalComNum;
    events::request(Proto::task::receive, Value{{"ptTaskId", t.id}});
    updateTaskTips();
}

// Checks the range and an earlier claim, but not the milestone's num against curCarnivalComNum;
// that comparison is up to the caller.
void taskData::receiveCarnivalAward(int i)
{
    if (i < 1 || i > static_cast<int>(carnivalAwardList.size()))
        return;
    Milestone& m = carnivalAwardList[static_cast<std::size_t>(i - 1)];
    if (m.isDr)
        return;
    ui::getAwardPanle(events::grantAward(events::parseAward(m.award)));
    events::request(Proto::task::receiveCarnAward, Value{{"processId", m.id}});
    m.isDr = true;
}

std::string taskData::getCarnivalDayTx() const
{
    static constexpr const char* kDays[] = {"oneDay", "twoDay", "threeDay", "fourDay", "fiveDay", "sixDay", "sevenDay"};
    // Days 1 to 7 map to entries 0 to 6, so day 3 reads "threeDay"; a day outside that range gives
    // an empty text instead of indexing past the table.
    if (carnivalDay < 1 || carnivalDay > 7)
        return "";
    return getUITx(kDays[carnivalDay - 1]).value_or("");
}

} // namespace game
