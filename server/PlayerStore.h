#pragma once
// Every read and write of a player's stored state, as SQL with bound values. Callers run
// these inside the request's transaction; a failure throws DbError.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Database.h"
#include "server/StartTables.h"

namespace server {

struct Profile {
    std::string name;
    std::int64_t head = 0;
    std::int64_t createdAt = 0;
};

struct BagStack {
    std::int64_t itemId;
    std::int64_t num;
    std::optional<std::int64_t> validTime;
};

struct StageState {
    std::int64_t maxStage = 1;
    bool firstPass = true;
};

struct RankRow {
    std::int64_t playerId;
    std::string name;
    std::int64_t head;
    std::int64_t value;
};

class PlayerStore {
public:
    explicit PlayerStore(Database& db) : m_db(db) {}

    /// A new guest with the starting state; returns its id.
    std::int64_t createGuest(const std::vector<std::uint8_t>& accountKey, const std::string& passwordHash,
        const StartTables& start, std::int64_t now);
    /// The player id and password hash of a guest key.
    std::optional<std::pair<std::int64_t, std::string>> findGuest(const std::vector<std::uint8_t>& accountKey);
    /// Replaces a guest's row key and check, as when an older row is brought to keyed hashes.
    void rehashGuest(std::int64_t player, const std::vector<std::uint8_t>& accountKey, const std::string& check);
    /// The player of a verified social id, created with the starting state on first login.
    std::int64_t findOrCreateSocial(const std::string& socialId, const StartTables& start, std::int64_t now);

    std::optional<Profile> profile(std::int64_t player);
    void setHead(std::int64_t player, std::int64_t head);
    void setName(std::int64_t player, const std::string& name);

    std::vector<std::pair<std::int64_t, std::int64_t>> resources(std::int64_t player);
    std::int64_t resource(std::int64_t player, std::int64_t item);
    /// Writes a resource as it stands; power goes through setPower, which keeps its clock.
    void setResource(std::int64_t player, std::int64_t item, std::int64_t value);
    /// Power with the regeneration due by now applied and stored: one point per kPowerPeriod
    /// while below kMaxPower, counted from the moment it fell below.
    std::int64_t settlePower(std::int64_t player, std::int64_t now);
    /// Seconds to the next regenerated point; 0 at full power. Settles first.
    std::int64_t powerCountdown(std::int64_t player, std::int64_t now);
    /// Writes power (settle first when the change is relative), keeping the regeneration clock.
    void setPower(std::int64_t player, std::int64_t value, std::int64_t now);

    std::vector<BagStack> bag(std::int64_t player);
    /// Units of an item over all its stacks.
    std::int64_t bagCount(std::int64_t player, std::int64_t item);
    /// Adds n (nothing when n <= 0) to the first stack of the item without a time limit, or to a new stack.
    void bagAdd(std::int64_t player, std::int64_t item, std::int64_t n);
    /// A new time-limited stack of one unit, its day not yet begun.
    void bagAddTimed(std::int64_t player, std::int64_t item);
    /// Takes up to n from the item's stacks in stack order; the number taken.
    std::int64_t bagTake(std::int64_t player, std::int64_t item, std::int64_t n);

    StageState stage(std::int64_t player);
    void setStage(std::int64_t player, const StageState& state);

    /// A feature's JSON row, null when the feature has not stored anything yet.
    nlohmann::json feature(std::int64_t player, const char* name);
    void setFeature(std::int64_t player, const char* name, const nlohmann::json& state);

    /// Players by the last stage passed (max stage - 1), best first, ties by id.
    std::vector<RankRow> stageRanking(int limit);
    std::int64_t stagePlace(std::int64_t player);
    /// Players by a resource amount, best first, ties by id.
    std::vector<RankRow> resourceRanking(std::int64_t item, int limit);
    std::int64_t resourcePlace(std::int64_t player, std::int64_t item);

    /// A player's best world-boss damage in a window; 0 before any.
    std::int64_t bossDamage(std::int64_t window, std::int64_t player);
    void setBossDamage(std::int64_t window, std::int64_t player, std::int64_t best);
    /// The window's players by damage, best first, ties by id.
    std::vector<RankRow> bossRanking(std::int64_t window, int limit);
    /// A player's place in the window from 1; 0 without damage there.
    std::int64_t bossPlace(std::int64_t window, std::int64_t player);

    /// The reply kept for a state-changing request of a player's running game (run), when the
    /// very same request (message, body hash) was answered at or after notBefore. The reply is
    /// the MessagePack body as sent.
    std::optional<std::vector<std::uint8_t>> keptReply(std::int64_t player, const std::string& run, int sequence,
        int message, const std::vector<std::uint8_t>& bodyHash, std::int64_t notBefore);
    /// Keeps a reply in the request's own transaction; a newer request under the same sequence
    /// number replaces the older, since only the latest can be resent.
    void keepReply(std::int64_t player, const std::string& run, int sequence, int message,
        const std::vector<std::uint8_t>& bodyHash, const std::vector<std::uint8_t>& reply, std::int64_t now);
    /// Drops replies kept before t.
    void forgetRepliesBefore(std::int64_t t);

private:
    std::int64_t insertPlayer(int kind, const std::vector<std::uint8_t>* key, const std::string* hash,
        const std::string* socialId, const StartTables& start, std::int64_t now);

    Database& m_db;
};

} // namespace server
