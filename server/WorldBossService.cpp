#include "server/WorldBossService.h"

#include <string>

#include "server/DesignRows.h"
#include "server/Replies.h"
#include "server/ServerLog.h"
#include "server/WireNumber.h"

namespace server {
namespace {

using Value = nlohmann::json;

constexpr int kWorldBossKind = 1;


} // namespace

WorldBossService::WorldBossService(Database& db, const std::filesystem::path& resDir) : m_store(db)
{
    const auto rows = rows::readTable(resDir, "ActivityConfig.json", "ListActivityConfigModel");
    if (!rows)
        return;
    for (const Value& r : *rows) {
        const Value open = r.is_object() ? r.value("OpenType", Value()) : Value();
        if (!open.is_string())
            continue;
        const auto parts = rows::split(open.get<std::string>(), ':');
        if (parts.size() != 2 || wholeNumber(Value(parts[0])) != kWorldBossKind)
            continue;
        if (const auto boss = wholeNumber(Value(parts[1]))) {
            m_boss = *boss;
            return;
        }
    }
    logError("ActivityConfig: no world-boss row; damage is kept under boss 0");
}

std::optional<Value> WorldBossService::handle(std::int64_t player, int id, const std::optional<Value>& body)
{
    if (id == 271)
        return settlement(player, body);
    return std::nullopt;
}

std::int64_t WorldBossService::bestDamage(std::int64_t player, std::int64_t boss)
{
    const Value state = m_store.feature(player, "worldBoss");
    if (!state.is_object() || !state.contains("best") || !state["best"].is_object())
        return 0;
    return rows::field(state["best"], std::to_string(boss).c_str()).value_or(0);
}

Value WorldBossService::settlement(std::int64_t p, const std::optional<Value>& body)
{
    const Value* score = body && body->is_object() && body->contains("score") ? &(*body)["score"] : nullptr;
    const auto damage = score ? wholeNumberStrict(*score) : std::nullopt;
    if (!damage || *damage < 0)
        return failReply("a world-boss settlement needs a whole score of 0 or more");
    Value state = m_store.feature(p, "worldBoss");
    if (!state.is_object())
        state = Value::object();
    if (!state.contains("best") || !state["best"].is_object())
        state["best"] = Value::object();
    const std::string key = std::to_string(m_boss);
    if (*damage > bestDamage(p, m_boss)) {
        state["best"][key] = *damage;
        m_store.setFeature(p, "worldBoss", state);
    }
    return okReply();
}

} // namespace server
