#pragma once
// The stand-in server's side of the shops and the settings: purchases (700), the power refill
// (703), feedback (241) and the avatar (213). Runs inside the request's transaction on the
// logged-in player only; a request the tables or the player's state do not allow answers
// retStatus 0 and changes nothing.
//
// A currency offer is paid from the server's balance and granted; its limit counts per player
// and game run (piRun), as the game counts per app run. A real-money offer is the store's
// confirmation of a payment: it carries the game's orderId and grants each order once, answering
// {granted = true} the first time and {granted = false} for an order granted before. The store's
// payment itself is not verified here: the stand-in store behind the game takes no money.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "codec/Value.h"

#include "server/PlayerStore.h"

namespace server {

class ProgressionService;

class ShopService {
public:
    static constexpr std::size_t kTitleChars = 64;
    static constexpr std::size_t kContentChars = 2000;
    static constexpr std::int64_t kDiamondsPerPower = 5;

    ShopService(PlayerStore& store, const std::filesystem::path& resDir, ProgressionService& progression,
                std::function<std::int64_t()> now);

    bool hasOffer(std::int64_t id) const { return m_offers.contains(id); }
    static bool serves(int id) { return id == 213 || id == 241 || id == 700 || id == 703; }
    std::optional<game::codec::Value> handle(std::int64_t player, const std::string& run, int id,
                                         const std::optional<game::codec::Value>& body);

private:
    using Value = game::codec::Value;

    Value buy(std::int64_t p, const std::string& run, const std::optional<Value>& body);
    Value refill(std::int64_t p);
    Value feedback(std::int64_t p, const std::optional<Value>& body);
    Value updateHead(std::int64_t p, const std::optional<Value>& body);
    /// Grants an offer's Content: a package's pieces, or one piece.
    bool grantContent(std::int64_t p, const Value& offer);

    PlayerStore& m_store;
    ProgressionService& m_progression;
    std::function<std::int64_t()> m_now;
    std::map<std::int64_t, Value> m_offers;
    std::map<std::int64_t, std::string> m_packages;
    std::set<std::int64_t> m_heads;
};

} // namespace server
