#pragma once
// The stand-in server's prize turntable (401 to 404). The server decides each prize before the
// spin: the slot list it sends ends with the prize of the next spin, so the wheel always stops
// on what this grants. A spin fills the bonus meter (to 20) and starts a cooldown of 14,400 s;
// a double spin costs one double-spin item (resource 101005) and doubles an item prize; the duel
// slot is won at even odds and grants its gold in coins. Runs inside the request's transaction;
// a refusal answers retStatus 0 with a reason and changes nothing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "codec/Value.h"

#include "server/PlayerStore.h"
#include "server/ProgressionService.h"

namespace server {

class TurntableService {
public:
    static constexpr std::size_t kSlots = 8;
    static constexpr std::int64_t kMeter = 20;
    static constexpr std::int64_t kCooldown = 14400;
    static constexpr std::int64_t kDoubleItem = 101005;
    static constexpr std::int64_t kMaxPurchase = 9'999'999;

    struct Prize {
        std::int64_t item = 0;
        std::int64_t number = 0;
        bool duel = false;
    };

    /// Reads Probability and GameResources (the double-spin item's Price1) under resDir/config.
    /// prizes: the Probability ids the wheel draws from. countTask(player, task type, n) hears
    /// spins (type 8) and duels (type 9). random(n): a uniform draw in 0..n-1.
    TurntableService(PlayerStore& store, ProgressionService& grants, const std::filesystem::path& resDir,
        std::vector<std::int64_t> prizes, std::function<std::int64_t()> now,
        std::function<void(std::int64_t, std::int64_t, std::int64_t)> countTask,
        std::function<std::uint32_t(std::uint32_t)> random = {});

    static bool serves(int id) { return id >= 401 && id <= 404; }
    /// The reply for a served id; nothing for any other id. A store failure throws DbError.
    std::optional<game::codec::Value> handle(std::int64_t player, int id, const std::optional<game::codec::Value>& body);

private:
    using Value = game::codec::Value;

    Value state(std::int64_t p);
    Value spin(std::int64_t p, const std::optional<Value>& body);
    Value claim(std::int64_t p, const std::optional<Value>& body);
    Value buy(std::int64_t p, const std::optional<Value>& body);

    /// The stored state, made (slots drawn) on first use: {list, bonus, dtorbag, readyAt}.
    Value load(std::int64_t p);
    /// The slots with a newly drawn prize moved last.
    Value drawSlots();

    PlayerStore& m_store;
    ProgressionService& m_grants;
    std::vector<std::int64_t> m_prizes;
    std::function<std::int64_t()> m_now;
    std::function<void(std::int64_t, std::int64_t, std::int64_t)> m_countTask;
    std::function<std::uint32_t(std::uint32_t)> m_random;
    std::map<std::int64_t, Prize> m_rows;
    std::optional<std::pair<std::int64_t, std::int64_t>> m_doublePrice; ///< currency, amount
};

} // namespace server
