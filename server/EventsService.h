#pragma once
// The stand-in server's side of the daily events: the 30-day sign-in (600 to 603), the mail box
// (500, 501, 503), daily and carnival tasks (900, 901, 903, 905) and reward videos (244, 245).
// Days are UTC days of the injected clock. Runs inside the request's transaction and acts on the
// logged-in player only; a refused request (a bad body too) answers retStatus 0 with a reason
// and changes nothing. Rewards go through the progression side's grants.
//
// Task progress is counted here from what the game reports elsewhere (stage reports, item uses,
// videos), never from the game's own counts, so a claim short of its target is refused.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codec/Value.h"

#include "server/PlayerStore.h"
#include "server/ProgressionService.h"
#include "server/StartTables.h"

namespace server {

class EventsService {
public:
    using Award = std::vector<std::pair<std::int64_t, std::int64_t>>;

    static constexpr int kCalendarDays = 30;
    static constexpr std::int64_t kMakeUpPrice = 10; // diamonds
    static constexpr int kDailyVideos = 5;

    /// Reads SignConfig, MailConfig, TaskConfig, CarnivalAward, VideoAward and Checkpoint under
    /// resDir/config; a missing table is logged and leaves what it feeds empty.
    /// The task lists are the start tables'; their rows come from TaskConfig.
    EventsService(PlayerStore& store, ProgressionService& grants, const std::filesystem::path& resDir,
        const StartTables& start, std::function<std::int64_t()> now);

    static bool serves(int id);
    /// The reply for a served id; nothing for any other id. A store failure throws DbError.
    std::optional<game::codec::Value> handle(std::int64_t player, int id, const std::optional<game::codec::Value>& body);

    /// Counts task progress from an accepted stage report (150; applied says whether it changed
    /// the player's state, so a repeat counts nothing) or item use (303).
    void countReport(std::int64_t player, int id, const std::optional<game::codec::Value>& body, bool applied);
    /// Counts a rewarded video watched outside the daily videos (a continue, the share offer).
    void countVideo(std::int64_t player);

    /// Adds n to every open task of a type (spins 8, duels 9) that other services count.
    void countTask(std::int64_t player, std::int64_t type, std::int64_t n)
    {
        count(player, type, [n](const TaskRow&) { return n; });
    }

    struct TaskRow {
        std::int64_t type = 0;
        std::int64_t target = 0;
        std::int64_t targetNum = 0;
        Award awards;
    };

private:
    using Value = game::codec::Value;

    Value signInInfo(std::int64_t p);
    Value signIn(std::int64_t p);
    Value makeUpSignIn(std::int64_t p, const std::optional<Value>& body);
    Value mailList(std::int64_t p);
    Value receiveMail(std::int64_t p, const std::optional<Value>& body);
    Value receiveAllMail(std::int64_t p);
    Value dailyTasks(std::int64_t p);
    Value carnival(std::int64_t p);
    Value receiveTask(std::int64_t p, const std::optional<Value>& body);
    Value receiveMilestone(std::int64_t p, const std::optional<Value>& body);
    Value watchVideo(std::int64_t p, const std::optional<Value>& body);
    Value videoCount(std::int64_t p);

    std::int64_t now() const;
    std::int64_t today() const { return now() / 86400; }
    /// Make-up sign-ins open: days from the calendar's first sign-in to today left unsigned
    /// (today only once signed), within the calendar.
    static std::int64_t makeUpsLeft(const Value& signIn, std::int64_t today);
    int carnivalDay(std::int64_t p);
    Value mailBox(std::int64_t p);
    Award mailAward(const Value& mail) const;
    void grantAll(std::int64_t p, const Award& award);

    /// Task lists with progress: {"daily": {day, progress}, "carnival": {progress, awards}}.
    Value dailyState(std::int64_t p);
    std::vector<std::int64_t> openTasks(std::int64_t p, bool carnival);
    /// Adds to every task of the type in both open lists (the match test picks by target),
    /// then opens the all-tasks tasks whose list is otherwise done.
    void count(std::int64_t p, std::int64_t type, const std::function<std::int64_t(const TaskRow&)>& amount);

    PlayerStore& m_store;
    ProgressionService& m_grants;
    std::function<std::int64_t()> m_now;
    std::map<int, Award> m_signDays;
    std::map<std::int64_t, Award> m_mails; ///< MailConfig rows in id order
    std::map<std::int64_t, TaskRow> m_tasks;
    std::vector<std::int64_t> m_dailyIds;
    std::vector<std::int64_t> m_carnivalIds;
    std::map<std::int64_t, int> m_carnivalDays; ///< carnival task -> the day it opens
    std::vector<std::pair<std::int64_t, std::pair<std::int64_t, Award>>> m_milestones; ///< id, reached, reward
    std::map<std::int64_t, Award> m_videoAwards;
    std::map<std::int64_t, std::int64_t> m_levelTypes; ///< stage id -> level type
};

} // namespace server
