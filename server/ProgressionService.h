#pragma once
// The stand-in server's side of progression: stage reports (150, 152), item uses and purchases
// (303, 701) and heroes (360, 361, 364, 365, 366). Runs inside the request's transaction and
// acts on the logged-in player only; a malformed body or a request the player's state does not
// allow answers retStatus 0 and changes nothing. A stage pass is applied once: a report of a
// stage already passed is answered without being applied again, and one ahead of the player's
// stage line is refused.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "codec/Value.h"

#include "server/PlayerStore.h"

namespace server {

class ProgressionService {
public:
    /// Reads ItemConfig, Checkpoint, CardConfig and CardUnlock under resDir/config; a missing
    /// table is logged and leaves its messages refusing. now: unix seconds (null: the system clock).
    ProgressionService(PlayerStore& store, const std::filesystem::path& resDir, std::function<std::int64_t()> now = {});

    static bool serves(int id);
    /// The reply for a served id; nothing for any other id. A store failure throws DbError.
    std::optional<game::codec::Value> handle(std::int64_t player, int id, const std::optional<game::codec::Value>& body);

    /// Takes n of a resource when the player holds that many; false, nothing taken, otherwise.
    bool spendResource(std::int64_t player, std::int64_t item, std::int64_t n);

    struct ItemRow {
        int type = 0;
        std::optional<std::pair<std::int64_t, std::int64_t>> price; ///< currency, amount
        std::optional<std::pair<std::int64_t, std::int64_t>> priceOfThree; ///< Price2, for three
        std::int64_t limited = 0;
    };
    struct CardRow {
        std::int64_t level = 0;
        bool show = false;
        std::int64_t group = 0;
        std::int64_t next = -1;
        std::optional<std::pair<std::int64_t, std::int64_t>> levelCost;
        /// The card's skill when it raises a win's award: type 1 coins, 2 diamonds, 3 jigs,
        /// by that percent of the award's amount.
        std::int64_t awardSkill = 0;
        std::int64_t awardPercent = 0;
    };

    // The player's holdings, for the other services that grant or take them (shop, refill).
    bool isItem(std::int64_t id) const { return m_items.contains(id); }
    /// Item types 4 and 5: each unit granted is a stack of its own that runs out a day later.
    bool isTimedItem(std::int64_t id) const;
    void setResource(std::int64_t p, std::int64_t item, std::int64_t value);
    void addPower(std::int64_t p, std::int64_t amount);
    void bagAdd(std::int64_t p, std::int64_t item, std::int64_t n);
    /// One new time-limited stack of one unit, its day not yet begun.
    void bagAddTimed(std::int64_t p, std::int64_t item);
    /// Takes up to n; the number taken.
    std::int64_t bagTake(std::int64_t p, std::int64_t item, std::int64_t n);
    std::int64_t bagCount(std::int64_t p, std::int64_t item);
    /// What the player holds of an item or a resource.
    std::int64_t holding(std::int64_t p, std::int64_t item);
    /// Grants n of an item (time-limited ones as n stacks of one) or of a resource.
    void grant(std::int64_t p, std::int64_t item, std::int64_t n);
    /// Takes n of an item or a resource; the caller checked holding first.
    void take(std::int64_t p, std::int64_t item, std::int64_t n);

private:
    using Value = game::codec::Value;

    Value stagePass(std::int64_t p, const std::optional<Value>& body);
    Value inStage(std::int64_t p, const std::optional<Value>& body);
    Value useItem(std::int64_t p, const std::optional<Value>& body);
    Value buyItem(std::int64_t p, const std::optional<Value>& body);
    Value unlockCard(std::int64_t p, const std::optional<Value>& body);
    Value changeCard(std::int64_t p, const std::optional<Value>& body);
    Value upLevel(std::int64_t p, const std::optional<Value>& body);
    Value chooseCard(std::int64_t p, const std::optional<Value>& body);
    Value setTriggerNum(std::int64_t p, const std::optional<Value>& body);

    /// A hero cost: resources are taken here; bag items the game reports itself (303), so
    /// they are only checked.
    bool canPay(std::int64_t p, const std::pair<std::int64_t, std::int64_t>& cost);
    void pay(std::int64_t p, const std::pair<std::int64_t, std::int64_t>& cost);
    Value heroState(std::int64_t p);
    /// The battle hero's raise of a won stage's award (its skill fired): what it adds, once.
    void grantCardBonus(std::int64_t p, std::int64_t stage);
    std::int64_t now() const;

    PlayerStore& m_store;
    std::function<std::int64_t()> m_now;
    std::map<std::int64_t, ItemRow> m_items;
    std::map<std::int64_t, std::vector<std::pair<std::int64_t, std::int64_t>>> m_stageGifts;
    /// A stage's Award (what its reward panel grants) and whether its Gift doubles the coins.
    std::map<std::int64_t, std::vector<std::pair<std::int64_t, std::int64_t>>> m_stageAwards;
    std::map<std::int64_t, bool> m_doubleCoins;
    std::map<std::int64_t, CardRow> m_cards;
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> m_unlockCosts;
};

} // namespace server
