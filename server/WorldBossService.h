#pragma once
// The stand-in server's world boss. Bosses come in back-to-back windows of 7200 s of the
// injected clock; the player timers' `bosscd` is what is left of the current one. Each player
// has three attempts per window: 272 starts one (273 counts them), 271 settles the started one
// with its damage (the best of the window is kept), and 270 ranks the window's players by
// damage, with the asking player's own place. The boss is the WorldBoss row the first
// world-boss activity of ActivityConfig names ("1:<row>"). Runs inside the request's
// transaction; a refusal answers retStatus 0 with a reason and changes nothing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "codec/Value.h"

#include "server/PlayerStore.h"

namespace server {

class WorldBossService {
public:
    static constexpr std::int64_t kWindow = 7200;
    static constexpr std::int64_t kAttempts = 3;
    static constexpr int kRankRows = 50;

    /// Reads ActivityConfig under resDir/config; without a world-boss row the boss is 0.
    WorldBossService(PlayerStore& store, const std::filesystem::path& resDir, std::function<std::int64_t()> now);

    static bool serves(int id) { return id >= 270 && id <= 273; }
    std::optional<game::codec::Value> handle(std::int64_t player, int id, const std::optional<game::codec::Value>& body);

    /// Seconds left of the current window.
    std::int64_t secondsLeft() const { return kWindow - m_now() % kWindow; }
    /// The player's best damage in the current window; 0 before any.
    std::int64_t bestDamage(std::int64_t player);
    std::int64_t openBoss() const { return m_boss; }

private:
    using Value = game::codec::Value;

    Value rank(std::int64_t p);
    Value settlement(std::int64_t p, const std::optional<Value>& body);
    Value startBattle(std::int64_t p);
    Value attempts(std::int64_t p);
    std::int64_t window() const { return m_now() / kWindow; }
    /// {window, enterTimes, open}: the stored state, or a fresh one for a new window.
    Value state(std::int64_t p);

    PlayerStore& m_store;
    std::function<std::int64_t()> m_now;
    std::int64_t m_boss = 0;
};

} // namespace server
