/*
 * Turns configuration rows into reward cards and lays the server's reply over a default card list.
 * A row passes through strict number reading first, so a card exists only with a positive item id
 * and a count of zero or more; its other fields fall back to 0 or stay empty. The merge starts
 * from a list that is already usable and replaces single places, so a short or partly unknown
 * reply still leaves cards to show.
 */
#include "game/battle/CardRules.h"

#include <cmath>
#include <limits>

#include "game/progression/ProgressionHooks.h"
#include "game/shell/Log.h"
#include "game/shell/Utils.h"
#include "game/shell/WireNumber.h"

namespace battle {

namespace {
// A whole number an int holds, else empty: the fields are ints, and the cast of anything larger
// is undefined.
std::optional<int> wholeOf(const game::Value& v)
{
    const auto n = game::readNumber(v);
    // A fraction fails the trunc test, and so does NaN, which is unequal to itself; infinity fails
    // the range test.
    if (!n || std::trunc(*n) != *n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}
} // namespace

std::optional<RewardCard> rewardCard(const game::Value& row)
{
    if (!row.is_object() || row.empty())
        return std::nullopt;
    RewardCard card;
    card.id = static_cast<int>(wholeOf(row.value("Id", game::Value())).value_or(0));
    const game::Value content = row.value("Content", game::Value());
    const auto item = game::progression::readIdCount(content);
    if (!item || item->first <= 0 || item->second < 0) {
        game::Log::e("reward card %d: content %s names no item", card.id, content.dump());
        return std::nullopt;
    }
    card.itemId = static_cast<int>(item->first);
    card.count = item->second;
    card.stars = static_cast<int>(wholeOf(row.value("Star", game::Value())).value_or(0));
    const game::Value price = row.value("Price", game::Value());
    // The price has the form currency_amount: "102001_4.99" gives currency 102001 and amount 4.99.
    // Any other number of parts leaves both at 0 and the card is still returned.
    const auto priceParts = price.is_string() ? game::splitText(price.get<std::string>(), '_') : std::vector<std::string>{};
    if (priceParts.size() == 2) {
        card.currency = static_cast<int>(wholeOf(game::Value(priceParts[0])).value_or(0));
        card.amount = game::readNumber(std::string_view(priceParts[1])).value_or(0);
    }
    if (const auto payment = wholeOf(row.value("Payment", game::Value())))
        card.payment = static_cast<int>(*payment);
    return card;
}

std::vector<int> mergeCardList(int turned, const game::Value& reply, const std::function<bool(int)>& known)
{
    std::vector<int> list{turned, kDefaultSecondCard, kDefaultThirdCard};
    if (!reply.is_array() || reply.size() < 2)
        return list;
    const std::size_t n = reply.size();
    list.resize(std::max<std::size_t>(list.size(), n), 0);
    // Place 2 reads index n - 2 and place n reads index 0, so the reply's last id is not used.
    // With turned 5 and the reply [11, 22, 33], all known, the list becomes [5, 22, 11].
    for (std::size_t place = 2; place <= n; ++place) {
        const game::Value& v = reply[n - place];
        // Checked as the wire's: a 64-bit id cut to an int could name another card.
        const auto id = game::wire::number<int>(v, "card id");
        if (!id)
            continue;
        if (!known(*id)) {
            game::Log::e("card choice: %s names no reward card; place %d keeps its card", v.dump(), static_cast<int>(place));
            continue;
        }
        list[place - 1] = *id;
    }
    // A place the reply added but could not fill has no card.
    std::erase(list, 0);
    return list;
}

} // namespace battle
