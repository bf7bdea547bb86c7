#include "game/battle/CardRules.h"

#include "game/progression/ProgressionHooks.h"
#include "game/shell/Log.h"
#include "game/shell/Utils.h"

namespace battle {

namespace {
std::optional<long long> wholeOf(const game::Value& v)
{
    const auto n = game::readNumber(v);
    if (!n || *n != static_cast<double>(static_cast<long long>(*n)))
        return std::nullopt;
    return static_cast<long long>(*n);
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
    for (std::size_t place = 2; place <= n; ++place) {
        const game::Value& v = reply[n - place];
        const auto id = wholeOf(v);
        if (!id || !known(static_cast<int>(*id))) {
            game::Log::e("card choice: %s names no reward card; place %d keeps its card", v.dump(), static_cast<int>(place));
            continue;
        }
        list[place - 1] = static_cast<int>(*id);
    }
    // A place the reply added but could not fill has no card.
    std::erase(list, 0);
    return list;
}

} // namespace battle
