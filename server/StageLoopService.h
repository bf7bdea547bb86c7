#pragma once
// The stand-in server's side of a stage's end beyond the pass itself: losses counted per entry
// and since the stage's last pass (156), continues paid by the ReviveConfig row of the loss they
// follow (244 {wvtype 4}), the share video's diamonds once per pass (244 {wvtype 5}), and the
// card choice after every third stage (153 turn, 154 the other two, 155 buy all for a game
// currency, 700 the store's confirmation of a real-money purchase, granted once per order id).
// Its state is one feature row per player; a refusal answers retStatus 0 with a reason and
// changes nothing.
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

class StageLoopService {
public:
    using Value = game::codec::Value;
    /// A whole number in [0, n) for the card draws; null: a random device.
    using Pick = std::function<std::size_t(std::size_t n)>;

    static constexpr std::int64_t kShareDiamonds = 5;
    static constexpr int kContinueKind = 4;
    static constexpr int kShareKind = 5;

    /// Reads ReviveConfig and RewardPool under resDir/config (missing: logged, those refused).
    StageLoopService(PlayerStore& store, ProgressionService& grants, const std::filesystem::path& resDir, Pick pick = {});

    /// 153 to 156, and 244 of the two kinds above.
    static bool serves(int id, const std::optional<Value>& body);
    /// watchedVideo (may be null) is set when an accepted 244 followed a rewarded video.
    Value handle(std::int64_t player, int id, const std::optional<Value>& body, bool* watchedVideo = nullptr);

    /// Whether a 700 is the confirmation of a card purchase: its order was a card order before,
    /// or its shopId is the turned card, or a reward card that names no shop offer.
    bool claimsPayment(std::int64_t player, const std::optional<Value>& body,
                       const std::function<bool(std::int64_t)>& isShopOffer);
    /// 700 for the turned card of real money: the cards of the turn, once per order id; a resend
    /// of an order granted before is answered {granted = false} with the same cards.
    Value payForCards(std::int64_t player, const std::optional<Value>& body);

    /// An accepted 152 of the stage: a new entry.
    void entered(std::int64_t player, std::int64_t stage);
    /// An accepted loss report (150 type 2) of the player's current stage.
    void lost(std::int64_t player, std::int64_t stage);
    /// A first application of a win of that stage.
    void passed(std::int64_t player, std::int64_t stage);

    struct ReviveRow {
        std::int64_t type = 0;  ///< 1 coins, 2 video
        std::int64_t price = 0; ///< coins, for type 1
    };
    struct CardRow {
        std::vector<std::pair<std::int64_t, std::int64_t>> content;
        std::int64_t currency = 0;
        std::optional<std::int64_t> amount; ///< whole amounts only: real-money prices are not
    };

private:
    Value continueGame(std::int64_t p, bool* watchedVideo);
    Value shareReward(std::int64_t p);
    Value overturn(std::int64_t p);
    Value otherCards(std::int64_t p);
    Value buyCards(std::int64_t p);
    /// Grants every card of the turn; the {id, num} pieces granted.
    Value grantTurn(std::int64_t p, const Value& card);
    Value state(std::int64_t p);
    void save(std::int64_t p, const Value& s);
    std::int64_t draw(const std::vector<std::int64_t>& from);

    PlayerStore& m_store;
    ProgressionService& m_grants;
    Pick m_pick;
    std::map<std::int64_t, ReviveRow> m_revive;
    std::map<std::int64_t, CardRow> m_cards;
};

} // namespace server
