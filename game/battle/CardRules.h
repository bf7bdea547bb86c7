#pragma once
// The card choice's rules: a reward card's row and the card list the server's answers make.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/shell/Value.h"

namespace battle {

/// The second and third places before the server names them.
inline constexpr int kDefaultSecondCard = 10067;
inline constexpr int kDefaultThirdCard = 10001;

struct RewardCard {
    int id = 0;
    int itemId = 0;
    long long count = 0;
    int stars = 0;
    int currency = 0;
    double amount = 0;            ///< whole for a game currency; dollars for real money
    std::optional<int> payment;   ///< PaymentInformation id, for real money
    bool realMoney() const { return currency == 102001 || currency == 102002; }
};

/// A RewardPool row as a card; nothing when the row is empty or its Content names no item.
std::optional<RewardCard> rewardCard(const game::Value& row);

/// The card list after 154: [turned, 10067, 10001], and from a reply of two or more ids the
/// places 2 to n taken from the reply's second-to-last id back to its first. Ids for which
/// known() is false are skipped (logged) and leave their place as it was.
std::vector<int> mergeCardList(int turned, const game::Value& reply, const std::function<bool(int)>& known);

} // namespace battle
