/*
 * Counts the world boss attempts, picks the stage for the next one and keeps the last ranking
 * fetched. curAtkNum is the one-based number of the next attempt: the server's count sets it,
 * startBattle raises it, and the stage lookup and the text of attempts left derive from it.
 * startAttempt is the guarded way in, and makes its checks before it spends anything. Replies
 * reach onNumReply and onRankReply through a weak pointer to the kept instance.
 */
#include "game/events/worldBossData.h"

#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/WireNumber.h"
#include "game/shell/ui/Popups.h"

namespace game {

namespace {
// The slot is a local static, built at first use, so it is ready however early in start-up the
// setter is called.
std::shared_ptr<WorldBossBattles>& battlesSlot()
{
    static std::shared_ptr<WorldBossBattles> battles;
    return battles;
}

} // namespace

void setWorldBossBattles(std::shared_ptr<WorldBossBattles> battles) { battlesSlot() = std::move(battles); }
WorldBossBattles* worldBossBattles() { return battlesSlot().get(); }

worldBossData::worldBossData()
{
    bossInfoCfg = cfg.getInfoById(cfg.fileName.worldBoss, Value(bossId));
}

void worldBossData::initServerData()
{
    events::request(Proto::worldBoss::num, [weak = std::weak_ptr(getInstance())](const Value& reply, const std::string&) {
        if (auto self = weak.lock())
            self->onNumReply(reply);
    });
}

void worldBossData::onNumReply(const Value& reply)
{
    if (!events::isSuccess(reply))
        return;
    // The reply gives attempts used and the field holds the next one: 2 used gives 3. A missing or
    // negative count leaves the number as it was.
    if (auto used = wire::field<int>(events::result(reply), "enterTimes"); used && *used >= 0)
        curAtkNum = *used + 1;
}

std::optional<long long> worldBossData::getStage(const Value& stages) const
{
    if (!stages.is_string() && !stages.is_number())
        return std::nullopt;
    const auto parts = splitText(events::textOf(stages), '|');
    // The attempt number is one-based and the parts are zero-based: for "11|12|13" and attempt 2
    // the result is 12. An attempt beyond the list has no stage.
    if (curAtkNum < 1 || static_cast<std::size_t>(curAtkNum) > parts.size())
        return std::nullopt;
    return readInteger(parts[static_cast<std::size_t>(curAtkNum - 1)]);
}

void worldBossData::startBattle()
{
    ++curAtkNum;
    events::request(Proto::worldBoss::startBattle);
}

std::string worldBossData::getSupBattleNumTx() const
{
    // The next attempt is itself still unspent, hence the plus one: 3 - 1 + 1 = 3 at the start,
    // and 3 - 4 + 1 = 0 after the third.
    return fillText(getUITx("surNum").value_or(""), {Value(maxAtkNum - curAtkNum + 1), Value(maxAtkNum)});
}

bool worldBossData::startAttempt(const Value& stages, bool timeRunning)
{
    if (!isCanBattle()) {
        ui::tipsBan(getUITx("notSurpNum"));
        return false;
    }
    // The stage has to be read before startBattle raises curAtkNum, or the battle would use the
    // following attempt's entry.
    const auto stage = getStage(stages);
    if (!stage || !timeRunning)
        return false;
    auto* battles = worldBossBattles();
    if (!battles) {
        // Without a battle to play the attempt is not spent.
        Log::w("world boss: no battle manager, stage %s not started", std::to_string(*stage).c_str());
        return false;
    }
    startBattle();
    battles->startBattle(*stage);
    return true;
}

void worldBossData::getRankInfo_server(std::function<void()> done)
{
    if (!qz.G_net)
        return;
    qz.G_net->send(Proto::worldBoss::rank, std::nullopt,
        [weak = std::weak_ptr(getInstance()), done = std::move(done)](const Value& reply, const std::string&) {
            if (auto self = weak.lock())
                self->onRankReply(reply, done);
        },
        true, true, true);
}

void worldBossData::onRankReply(const Value& reply, const std::function<void()>& done)
{
    const Value& r = events::result(reply);
    if (!events::isSuccess(reply) || !r.is_object()) {
        ui::tipsBan("getting information failure");
        return;
    }
    // The old rows are dropped after the reply has passed its checks, so a failed fetch keeps the
    // previous ranking.
    rankInfo.clear();
    const Value list = r.value("rank", Value::array());
    if (list.is_array()) {
        long long place = 0;
        for (const Value& row : list) {
            // The place advances even for a row that is then skipped, so the rows after it keep
            // their true places: a bad second row leaves places 1 and 3.
            ++place;
            if (!row.is_object())
                continue;
            rankInfo.push_back({place, wire::field<long long>(row, "dmg").value_or(0), events::textOf(row.value("hnick", Value())),
                Value(readInteger(row.value("hpic", Value())).value_or(1))});
        }
    }
    const Value own = r.value("self", Value());
    onselfHurt = wire::field<long long>(own, "dmg").value_or(0);
    onselfRank = wire::field<long long>(own, "oir").value_or(0);
    if (done)
        done();
}

std::string worldBossData::getWorldBossDesc(int weekday)
{
    const char* key = weekday == 1 || weekday == 5 ? "bossExp13_E"
        : weekday == 2 || weekday == 6             ? "bossExp13_S"
        : weekday == 3 || weekday == 7             ? "bossExp13_W"
                                                   : "bossExp13_N";
    return getUITx(key).value_or("");
}

std::string worldBossData::getWorldBossDesc() const
{
    // 1970-01-01 was a Thursday (4).
    const long long days = get_curtimes() / 1000 / 86400;
    // Day 0 gives (0 + 3) % 7 + 1 = 4, and day 4, the first Monday, gives 7 % 7 + 1 = 1. The
    // division by 1000 turns milliseconds into seconds.
    return getWorldBossDesc(static_cast<int>((days + 3) % 7) + 1);
}

} // namespace game
