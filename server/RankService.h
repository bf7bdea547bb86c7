#pragma once
// The stand-in server's rankings (180 by the last stage passed, 182 by coins: the top 50 of the
// stored players and the asking player's own place) and the daily worship of the stage
// ranking's top three (181 grants a place's RankConfig reward once a UTC day; 183 lists the
// places worshipped today and those nobody holds, so the game's badge can go off). Runs inside
// the request's transaction; a refusal answers retStatus 0 with a reason and changes nothing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "codec/Value.h"

#include "server/PlayerStore.h"
#include "server/ProgressionService.h"

namespace server {

class RankService {
public:
    static constexpr int kRows = 50;
    static constexpr std::int64_t kWorshipPlaces = 3;

    /// Reads RankConfig under resDir/config; a place without a row grants nothing.
    RankService(PlayerStore& store, ProgressionService& grants, const std::filesystem::path& resDir,
        std::function<std::int64_t()> now);

    static bool serves(int id) { return id >= 180 && id <= 183; }
    /// The reply for a served id; nothing for any other id. A store failure throws DbError.
    std::optional<game::codec::Value> handle(std::int64_t player, int id, const std::optional<game::codec::Value>& body);

private:
    using Value = game::codec::Value;

    /// The board's top rows, each with the value under valueKey.
    Value topList(RankBoard board, const char* valueKey);
    Value worship(std::int64_t p, const std::optional<Value>& body);
    Value worshipInfo(std::int64_t p);
    /// Places worshipped today by the player.
    std::vector<std::int64_t> worshipped(std::int64_t p);

    PlayerStore& m_store;
    ProgressionService& m_grants;
    std::function<std::int64_t()> m_now;
    std::map<std::int64_t, std::vector<std::pair<std::int64_t, std::int64_t>>> m_rewards;
};

} // namespace server
