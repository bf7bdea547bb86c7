/*
 * Answers a player's requests about sign-in, mail, tasks, carnival milestones and rewarded videos,
 * and counts task progress from what the player does. handle routes a request id to its handler,
 * which loads the player's JSON state from the PlayerStore, checks it, stores the change and pays
 * through the ProgressionService. The design tables are read once, in the constructor. countReport
 * and countVideo feed count, whose progress receiveTask later turns into awards. Daily state
 * carries its day number and starts afresh when that is not today's. The handlers open no
 * transaction themselves, so a claim's state and its grants rely on the caller's.
 */
#include "server/EventsService.h"

#include <algorithm>
#include <ctime>

#include "server/DesignRows.h"
#include "server/Replies.h"
#include "server/ServerLog.h"

namespace server {
namespace {

using Value = game::codec::Value;
using rows::field;

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kCarnivalDays = 7;
constexpr std::int64_t kDiamond = 101001;
// The status a claim writes into a task's stored pair; a task without stored progress reads as
// status 0.
constexpr std::int64_t kClaimed = 2;
// Tasks of this type take no amounts from reports: count fills them once the other open tasks of
// their list have reached their targets.
constexpr std::int64_t kAllDoneType = 11;
constexpr std::int64_t kVideoType = 13;
constexpr std::int64_t kDailyVideoKind = 1;

// A missing key, a value that is no whole number and an obj that is no object all give the
// fallback, so callers can read state that was never saved.
std::int64_t intOr(const Value& obj, const char* key, std::int64_t fallback) { return field(obj, key).value_or(fallback); }

Value objectOr(const Value& v) { return v.is_object() ? v : Value::object(); }

// Stored progress of one task: [count, status].
std::pair<std::int64_t, std::int64_t> progressOf(const Value& progress, std::int64_t id)
{
    // Anything but a two-element array under the id, written as text, counts as no progress, so
    // damaged state reads as a fresh task instead of throwing.
    if (progress.is_object()) {
        auto it = progress.find(std::to_string(id));
        if (it != progress.end() && it->is_array() && it->size() == 2)
            return {rows::whole((*it)[0]).value_or(0), rows::whole((*it)[1]).value_or(0)};
    }
    return {0, 0};
}

// Each id gets an entry, in the order of ids, with zeros for a task not started yet.
Value entries(const std::vector<std::int64_t>& ids, const Value& progress)
{
    Value list = Value::array();
    for (std::int64_t id : ids) {
        const auto [count, status] = progressOf(progress, id);
        list.push_back({{"ptTaskId", id}, {"ptCurProcess", count}, {"ptStatus", status}});
    }
    return list;
}

// The map of a stage report's collectElem text ("id_count|id_count").
std::map<std::int64_t, std::int64_t> collected(const std::optional<Value>& body)
{
    std::map<std::int64_t, std::int64_t> out;
    // Amounts of a repeated item add up: "5_2|5_3" gives 5 for item 5. A missing collectElem gives
    // an empty map.
    if (body && body->is_object())
        for (const auto& [id, n] : rows::award(body->value("collectElem", Value())))
            out[id] += n;
    return out;
}

} // namespace

EventsService::EventsService(PlayerStore& store, ProgressionService& grants, const std::filesystem::path& resDir,
    const StartTables& start, std::function<std::int64_t()> now)
    : m_store(store)
    , m_grants(grants)
    , m_now(std::move(now))
    , m_dailyIds(start.dailyTasks)
{
    // The ids keep the start table's order for listing; the map holds the day each task opens.
    for (const CarnivalTask& t : start.carnivalTasks) {
        m_carnivalIds.push_back(t.id);
        m_carnivalDays[t.id] = t.day;
    }
    // A table that cannot be read leaves its map empty, and requests are still answered, without
    // those awards. field gives nothing for a row that is no object, so r.value runs on objects
    // only.
    if (auto table = rows::readTable(resDir, "SignConfig.json", "ListSignConfigModel"))
        for (const Value& r : *table)
            if (auto id = field(r, "Id"))
                m_signDays[static_cast<int>(*id)] = rows::award(r.value("Reward", Value()));
    if (auto table = rows::readTable(resDir, "MailConfig.json", "ListMailConfigModel"))
        for (const Value& r : *table)
            if (auto id = field(r, "Id"))
                m_mails[*id] = rows::award(r.value("Reward", Value()));
    if (auto table = rows::readTable(resDir, "TaskConfig.json", "ListTaskConfigModel")) {
        for (const Value& r : *table) {
            const auto id = field(r, "Id");
            if (!id)
                continue;
            TaskRow t;
            t.type = field(r, "TaskType").value_or(0);
            t.target = field(r, "Target").value_or(0);
            // Without a TargetNum the target is 0, which a task meets before any progress.
            t.targetNum = field(r, "TargetNum").value_or(0);
            t.awards = rows::award(r.value("Awards", Value()));
            m_tasks[*id] = t;
        }
    }
    // Each entry pairs the id with the claimed tasks it needs and its award. A missing Reached
    // means 0, so that milestone can be claimed at once.
    if (auto table = rows::readTable(resDir, "CarnivalAward.json", "ListCarnivalAwardModel"))
        for (const Value& r : *table)
            if (auto id = field(r, "Id"))
                m_milestones.push_back({*id, {field(r, "Reached").value_or(0), rows::award(r.value("Reward", Value()))}});
    if (auto table = rows::readTable(resDir, "VideoAward.json", "ListVideoAwardModel"))
        for (const Value& r : *table)
            if (auto id = field(r, "Id"))
                m_videoAwards[*id] = rows::award(r.value("Award", Value()));
    if (auto table = rows::readTable(resDir, "Checkpoint.json", "ListCheckpointModel"))
        for (const Value& r : *table)
            if (auto id = field(r, "Id"))
                m_levelTypes[*id] = field(r, "Type").value_or(0);
}

// An empty m_now falls back to the system clock.
std::int64_t EventsService::now() const { return m_now ? m_now() : static_cast<std::int64_t>(std::time(nullptr)); }

bool EventsService::serves(int id)
{
    // Has to list the same ids as the switch in handle: an id only here would get an empty answer
    // there, and one only there would not be reported as served.
    switch (id) {
    case 244: case 245: case 500: case 501: case 503: case 600: case 601: case 602: case 603:
    case 900: case 901: case 903: case 905:
        return true;
    default:
        return false;
    }
}

std::optional<Value> EventsService::handle(std::int64_t p, int id, const std::optional<Value>& body)
{
    switch (id) {
    case 244: return watchVideo(p, body);
    case 245: return videoCount(p);
    case 500: return mailList(p);
    case 501: return receiveMail(p, body);
    case 503: return receiveAllMail(p);
    case 600: return signInInfo(p);
    case 601: return signIn(p);
    case 602: return makeUpSignIn(p, body);
    case 603: {
        const Value state = m_store.feature(p, "signIn");
        // The answer is the text "true" or "false", not a JSON boolean. A player who never signed
        // in has no lastDay and reads as -1, which gives "false".
        return okReply(intOr(state, "lastDay", -1) == today() ? "true" : "false");
    }
    case 900: return dailyTasks(p);
    case 901: return receiveTask(p, body);
    case 903: return carnival(p);
    case 905: return receiveMilestone(p, body);
    default: return std::nullopt;
    }
}

void EventsService::grantAll(std::int64_t p, const Award& award)
{
    for (const auto& [item, n] : award)
        m_grants.grant(p, item, n);
}

// --- sign-in ---------------------------------------------------------------------------------

std::int64_t EventsService::makeUpsLeft(const Value& state, std::int64_t today)
{
    const std::int64_t days = intOr(state, "days", 0);
    // No calendar is running before the first sign-in or after the last day, so nothing can be
    // made up. It also keeps the upper bound of the clamp below positive.
    if (days <= 0 || days >= kCalendarDays)
        return 0;
    const bool signedToday = intOr(state, "lastDay", -1) == today;
    // Days that could have been signed so far; today counts only once it is signed. With firstDay
    // 100, today 104 and today signed, 5 days have passed; if days is 3, two make-ups are left.
    const std::int64_t elapsed = today - intOr(state, "firstDay", today) + (signedToday ? 1 : 0);
    return std::clamp<std::int64_t>(elapsed - days, 0, kCalendarDays - days);
}

Value EventsService::signInInfo(std::int64_t p)
{
    Value state = m_store.feature(p, "signIn");
    std::int64_t days = std::clamp<std::int64_t>(intOr(state, "days", 0), 0, kCalendarDays);
    // A full calendar starts again on the day after its last sign-in.
    if (days == kCalendarDays && intOr(state, "lastDay", -1) < today())
        days = 0;
    Value list = Value::array();
    // days is a count, not a set of dates: 3 sign-ins list as 1, 2, 3 even when a day was missed
    // between them.
    for (std::int64_t d = 1; d <= days; ++d)
        list.push_back(d);
    return okReply({{"signInfo", std::move(list)}, {"leftMendTimes", days == 0 ? 0 : makeUpsLeft(state, today())}});
}

Value EventsService::signIn(std::int64_t p)
{
    Value state = objectOr(m_store.feature(p, "signIn"));
    // This check comes before the restart below, so a calendar filled today cannot begin again
    // until tomorrow.
    if (intOr(state, "lastDay", -1) == today())
        return failReply("already signed in today");
    std::int64_t days = intOr(state, "days", 0);
    // A first sign-in and one after a full calendar both open a new calendar, with today as its
    // first day.
    if (days <= 0 || days >= kCalendarDays) {
        days = 0;
        state["firstDay"] = today();
    }
    ++days;
    state["days"] = days;
    state["lastDay"] = today();
    m_store.setFeature(p, "signIn", state);
    // The award follows the number of sign-ins, not the date. A day without a table row gives an
    // empty award and pays nothing.
    grantAll(p, m_signDays[static_cast<int>(days)]);
    return okReply();
}

Value EventsService::makeUpSignIn(std::int64_t p, const std::optional<Value>& body)
{
    // An absent body and an explicit null are both accepted.
    if (body && !body->is_null())
        return failReply("a make-up sign-in has no body");
    Value state = objectOr(m_store.feature(p, "signIn"));
    // Today's sign-in has to come first, so a make-up cannot stand in for it, and makeUpsLeft then
    // counts today among the elapsed days.
    if (intOr(state, "lastDay", -1) != today())
        return failReply("a make-up sign-in comes after today's sign-in");
    if (makeUpsLeft(state, today()) <= 0)
        return failReply("no make-up sign-in is left");
    // The price is taken after the other checks, so a refused request costs nothing.
    if (!m_grants.spendResource(p, kDiamond, kMakeUpPrice))
        return failReply("a make-up sign-in costs 10 diamonds");
    // Only the count moves on: from 3 it goes to 4 and pays day 4's award. firstDay and lastDay
    // stay, so each make-up lowers makeUpsLeft by one.
    const std::int64_t days = intOr(state, "days", 0) + 1;
    state["days"] = days;
    m_store.setFeature(p, "signIn", state);
    grantAll(p, m_signDays[static_cast<int>(days)]);
    return okReply();
}

// --- mail ------------------------------------------------------------------------------------

// A new player's box holds one mail per MailConfig row, put there on first look.
Value EventsService::mailBox(std::int64_t p)
{
    Value state = m_store.feature(p, "mail");
    // Once seeded, the box is never filled from the table again; otherwise claimed mails, which
    // are erased, would come back and pay twice.
    if (state.is_object() && state.value("seeded", false))
        return state;
    state = objectOr(state);
    Value mails = state.contains("mails") && state["mails"].is_array() ? state["mails"] : Value::array();
    for (const auto& [id, award] : m_mails) {
        (void)award;
        // A mail already in an unseeded box is kept as it is and not added a second time.
        const bool present = std::any_of(mails.begin(), mails.end(), [id](const Value& m) { return intOr(m, "peEmailNo", 0) == id; });
        if (!present)
            mails.push_back({{"peEmailNo", id}, {"peContent", ""}, {"peAttachment", ""}, {"sentAt", now()}});
    }
    state["mails"] = std::move(mails);
    state["seeded"] = true;
    m_store.setFeature(p, "mail", state);
    return state;
}

EventsService::Award EventsService::mailAward(const Value& mail) const
{
    // A mail's own attachment text wins over the table. Seeded mails carry an empty one, so their
    // award is looked up in MailConfig by number at claim time, and a number without a row pays
    // nothing.
    const Value attachment = mail.value("peAttachment", Value(""));
    if (attachment.is_string() && !attachment.get<std::string>().empty())
        return rows::award(attachment);
    auto it = m_mails.find(intOr(mail, "peEmailNo", 0));
    return it == m_mails.end() ? Award() : it->second;
}

Value EventsService::mailList(std::int64_t p)
{
    Value list = Value::array();
    const Value box = mailBox(p);
    for (const Value& m : box["mails"]) {
        // peInfo is the mail's age in seconds, held at 0 should the clock stand behind sentAt.
        list.push_back({{"peEmailNo", intOr(m, "peEmailNo", 0)}, {"peContent", m.value("peContent", "")},
            {"peInfo", std::max<std::int64_t>(0, now() - intOr(m, "sentAt", now()))},
            {"peAttachment", m.value("peAttachment", "")}});
    }
    return okReply(std::move(list));
}

Value EventsService::receiveMail(std::int64_t p, const std::optional<Value>& body)
{
    const auto number = bodyField(body, "peEmailNo");
    if (!number)
        return failReply("a claim needs the mail's peEmailNo");
    Value state = mailBox(p);
    Value& mails = state["mails"];
    auto it = std::find_if(mails.begin(), mails.end(), [&](const Value& m) { return intOr(m, "peEmailNo", 0) == *number; });
    if (it == mails.end())
        return failReply("no such mail");
    // The award is read from the mail, so this comes before the erase that invalidates the
    // iterator. The missing mail is what refuses a second claim.
    grantAll(p, mailAward(*it));
    mails.erase(it);
    m_store.setFeature(p, "mail", state);
    return okReply();
}

Value EventsService::receiveAllMail(std::int64_t p)
{
    Value state = mailBox(p);
    if (state["mails"].empty())
        return failReply("The mailbox is empty");
    for (const Value& m : state["mails"])
        grantAll(p, mailAward(m));
    // Only the list is emptied; seeded stays set, so the next look finds an empty box rather than
    // a refilled one.
    state["mails"] = Value::array();
    m_store.setFeature(p, "mail", state);
    return okReply();
}

// --- tasks -----------------------------------------------------------------------------------

int EventsService::carnivalDay(std::int64_t p)
{
    const auto profile = m_store.profile(p);
    // A player without a profile counts as just created, which gives day 1.
    const std::int64_t since = profile ? now() - profile->createdAt : 0;
    // Days are spans of 24 hours since the account was made, not calendar days: 90000 seconds give
    // 90000 / 86400 + 1 = 2. The count stops at 7 and does not wrap, so opened tasks stay open
    // afterwards.
    return static_cast<int>(std::clamp<std::int64_t>(since / kDay + 1, 1, kCarnivalDays));
}

Value EventsService::dailyState(std::int64_t p)
{
    Value daily = objectOr(m_store.feature(p, "dailyTasks"));
    // Progress from another day is replaced in memory only; it reaches the store when a count or a
    // claim writes it. Carnival progress has no day and carries over.
    if (intOr(daily, "day", -1) != today())
        daily = {{"day", today()}, {"progress", Value::object()}};
    Value carnival = objectOr(m_store.feature(p, "carnival"));
    // Both fields are forced to their shapes so that callers can index and append without checking
    // again.
    if (!carnival.contains("progress") || !carnival["progress"].is_object())
        carnival["progress"] = Value::object();
    if (!carnival.contains("awards") || !carnival["awards"].is_array())
        carnival["awards"] = Value::array();
    return {{"daily", std::move(daily)}, {"carnival", std::move(carnival)}};
}

std::vector<std::int64_t> EventsService::openTasks(std::int64_t p, bool carnival)
{
    if (!carnival)
        return m_dailyIds;
    const int day = carnivalDay(p);
    std::vector<std::int64_t> open;
    // A task stays open from its day onwards: on day 3 the tasks of days 1 to 3 are open.
    for (std::int64_t id : m_carnivalIds)
        if (m_carnivalDays[id] <= day)
            open.push_back(id);
    return open;
}

Value EventsService::dailyTasks(std::int64_t p)
{
    return okReply(entries(m_dailyIds, dailyState(p)["daily"]["progress"]));
}

Value EventsService::carnival(std::int64_t p)
{
    const Value state = dailyState(p)["carnival"];
    Value list = entries(openTasks(p, true), state["progress"]);
    // Tasks count as finished once claimed, not when they reach their target; receiveMilestone
    // uses the same measure.
    std::int64_t finished = 0;
    for (const Value& e : list)
        finished += e["ptStatus"] == kClaimed ? 1 : 0;
    return okReply({{"list", std::move(list)}, {"curround", carnivalDay(p)}, {"finishedTaskNum", finished},
        {"alreadyTakeAwards", state["awards"]}});
}

void EventsService::count(std::int64_t p, std::int64_t type, const std::function<std::int64_t(const TaskRow&)>& amount)
{
    Value state = dailyState(p);
    bool changed = false;
    // One event counts for both lists, each with its own progress, even when tasks in both ask for
    // the same thing.
    for (const bool carnival : {false, true}) {
        Value& progress = state[carnival ? "carnival" : "daily"]["progress"];
        const auto ids = openTasks(p, carnival);
        for (std::int64_t id : ids) {
            const TaskRow& t = m_tasks[id];
            // amount is asked only for tasks of the reported type and may look at the task's
            // target. Zero and negative amounts are dropped, so progress never goes down.
            const std::int64_t n = t.type == type ? amount(t) : 0;
            if (n <= 0)
                continue;
            const auto [was, status] = progressOf(progress, id);
            // The count is not capped: a task at 2 of 3 that gains 2 is stored as 4. The status is
            // carried over, so a claimed task stays claimed.
            progress[std::to_string(id)] = Value::array({was + n, status});
            changed = true;
        }
        // The all-tasks task of a list reaches its target once the rest of the list has.
        const bool restDone = std::all_of(ids.begin(), ids.end(), [&](std::int64_t id) {
            // Tasks of the all-done type pass by themselves, or they would wait for their own
            // completion. Only open tasks are in ids, so carnival tasks of later days do not hold
            // this back.
            return m_tasks[id].type == kAllDoneType || progressOf(progress, id).first >= m_tasks[id].targetNum;
        });
        for (std::int64_t id : ids) {
            const TaskRow& t = m_tasks[id];
            const auto [was, status] = progressOf(progress, id);
            // The check on was keeps a completed task from being written again at each later
            // event.
            if (t.type == kAllDoneType && restDone && was < t.targetNum) {
                progress[std::to_string(id)] = Value::array({t.targetNum, status});
                changed = true;
            }
        }
    }
    // When no task matched, nothing is written, and an outdated daily record stays in the store
    // until a later count or claim replaces it.
    if (!changed)
        return;
    m_store.setFeature(p, "dailyTasks", state["daily"]);
    m_store.setFeature(p, "carnival", state["carnival"]);
}

void EventsService::countReport(std::int64_t p, int id, const std::optional<Value>& body, bool applied)
{
    // Progress follows only from reports that took effect, so a refused one cannot advance a task.
    if (!applied)
        return;
    if (id == 150) {
        const auto kind = bodyField(body, "type");
        const auto items = collected(body);
        // Collected items count for any kind of stage report; the two counts below need kind 3.
        // For type 1 the task's target is an item id and the amount is how many were collected.
        count(p, 1, [&](const TaskRow& t) {
            auto it = items.find(t.target);
            return it == items.end() ? 0 : it->second;
        });
        if (kind == 3) {
            const auto stage = bodyField(body, "stageOrderId").value_or(0);
            // A stage the table does not know gets level type 0. Testing with contains first keeps
            // the lookup from adding an entry for each unknown number.
            const auto level = m_levelTypes.contains(stage) ? m_levelTypes[stage] : 0;
            count(p, 2, [](const TaskRow&) { return 1; });
            count(p, 3, [level](const TaskRow& t) { return t.target == level ? 1 : 0; });
        }
    } else if (id == 303) {
        const auto item = bodyField(body, "itemId");
        const auto n = bodyField(body, "itemNum").value_or(0);
        // Without an itemId no task matches, and a missing or negative itemNum gives an amount
        // that count drops.
        count(p, 4, [&](const TaskRow& t) { return item && t.target == *item ? n : 0; });
    }
}

Value EventsService::receiveTask(std::int64_t p, const std::optional<Value>& body)
{
    const auto id = bodyField(body, "ptTaskId");
    if (!id || !m_tasks.contains(*id))
        return failReply("a claim needs a known ptTaskId");
    const TaskRow& t = m_tasks[*id];
    // An id with a carnival day is handled as a carnival task; all others are looked for in the
    // daily list, where an id in neither list is refused as not open.
    const bool carnival = m_carnivalDays.contains(*id);
    const auto open = openTasks(p, carnival);
    if (std::find(open.begin(), open.end(), *id) == open.end())
        return failReply("that task is not open");
    // Read through dailyState, so yesterday's daily progress is already gone: a task finished but
    // not claimed before the day changed has to be done again.
    Value state = dailyState(p);
    Value& list = state[carnival ? "carnival" : "daily"];
    const auto [num, status] = progressOf(list["progress"], *id);
    if (status == kClaimed)
        return failReply("that task was claimed already");
    if (num < t.targetNum)
        return failReply("that task has not reached its target");
    // The count stays beside the new status, so the all-tasks check in count still sees this task
    // as having reached its target.
    list["progress"][std::to_string(*id)] = Value::array({num, kClaimed});
    m_store.setFeature(p, carnival ? "carnival" : "dailyTasks", list);
    grantAll(p, t.awards);
    return okReply();
}

Value EventsService::receiveMilestone(std::int64_t p, const std::optional<Value>& body)
{
    const auto id = bodyField(body, "processId");
    // A missing processId matches no row, so the refusal below covers it as well and id holds a
    // value from there on.
    auto row = std::find_if(m_milestones.begin(), m_milestones.end(), [&](const auto& m) { return id && m.first == *id; });
    if (row == m_milestones.end())
        return failReply("a milestone claim needs a known processId");
    Value state = dailyState(p)["carnival"];
    // Claimed milestones are kept as a list of ids in the carnival state, which does not reset
    // with the day, so each can be paid once per player.
    for (const Value& taken : state["awards"])
        if (rows::whole(taken) == *id)
            return failReply("that milestone was claimed already");
    std::int64_t finished = 0;
    for (std::int64_t task : openTasks(p, true))
        finished += progressOf(state["progress"], task).second == kClaimed ? 1 : 0;
    // Reached is a minimum, and claiming uses nothing up: five claimed tasks open every milestone
    // that needs five or fewer.
    if (finished < row->second.first)
        return failReply("that milestone needs more claimed carnival tasks");
    state["awards"].push_back(*id);
    m_store.setFeature(p, "carnival", state);
    grantAll(p, row->second.second);
    return okReply();
}

// --- videos ----------------------------------------------------------------------------------

Value EventsService::videoCount(std::int64_t p)
{
    const Value state = m_store.feature(p, "video");
    const std::int64_t watched = intOr(state, "day", -1) == today() ? intOr(state, "count", 0) : 0;
    // Answers 0 before the day's first counted video and one more than the number watched after
    // it: two watched give 3.
    return okReply({{"main", watched > 0 ? watched + 1 : 0}});
}

Value EventsService::watchVideo(std::int64_t p, const std::optional<Value>& body)
{
    const auto kind = bodyField(body, "wvtype");
    if (!kind || *kind < 1)
        return failReply("a video report needs its wvtype");
    // Only this kind has a daily limit and an award from the table; the others go straight to the
    // task count.
    if (*kind == kDailyVideoKind) {
        Value state = objectOr(m_store.feature(p, "video"));
        if (intOr(state, "day", -1) != today())
            state = {{"day", today()}, {"count", 0}};
        const std::int64_t watched = intOr(state, "count", 0);
        // A report over the limit returns here, before countVideo, so it does not advance the
        // video tasks either.
        if (watched >= kDailyVideos)
            return failReply("five videos a day");
        state["count"] = watched + 1;
        m_store.setFeature(p, "video", state);
        // The award's Id is the video's place in the day: the third video pays row 3. A place
        // without a row pays nothing but still uses up one of the day's videos.
        if (auto award = m_videoAwards.find(watched + 1); award != m_videoAwards.end())
            grantAll(p, award->second);
    }
    // Every rewarded advert counts for the video tasks; other kinds grant their reward elsewhere.
    countVideo(p);
    return okReply();
}

void EventsService::countVideo(std::int64_t p)
{
    // Each report adds one to every open task of this type in both lists, whatever its Target
    // says.
    count(p, kVideoType, [](const TaskRow&) { return 1; });
}

} // namespace server
