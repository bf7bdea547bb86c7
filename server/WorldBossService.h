#pragma once
// The stand-in server's side of the world boss: an attempt's damage (271) is kept as the
// player's best against the open boss. The boss is the WorldBoss row that the first world-boss
// activity of ActivityConfig names ("1:<row>"). Nothing is granted for damage here.
#include <cstdint>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "server/Database.h"
#include "server/PlayerStore.h"

namespace server {

class WorldBossService {
public:
    /// Reads ActivityConfig under resDir/config; without a world-boss row damage is kept under boss 0.
    WorldBossService(Database& db, const std::filesystem::path& resDir);

    static bool serves(int id) { return id == 271; }
    std::optional<nlohmann::json> handle(std::int64_t player, int id, const std::optional<nlohmann::json>& body);

    /// The player's best damage against a boss; 0 before any attempt.
    std::int64_t bestDamage(std::int64_t player, std::int64_t boss);
    std::int64_t openBoss() const { return m_boss; }

private:
    nlohmann::json settlement(std::int64_t player, const std::optional<nlohmann::json>& body);

    PlayerStore m_store;
    std::int64_t m_boss = 0;
};

} // namespace server
