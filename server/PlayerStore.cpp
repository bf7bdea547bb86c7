#include "server/PlayerStore.h"

#include <algorithm>

#include "server/ServerLog.h"

namespace server {

PlayerStore::Transaction::Transaction(PlayerStore& store) : m_store(store) { m_store.begin(); }

PlayerStore::Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_store.rollback();
    } catch (const DbError& e) {
        logError(std::string("rollback failed: ") + e.what());
    }
}

void PlayerStore::Transaction::commit()
{
    m_store.commit();
    m_done = true;
}

std::int64_t PlayerStore::settlePower(std::int64_t player, std::int64_t now)
{
    const std::int64_t power = resource(player, kPowerItem);
    const game::codec::Value regen = feature(player, "powerRegen");
    if (power >= kMaxPower || !regen.is_object() || !regen.contains("since") || !regen["since"].is_number_integer())
        return power;
    const std::int64_t since = regen["since"].get<std::int64_t>();
    const std::int64_t gained = std::max<std::int64_t>(0, now - since) / kPowerPeriod;
    if (gained == 0)
        return power;
    const std::int64_t settled = std::min(kMaxPower, power + gained);
    setResource(player, kPowerItem, settled);
    setFeature(player, "powerRegen", settled >= kMaxPower ? game::codec::Value::object()
                                                           : game::codec::Value{{"since", since + gained * kPowerPeriod}});
    return settled;
}

std::int64_t PlayerStore::powerCountdown(std::int64_t player, std::int64_t now)
{
    if (settlePower(player, now) >= kMaxPower)
        return 0;
    const game::codec::Value regen = feature(player, "powerRegen");
    const std::int64_t since = regen.is_object() && regen.contains("since") && regen["since"].is_number_integer()
        ? regen["since"].get<std::int64_t>()
        : now;
    return kPowerPeriod - std::clamp<std::int64_t>(now - since, 0, kPowerPeriod - 1);
}

void PlayerStore::setPower(std::int64_t player, std::int64_t value, std::int64_t now)
{
    const std::int64_t before = settlePower(player, now);
    const game::codec::Value regen = feature(player, "powerRegen");
    const bool running = regen.is_object() && regen.contains("since");
    setResource(player, kPowerItem, std::max<std::int64_t>(0, value));
    // The clock starts when power falls below the cap and stops when it is full again; a
    // change in between keeps the running period.
    if (value >= kMaxPower)
        setFeature(player, "powerRegen", game::codec::Value::object());
    else if (before >= kMaxPower || !running)
        setFeature(player, "powerRegen", {{"since", now}});
}

std::vector<RankRow> PlayerStore::topRows(RankBoard board, std::size_t n, std::int64_t window)
{
    std::vector<RankRow> out;
    for (const RankEntry& e : top(board, n, window)) {
        Profile p = profile(e.playerId).value_or(Profile{});
        out.push_back({e.playerId, std::move(p.name), p.head, e.value});
    }
    return out;
}

} // namespace server
