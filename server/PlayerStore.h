#pragma once
// Everything the server keeps: accounts, each player's profile, resources, bag, stage record
// and feature states, the rankings, the world boss's damage and the replies kept for resends.
// The services see only this interface and share one store; SqliteStore is the one behind it.
// Callers run reads and writes inside a Transaction; a failure throws DbError.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codec/Value.h"

#include "server/StartTables.h"
#include "server/StoreError.h"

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

/// The lists players are ranked on, best first and ties by the lower id: the last stage
/// passed, the coins held, and the best damage against one world-boss window.
enum class RankBoard { Stage, Coins, Boss };

struct RankEntry {
    std::int64_t playerId;
    std::int64_t value;
};

struct RankRow {
    std::int64_t playerId;
    std::string name;
    std::int64_t head;
    std::int64_t value;
};

/// The item the coin list counts.
inline constexpr std::int64_t kCoinItem = 101002;

class PlayerStore {
public:
    virtual ~PlayerStore() = default;
    PlayerStore() = default;
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    /// Opened on construction; rolled back unless commit() ran.
    class Transaction {
    public:
        explicit Transaction(PlayerStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        PlayerStore& m_store;
        bool m_done = false;
    };

    /// A new guest with the starting state; returns its id.
    virtual std::int64_t createGuest(const std::vector<std::uint8_t>& accountKey, const std::string& passwordHash,
        const StartTables& start, std::int64_t now) = 0;
    /// The player id and password hash of a guest key.
    virtual std::optional<std::pair<std::int64_t, std::string>> findGuest(const std::vector<std::uint8_t>& accountKey) = 0;
    /// Replaces a guest's row key and check, as when an older row is brought to keyed hashes.
    virtual void rehashGuest(std::int64_t player, const std::vector<std::uint8_t>& accountKey, const std::string& check) = 0;
    /// The player of a verified social id, created with the starting state on first login.
    virtual std::int64_t findOrCreateSocial(const std::string& socialId, const StartTables& start, std::int64_t now) = 0;

    virtual std::optional<Profile> profile(std::int64_t player) = 0;
    virtual void setHead(std::int64_t player, std::int64_t head) = 0;
    virtual void setName(std::int64_t player, const std::string& name) = 0;

    virtual std::vector<std::pair<std::int64_t, std::int64_t>> resources(std::int64_t player) = 0;
    virtual std::int64_t resource(std::int64_t player, std::int64_t item) = 0;
    /// Writes a resource as it stands; power goes through setPower, which keeps its clock.
    virtual void setResource(std::int64_t player, std::int64_t item, std::int64_t value) = 0;

    virtual std::vector<BagStack> bag(std::int64_t player) = 0;
    /// Units of an item over all its stacks.
    virtual std::int64_t bagCount(std::int64_t player, std::int64_t item) = 0;
    /// Adds n (nothing when n <= 0) to the first stack of the item without a time limit, or to a new stack.
    virtual void bagAdd(std::int64_t player, std::int64_t item, std::int64_t n) = 0;
    /// A new time-limited stack of one unit, its day not yet begun.
    virtual void bagAddTimed(std::int64_t player, std::int64_t item) = 0;
    /// Takes up to n from the item's stacks in stack order; the number taken.
    virtual std::int64_t bagTake(std::int64_t player, std::int64_t item, std::int64_t n) = 0;

    virtual StageState stage(std::int64_t player) = 0;
    virtual void setStage(std::int64_t player, const StageState& state) = 0;

    /// A feature's JSON row, null when the feature has not stored anything yet.
    virtual game::codec::Value feature(std::int64_t player, const char* name) = 0;
    virtual void setFeature(std::int64_t player, const char* name, const game::codec::Value& state) = 0;

    /// A player's best world-boss damage in a window; 0 before any.
    virtual std::int64_t bossDamage(std::int64_t window, std::int64_t player) = 0;
    virtual void setBossDamage(std::int64_t window, std::int64_t player, std::int64_t best) = 0;

    /// The best n of a board, best first. window: the world-boss window (Boss only).
    virtual std::vector<RankEntry> top(RankBoard board, std::size_t n, std::int64_t window = 0) = 0;
    /// A player's place from 1; 0 when the player is not on the board (on Boss: no damage
    /// settled in the window).
    virtual std::int64_t place(RankBoard board, std::int64_t player, std::int64_t window = 0) = 0;

    /// The reply kept for a state-changing request of a player's running game (run), when the
    /// very same request (message, body hash) was answered at or after notBefore. The reply is
    /// the MessagePack body as sent.
    virtual std::optional<std::vector<std::uint8_t>> keptReply(std::int64_t player, const std::string& run, int sequence,
        int message, const std::vector<std::uint8_t>& bodyHash, std::int64_t notBefore) = 0;
    /// Keeps a reply in the request's own transaction; a newer request under the same sequence
    /// number replaces the older, since only the latest can be resent.
    virtual void keepReply(std::int64_t player, const std::string& run, int sequence, int message,
        const std::vector<std::uint8_t>& bodyHash, const std::vector<std::uint8_t>& reply, std::int64_t now) = 0;
    /// Drops replies kept before t.
    virtual void forgetRepliesBefore(std::int64_t t) = 0;

    // Built on the reads and writes above, the same for every store.

    /// Power with the regeneration due by now applied and stored: one point per kPowerPeriod
    /// while below kMaxPower, counted from the moment it fell below.
    std::int64_t settlePower(std::int64_t player, std::int64_t now);
    /// Seconds to the next regenerated point; 0 at full power. Settles first.
    std::int64_t powerCountdown(std::int64_t player, std::int64_t now);
    /// Writes power (settle first when the change is relative), keeping the regeneration clock.
    void setPower(std::int64_t player, std::int64_t value, std::int64_t now);
    /// top() with each player's name and picture.
    std::vector<RankRow> topRows(RankBoard board, std::size_t n, std::int64_t window = 0);

protected:
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

} // namespace server
