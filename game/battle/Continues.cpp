/*
 * Holds the rules for continuing a lost stage and for the boosters it awards. A configuration row
 * becomes an offer with a price and award ids, a failure count becomes the chance of a gift, and
 * booster ids become extra moves or special tiles. The functions keep no state; they only compute
 * from their arguments, apart from logging bad rows.
 */
#include "game/battle/Continues.h"

#include <algorithm>
#include <string>

#include "game/board/BoardConstants.h"
#include "game/progression/ProgressionHooks.h"
#include "game/shell/Log.h"
#include "game/shell/Utils.h"

namespace battle {


std::optional<ContinueOffer> continueOffer(const game::Value& row)
{
    if (!row.is_object() || row.empty())
        return std::nullopt;
    ContinueOffer offer;
    const game::Value type = row.value("Type", game::Value());
    offer.type = type.is_number() ? type.get<int>() : 0;
    if (offer.type != 1 && offer.type != 2) {
        game::Log::e("continue row %s: type %s is neither coins nor video", row.value("Id", game::Value()).dump(), type.dump());
        return std::nullopt;
    }
    // Only the count of the price is kept. A negative one is raised to 0, and an unreadable one
    // leaves the price at 0 without rejecting the offer.
    if (const auto price = game::progression::readIdCount(row.value("Price", game::Value())))
        offer.price = std::max(0LL, price->second);
    const game::Value award = row.value("Award", game::Value());
    if (award.is_string())
        for (const std::string& entry : game::splitText(award.get<std::string>(), '|')) {
            const auto item = game::progression::readIdCount(game::Value(entry));
            const auto id = item ? std::optional<long long>(item->first) : std::nullopt;
            if (!id || *id <= 0) {
                game::Log::e("continue row %s: award entry \"%s\" names no item", row.value("Id", game::Value()).dump(), entry);
                continue;
            }
            if (std::find(offer.awardIds.begin(), offer.awardIds.end(), *id) == offer.awardIds.end())
                offer.awardIds.push_back(static_cast<int>(*id));
        }
    return offer;
}

int lostGiftChance(long long failures)
{
    // The index is the capped count less one: 2, 3 and 4 failures give 0, 6 and 9, and 5 or more
    // give 11.
    static constexpr int kChance[] = {11, 0, 6, 9, 11};
    if (failures <= 1)
        return 0;
    return kChance[std::min(failures, 5LL) - 1];
}

int boosterMoves(int id) { return id == kAddStep3 ? 3 : id == kAddStep5 ? 5 : 0; }

std::optional<int> boosterSpecial(int id, std::optional<int> elemOffset)
{
    namespace g = board::elmeChangeGid;
    switch (id) {
    case kChocoBomb: return g::fiveAFive;
    case kWindmill: return g::alikeColor;
    case kStrawBomb: return g::sevenASeven;
    case kColorEntry: return g::alikeColor;
    // The two prop items a continue awards have no element row: the bomb and the cross blast.
    case kSonicBall: return elemOffset.value_or(g::fiveAFive);
    case kBigTen: return elemOffset.value_or(g::bigTen);
    default: return elemOffset;
    }
}

std::vector<int> boosterEntries(const std::vector<int>& ids)
{
    std::vector<int> out = ids;
    // The extra entry goes last and is added once: [202004, 202001] becomes [202004, 202001, -1].
    // boosterSpecial turns that -1 into alikeColor.
    if (std::find(ids.begin(), ids.end(), kStrawBomb) != ids.end())
        out.push_back(kColorEntry);
    return out;
}

} // namespace battle
