/*
 * Answers four request ids from per-player state in the store and a window number derived from the
 * clock. startBattle spends an attempt and sets the open flag; settlement demands that flag,
 * clears it and then records the damage. The window number both dates the stored state and keys
 * damages and places, so a new window starts afresh with no reset step.
 */
#include "server/WorldBossService.h"

#include <string>

#include "server/DesignRows.h"
#include "server/Replies.h"
#include "server/ServerLog.h"
#include "server/WireNumber.h"

namespace server {
namespace {

using Value = game::codec::Value;

constexpr int kWorldBossKind = 1;
constexpr const char* kFeature = "worldBoss";

} // namespace

WorldBossService::WorldBossService(PlayerStore& store, const std::filesystem::path& resDir, std::function<std::int64_t()> now)
    : m_store(store)
    , m_now(std::move(now))
{
    const auto rows = rows::readTable(resDir, "ActivityConfig.json", "ListActivityConfigModel");
    if (rows)
        for (const Value& r : *rows) {
            const Value open = r.is_object() ? r.value("OpenType", Value()) : Value();
            if (!open.is_string())
                continue;
            const auto parts = rows::split(open.get<std::string>(), ':');
            if (parts.size() != 2 || wholeNumber(Value(parts[0])) != kWorldBossKind)
                continue;
            // The first usable row ends the search and skips the log line below; a row whose
            // second part is not a whole number is passed over. "1:3" gives boss 3.
            if (const auto boss = wholeNumber(Value(parts[1]))) {
                m_boss = *boss;
                return;
            }
        }
    logError("ActivityConfig: no world-boss row; the boss is 0");
}

std::optional<Value> WorldBossService::handle(std::int64_t player, int id, const std::optional<Value>& body)
{
    switch (id) {
    case 270: return rank(player);
    case 271: return settlement(player, body);
    case 272: return startBattle(player);
    case 273: return attempts(player);
    default: return std::nullopt;
    }
}

Value WorldBossService::state(std::int64_t p)
{
    Value s = m_store.feature(p, kFeature);
    // Clock 7199 is window 0 and 7200 is window 1, where used attempts and a battle left open both
    // lapse. The fresh state reaches the store only when a caller saves it.
    if (!s.is_object() || rows::field(s, "window") != window())
        s = {{"window", window()}, {"enterTimes", 0}, {"open", false}};
    return s;
}

std::int64_t WorldBossService::bestDamage(std::int64_t player) { return m_store.bossDamage(window(), player); }

Value WorldBossService::attempts(std::int64_t p)
{
    return okReply({{"enterTimes", rows::field(state(p), "enterTimes").value_or(0)}});
}

Value WorldBossService::startBattle(std::int64_t p)
{
    Value s = state(p);
    const std::int64_t used = rows::field(s, "enterTimes").value_or(0);
    if (used >= kAttempts)
        return failReply("no world-boss attempt is left in this window");
    s["enterTimes"] = used + 1;
    // A flag, not a count: starting twice without settling spends two attempts but allows one
    // settlement.
    s["open"] = true;
    m_store.setFeature(p, kFeature, s);
    return okReply();
}

Value WorldBossService::settlement(std::int64_t p, const std::optional<Value>& body)
{
    const Value* score = body && body->is_object() && body->contains("score") ? &(*body)["score"] : nullptr;
    // Checked before the state is touched, so a bad score leaves the battle open. A text such as
    // "500" is refused too.
    const auto damage = score ? wholeNumberStrict(*score) : std::nullopt;
    if (!damage || *damage < 0)
        return failReply("a world-boss settlement needs a whole score of 0 or more");
    Value s = state(p);
    if (!s.value("open", false))
        return failReply("no world-boss attempt was started");
    s["open"] = false;
    m_store.setFeature(p, kFeature, s);
    // A settled attempt ranks the player in the window even at 0; only a better one replaces it.
    const bool ranked = m_store.place(RankBoard::Boss, p, window()) > 0;
    // The place is asked for before the write because a damage of 0 also means none yet. Settling
    // 0, then 500, then 300 writes 0, writes 500 and keeps 500.
    if (!ranked || *damage > m_store.bossDamage(window(), p))
        m_store.setBossDamage(window(), p, *damage);
    return okReply();
}

Value WorldBossService::rank(std::int64_t p)
{
    Value list = Value::array();
    for (const RankRow& r : m_store.topRows(RankBoard::Boss, kRankRows, window()))
        list.push_back({{"dmg", r.value}, {"hnick", r.name}, {"hpic", r.head}});
    Value self = Value::object();
    // Looked up apart from the list, so a player below the last listed row still gets a place; one
    // without a place gets an empty object.
    if (const auto place = m_store.place(RankBoard::Boss, p, window()); place > 0)
        self = {{"dmg", m_store.bossDamage(window(), p)}, {"oir", place}};
    return okReply({{"rank", std::move(list)}, {"self", std::move(self)}});
}

} // namespace server
