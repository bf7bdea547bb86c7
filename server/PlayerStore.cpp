#include "server/PlayerStore.h"

#include "server/ServerLog.h"

#include <algorithm>

namespace server {

std::int64_t PlayerStore::insertPlayer(int kind, const std::vector<std::uint8_t>* key, const std::string* hash,
    const std::string* socialId, const StartTables& start, std::int64_t now)
{
    Statement s = m_db.prepare(
        "INSERT INTO players (kind, account_key, password_hash, social_id, name, head, created_at) "
        "VALUES (?1, ?2, ?3, ?4, '', ?5, ?6)");
    s.bind(1, std::int64_t{kind});
    key ? s.bindBlob(2, *key) : s.bindNull(2);
    hash ? s.bind(3, *hash) : s.bindNull(3);
    socialId ? s.bind(4, *socialId) : s.bindNull(4);
    s.bind(5, start.head).bind(6, now).run();
    const std::int64_t id = m_db.lastInsertId();

    // The id is only known now, so the default name is set in a second step.
    m_db.prepare("UPDATE players SET name = ?2 WHERE id = ?1").bind(1, id).bind(2, "Guest" + std::to_string(id)).run();

    m_db.prepare("INSERT INTO resources (player_id, item_id, value) VALUES (?1, ?2, ?3)")
        .bind(1, id).bind(2, kPowerItem).bind(3, kMaxPower).run();
    for (const auto& [item, amount] : start.resources)
        setResource(id, item, amount);
    m_db.prepare("INSERT INTO stage (player_id, max_stage, first_pass) VALUES (?1, 1, 1)").bind(1, id).run();
    return id;
}

std::int64_t PlayerStore::createGuest(const std::vector<std::uint8_t>& accountKey, const std::string& passwordHash,
    const StartTables& start, std::int64_t now)
{
    return insertPlayer(1, &accountKey, &passwordHash, nullptr, start, now);
}

std::optional<std::pair<std::int64_t, std::string>> PlayerStore::findGuest(const std::vector<std::uint8_t>& accountKey)
{
    Statement s = m_db.prepare("SELECT id, password_hash FROM players WHERE account_key = ?1 AND kind = 1");
    s.bindBlob(1, accountKey);
    if (!s.step())
        return std::nullopt;
    return std::make_pair(s.int64(0), s.text(1));
}

void PlayerStore::rehashGuest(std::int64_t player, const std::vector<std::uint8_t>& accountKey, const std::string& check)
{
    m_db.prepare("UPDATE players SET account_key = ?2, password_hash = ?3 WHERE id = ?1 AND kind = 1")
        .bind(1, player).bindBlob(2, accountKey).bind(3, check).run();
}

std::int64_t PlayerStore::findOrCreateSocial(const std::string& socialId, const StartTables& start, std::int64_t now)
{
    Statement s = m_db.prepare("SELECT id FROM players WHERE social_id = ?1 AND kind = 2");
    s.bind(1, socialId);
    if (s.step())
        return s.int64(0);
    return insertPlayer(2, nullptr, nullptr, &socialId, start, now);
}

std::optional<Profile> PlayerStore::profile(std::int64_t player)
{
    Statement s = m_db.prepare("SELECT name, head, created_at FROM players WHERE id = ?1");
    s.bind(1, player);
    if (!s.step())
        return std::nullopt;
    return Profile{s.text(0), s.int64(1), s.int64(2)};
}

void PlayerStore::setHead(std::int64_t player, std::int64_t head)
{
    m_db.prepare("UPDATE players SET head = ?2 WHERE id = ?1").bind(1, player).bind(2, head).run();
}

void PlayerStore::setName(std::int64_t player, const std::string& name)
{
    m_db.prepare("UPDATE players SET name = ?2 WHERE id = ?1").bind(1, player).bind(2, name).run();
}

std::vector<std::pair<std::int64_t, std::int64_t>> PlayerStore::resources(std::int64_t player)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    Statement s = m_db.prepare("SELECT item_id, value FROM resources WHERE player_id = ?1 ORDER BY item_id");
    s.bind(1, player);
    while (s.step())
        out.emplace_back(s.int64(0), s.int64(1));
    return out;
}

std::int64_t PlayerStore::resource(std::int64_t player, std::int64_t item)
{
    Statement s = m_db.prepare("SELECT value FROM resources WHERE player_id = ?1 AND item_id = ?2");
    s.bind(1, player).bind(2, item);
    return s.step() ? s.int64(0) : 0;
}

void PlayerStore::setResource(std::int64_t player, std::int64_t item, std::int64_t value)
{
    m_db.prepare("INSERT OR REPLACE INTO resources (player_id, item_id, value) VALUES (?1, ?2, ?3)")
        .bind(1, player).bind(2, item).bind(3, value).run();
}

std::int64_t PlayerStore::settlePower(std::int64_t player, std::int64_t now)
{
    const std::int64_t power = resource(player, kPowerItem);
    const nlohmann::json regen = feature(player, "powerRegen");
    if (power >= kMaxPower || !regen.is_object() || !regen.contains("since") || !regen["since"].is_number_integer())
        return power;
    const std::int64_t since = regen["since"].get<std::int64_t>();
    const std::int64_t gained = std::max<std::int64_t>(0, now - since) / kPowerPeriod;
    if (gained == 0)
        return power;
    const std::int64_t settled = std::min(kMaxPower, power + gained);
    setResource(player, kPowerItem, settled);
    setFeature(player, "powerRegen", settled >= kMaxPower ? nlohmann::json::object()
                                                           : nlohmann::json{{"since", since + gained * kPowerPeriod}});
    return settled;
}

std::int64_t PlayerStore::powerCountdown(std::int64_t player, std::int64_t now)
{
    if (settlePower(player, now) >= kMaxPower)
        return 0;
    const nlohmann::json regen = feature(player, "powerRegen");
    const std::int64_t since = regen.is_object() && regen.contains("since") && regen["since"].is_number_integer()
        ? regen["since"].get<std::int64_t>()
        : now;
    return kPowerPeriod - std::clamp<std::int64_t>(now - since, 0, kPowerPeriod - 1);
}

void PlayerStore::setPower(std::int64_t player, std::int64_t value, std::int64_t now)
{
    const std::int64_t before = settlePower(player, now);
    const nlohmann::json regen = feature(player, "powerRegen");
    const bool running = regen.is_object() && regen.contains("since");
    setResource(player, kPowerItem, std::max<std::int64_t>(0, value));
    // The clock starts when power falls below the cap and stops when it is full again; a
    // change in between keeps the running period.
    if (value >= kMaxPower)
        setFeature(player, "powerRegen", nlohmann::json::object());
    else if (before >= kMaxPower || !running)
        setFeature(player, "powerRegen", {{"since", now}});
}

std::vector<BagStack> PlayerStore::bag(std::int64_t player)
{
    std::vector<BagStack> out;
    Statement s = m_db.prepare("SELECT item_id, num, valid_time FROM bag WHERE player_id = ?1 ORDER BY stack");
    s.bind(1, player);
    while (s.step())
        out.push_back({s.int64(0), s.int64(1), s.isNull(2) ? std::nullopt : std::optional(s.int64(2))});
    return out;
}

std::int64_t PlayerStore::bagCount(std::int64_t player, std::int64_t item)
{
    Statement s = m_db.prepare("SELECT COALESCE(SUM(num), 0) FROM bag WHERE player_id = ?1 AND item_id = ?2");
    s.bind(1, player).bind(2, item);
    return s.step() ? s.int64(0) : 0;
}

void PlayerStore::bagAdd(std::int64_t player, std::int64_t item, std::int64_t n)
{
    if (n <= 0)
        return;
    Statement s = m_db.prepare(
        "SELECT stack FROM bag WHERE player_id = ?1 AND item_id = ?2 AND valid_time IS NULL ORDER BY stack LIMIT 1");
    s.bind(1, player).bind(2, item);
    if (s.step()) {
        const std::int64_t stack = s.int64(0);
        m_db.prepare("UPDATE bag SET num = num + ?3 WHERE player_id = ?1 AND stack = ?2")
            .bind(1, player).bind(2, stack).bind(3, n).run();
        return;
    }
    Statement next = m_db.prepare("SELECT COALESCE(MAX(stack), 0) + 1 FROM bag WHERE player_id = ?1");
    next.bind(1, player);
    const std::int64_t stack = next.step() ? next.int64(0) : 1;
    m_db.prepare("INSERT INTO bag (player_id, stack, item_id, num, valid_time) VALUES (?1, ?2, ?3, ?4, NULL)")
        .bind(1, player).bind(2, stack).bind(3, item).bind(4, n).run();
}

void PlayerStore::bagAddTimed(std::int64_t player, std::int64_t item)
{
    Statement next = m_db.prepare("SELECT COALESCE(MAX(stack), 0) + 1 FROM bag WHERE player_id = ?1");
    next.bind(1, player);
    const std::int64_t stack = next.step() ? next.int64(0) : 1;
    m_db.prepare("INSERT INTO bag (player_id, stack, item_id, num, valid_time) VALUES (?1, ?2, ?3, 1, 0)")
        .bind(1, player).bind(2, stack).bind(3, item).run();
}

std::int64_t PlayerStore::bagTake(std::int64_t player, std::int64_t item, std::int64_t n)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> stacks;
    {
        Statement s = m_db.prepare("SELECT stack, num FROM bag WHERE player_id = ?1 AND item_id = ?2 ORDER BY stack");
        s.bind(1, player).bind(2, item);
        while (s.step())
            stacks.emplace_back(s.int64(0), s.int64(1));
    }
    std::int64_t taken = 0;
    for (const auto& [stack, num] : stacks) {
        if (taken >= n)
            break;
        const std::int64_t t = std::min(n - taken, num);
        taken += t;
        if (t == num)
            m_db.prepare("DELETE FROM bag WHERE player_id = ?1 AND stack = ?2").bind(1, player).bind(2, stack).run();
        else
            m_db.prepare("UPDATE bag SET num = num - ?3 WHERE player_id = ?1 AND stack = ?2")
                .bind(1, player).bind(2, stack).bind(3, t).run();
    }
    return taken;
}

StageState PlayerStore::stage(std::int64_t player)
{
    Statement s = m_db.prepare("SELECT max_stage, first_pass FROM stage WHERE player_id = ?1");
    s.bind(1, player);
    if (!s.step())
        return {};
    return {s.int64(0), s.int64(1) != 0};
}

void PlayerStore::setStage(std::int64_t player, const StageState& state)
{
    m_db.prepare("UPDATE stage SET max_stage = ?2, first_pass = ?3 WHERE player_id = ?1")
        .bind(1, player).bind(2, state.maxStage).bind(3, std::int64_t{state.firstPass ? 1 : 0}).run();
}

nlohmann::json PlayerStore::feature(std::int64_t player, const char* name)
{
    Statement s = m_db.prepare("SELECT state FROM feature_state WHERE player_id = ?1 AND feature = ?2");
    s.bind(1, player).bind(2, name);
    if (!s.step())
        return nullptr;
    nlohmann::json v = nlohmann::json::parse(s.text(0), nullptr, false);
    if (v.is_discarded()) {
        logWarn("player " + std::to_string(player) + ": stored " + name + " state unreadable, starting it afresh");
        return nullptr;
    }
    return v;
}

void PlayerStore::setFeature(std::int64_t player, const char* name, const nlohmann::json& state)
{
    // Replace invalid UTF-8 rather than throw: stored state must always write.
    m_db.prepare("INSERT OR REPLACE INTO feature_state (player_id, feature, state) VALUES (?1, ?2, ?3)")
        .bind(1, player).bind(2, name).bind(3, state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)).run();
}

std::vector<RankRow> PlayerStore::stageRanking(int limit)
{
    std::vector<RankRow> out;
    Statement s = m_db.prepare(
        "SELECT p.id, p.name, p.head, s.max_stage - 1 FROM players p JOIN stage s ON s.player_id = p.id "
        "ORDER BY s.max_stage DESC, p.id ASC LIMIT ?1");
    s.bind(1, std::int64_t{limit});
    while (s.step())
        out.push_back({s.int64(0), s.text(1), s.int64(2), s.int64(3)});
    return out;
}

std::int64_t PlayerStore::stagePlace(std::int64_t player)
{
    Statement s = m_db.prepare(
        "SELECT COUNT(*) + 1 FROM stage o, stage me WHERE me.player_id = ?1 "
        "AND (o.max_stage > me.max_stage OR (o.max_stage = me.max_stage AND o.player_id < me.player_id))");
    s.bind(1, player);
    return s.step() ? s.int64(0) : 0;
}

std::int64_t PlayerStore::bossDamage(std::int64_t window, std::int64_t player)
{
    Statement s = m_db.prepare("SELECT best FROM boss_damage WHERE window = ?1 AND player_id = ?2");
    s.bind(1, window).bind(2, player);
    return s.step() ? s.int64(0) : 0;
}

void PlayerStore::setBossDamage(std::int64_t window, std::int64_t player, std::int64_t best)
{
    m_db.prepare("INSERT OR REPLACE INTO boss_damage (window, player_id, best) VALUES (?1, ?2, ?3)")
        .bind(1, window)
        .bind(2, player)
        .bind(3, best)
        .run();
}

std::vector<RankRow> PlayerStore::bossRanking(std::int64_t window, int limit)
{
    std::vector<RankRow> out;
    Statement s = m_db.prepare(
        "SELECT p.id, p.name, p.head, d.best FROM boss_damage d JOIN players p ON p.id = d.player_id "
        "WHERE d.window = ?1 ORDER BY d.best DESC, d.player_id ASC LIMIT ?2");
    s.bind(1, window).bind(2, std::int64_t{limit});
    while (s.step())
        out.push_back({s.int64(0), s.text(1), s.int64(2), s.int64(3)});
    return out;
}

std::int64_t PlayerStore::bossPlace(std::int64_t window, std::int64_t player)
{
    Statement mine = m_db.prepare("SELECT best FROM boss_damage WHERE window = ?1 AND player_id = ?2");
    mine.bind(1, window).bind(2, player);
    if (!mine.step())
        return 0;
    const std::int64_t best = mine.int64(0);
    Statement s = m_db.prepare(
        "SELECT COUNT(*) + 1 FROM boss_damage WHERE window = ?1 AND (best > ?2 OR (best = ?2 AND player_id < ?3))");
    s.bind(1, window).bind(2, best).bind(3, player);
    return s.step() ? s.int64(0) : 0;
}

std::vector<RankRow> PlayerStore::resourceRanking(std::int64_t item, int limit)
{
    std::vector<RankRow> out;
    Statement s = m_db.prepare(
        "SELECT p.id, p.name, p.head, COALESCE(r.value, 0) AS v FROM players p "
        "LEFT JOIN resources r ON r.player_id = p.id AND r.item_id = ?1 ORDER BY v DESC, p.id ASC LIMIT ?2");
    s.bind(1, item).bind(2, std::int64_t{limit});
    while (s.step())
        out.push_back({s.int64(0), s.text(1), s.int64(2), s.int64(3)});
    return out;
}

std::int64_t PlayerStore::resourcePlace(std::int64_t player, std::int64_t item)
{
    const std::int64_t mine = resource(player, item);
    Statement s = m_db.prepare(
        "SELECT COUNT(*) + 1 FROM players p LEFT JOIN resources r ON r.player_id = p.id AND r.item_id = ?1 "
        "WHERE COALESCE(r.value, 0) > ?2 OR (COALESCE(r.value, 0) = ?2 AND p.id < ?3)");
    s.bind(1, item).bind(2, mine).bind(3, player);
    return s.step() ? s.int64(0) : 0;
}

std::optional<std::vector<std::uint8_t>> PlayerStore::keptReply(std::int64_t player, const std::string& run, int sequence,
    int message, const std::vector<std::uint8_t>& bodyHash, std::int64_t notBefore)
{
    Statement s = m_db.prepare(
        "SELECT reply FROM replies WHERE player_id = ?1 AND run = ?2 AND sequence = ?3 AND message = ?4 "
        "AND body_hash = ?5 AND at >= ?6");
    s.bind(1, player).bind(2, run).bind(3, std::int64_t{sequence}).bind(4, std::int64_t{message}).bindBlob(5, bodyHash).bind(6, notBefore);
    if (!s.step())
        return std::nullopt;
    return s.blob(0);
}

void PlayerStore::keepReply(std::int64_t player, const std::string& run, int sequence, int message,
    const std::vector<std::uint8_t>& bodyHash, const std::vector<std::uint8_t>& reply, std::int64_t now)
{
    m_db.prepare(
            "INSERT OR REPLACE INTO replies (player_id, run, sequence, message, body_hash, reply, at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .bind(1, player).bind(2, run).bind(3, std::int64_t{sequence}).bind(4, std::int64_t{message})
        .bindBlob(5, bodyHash).bindBlob(6, reply).bind(7, now).run();
}

void PlayerStore::forgetRepliesBefore(std::int64_t t)
{
    m_db.prepare("DELETE FROM replies WHERE at < ?1").bind(1, t).run();
}

} // namespace server
