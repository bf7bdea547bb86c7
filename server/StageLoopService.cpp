/*
 * Keeps a JSON object per player under the feature name stageLoop and answers the end-of-stage
 * requests from it. entered, lost and passed record what happened; continues, share rewards and
 * card choices are then allowed or refused by those records. The handlers work on a copy of the
 * state and save it only once accepted, so a refusal leaves the stored object as it was. For cards
 * the order matters: overturn draws the first id, otherCards adds the rest, and a purchase by
 * buyCards or payForCards grants the ids drawn up to then.
 */
#include "server/StageLoopService.h"

#include <random>
#include <string>

#include "server/DesignRows.h"
#include "server/Replies.h"

namespace server {
namespace {

using rows::field;

constexpr std::int64_t kDiamond = 101001;
// The turned card and the two that otherCards adds to it.
constexpr std::size_t kCardsShown = 3;

// A value that is not an object also gives the fallback. Callers depend on this when they pass
// s["entry"], which operator[] creates as null if it was absent.
std::int64_t intOr(const game::codec::Value& obj, const char* key, std::int64_t fallback)
{
    return obj.is_object() ? field(obj, key).value_or(fallback) : fallback;
}

// Divides the two ways to pay: buyCards takes cards with a game-currency amount, payForCards only
// cards priced in these two.
bool isRealMoney(std::int64_t currency) { return currency == 102001 || currency == 102002; }

/// The turned card of the entry's card choice, when one is turned.
std::optional<std::int64_t> turnedCard(const game::codec::Value& s)
{
    const auto card = s.find("card");
    if (card == s.end() || !card->is_object())
        return std::nullopt;
    const auto ids = card->find("ids");
    if (ids == card->end() || !ids->is_array() || ids->empty())
        return std::nullopt;
    // Only the first id counts as turned; the later ones come from otherCards.
    return rows::whole(ids->front());
}

} // namespace

// Both tables are read once and indexed by Id. Rows without an Id are skipped, and a repeated Id
// keeps the last row.
StageLoopService::StageLoopService(
    PlayerStore& store, ProgressionService& grants, const std::filesystem::path& resDir, Pick pick)
    : m_store(store), m_grants(grants), m_pick(std::move(pick))
{
    if (auto table = rows::readTable(resDir, "ReviveConfig.json", "ListReviveConfigModel"))
        for (const Value& r : *table) {
            const auto id = field(r, "Id");
            const Value price = r.is_object() ? r.value("Price", Value()) : Value();
            const auto parts = price.is_string() ? rows::split(price.get<std::string>(), '_') : std::vector<std::string>{};
            if (!id)
                continue;
            // Only the second part of the price is kept, so a text like "7_200" gives 200. A price
            // that does not split into exactly two parts gives 0.
            m_revive[*id] = {field(r, "Type").value_or(0), parts.size() == 2 ? rows::whole(Value(parts[1])).value_or(0) : 0};
        }
    if (auto table = rows::readTable(resDir, "RewardPool.json", "ListRewardPoolModel"))
        for (const Value& r : *table) {
            const auto id = field(r, "Id");
            if (!id)
                continue;
            CardRow card;
            card.content = rows::award(r.value("Content", Value()));
            const Value price = r.value("Price", Value());
            const auto parts = price.is_string() ? rows::split(price.get<std::string>(), '_') : std::vector<std::string>{};
            // A price of any other shape leaves currency 0 and no amount, and then neither
            // buyCards nor payForCards sells the card.
            if (parts.size() == 2) {
                card.currency = rows::whole(Value(parts[0])).value_or(0);
                // The amount stays empty for real money, which is what makes buyCards refuse the
                // card.
                if (!isRealMoney(card.currency))
                    card.amount = rows::whole(Value(parts[1]));
            }
            m_cards[*id] = card;
        }
}

// Has to be asked before handle: for 244 it confirms that a body exists and is of one of the two
// kinds, and handle relies on both.
bool StageLoopService::serves(int id, const std::optional<Value>& body)
{
    if (id == 153 || id == 154 || id == 155 || id == 156)
        return true;
    if (id != 244 || !body)
        return false;
    const auto kind = field(*body, "wvtype");
    return kind == kContinueKind || kind == kShareKind;
}

StageLoopService::Value StageLoopService::handle(std::int64_t p, int id, const std::optional<Value>& body, bool* watchedVideo)
{
    if (watchedVideo)
        *watchedVideo = false;
    switch (id) {
    case 153: return overturn(p);
    case 154: return otherCards(p);
    case 155: return buyCards(p);
    case 156: {
        const Value s = state(p);
        // The count belongs to the stage in lossStage and is reported only while that is the
        // player's current one. With lossStage 7 and losses 2 the answer is 2 at maxStage 7, and 0
        // once maxStage is 8.
        const bool current = intOr(s, "lossStage", 0) == m_store.stage(p).maxStage;
        return okReply({{"times", current ? intOr(s, "losses", 0) : 0}});
    }
    default: break;
    }
    // The body is dereferenced unchecked, and any kind other than kContinueKind is taken as a
    // share; serves has ruled out the rest.
    if (field(*body, "wvtype") == kContinueKind)
        return continueGame(p, watchedVideo);
    Value reply = shareReward(p);
    // shareReward has no flag of its own, so acceptance is read back from the status in its reply.
    if (watchedVideo)
        *watchedVideo = reply.value("retStatus", 0) == 1;
    return reply;
}

// Anything but an object, such as the value of a player without state, becomes an empty object, so
// callers can index it by key. The result is a copy: changes last only through save.
StageLoopService::Value StageLoopService::state(std::int64_t p)
{
    Value s = m_store.feature(p, "stageLoop");
    return s.is_object() ? s : Value::object();
}

void StageLoopService::save(std::int64_t p, const Value& s) { m_store.setFeature(p, "stageLoop", s); }

// Replaces the entry as a whole and drops the card choice, so a card that was turned but not
// bought is lost here. The losses since the last pass, the pass counter and the paid card orders
// stay.
void StageLoopService::entered(std::int64_t p, std::int64_t stage)
{
    Value s = state(p);
    s["entry"] = {{"stage", stage}, {"losses", 0}, {"continues", 0}};
    s.erase("card");
    save(p, s);
}

// Keeps two counters. The outer one runs over entries of the same stage and starts again at 1 when
// the stage differs: losses at stages 4, 5, 5 give 1, 1, 2. The one inside entry begins at 0 with
// each entry and is what continueGame compares.
void StageLoopService::lost(std::int64_t p, std::int64_t stage)
{
    Value s = state(p);
    s["losses"] = intOr(s, "lossStage", 0) == stage ? intOr(s, "losses", 0) + 1 : 1;
    s["lossStage"] = stage;
    // A loss reported for a stage other than the entered one does not count in the entry and so
    // allows no continue there.
    if (intOr(s["entry"], "stage", 0) == stage)
        s["entry"]["losses"] = intOr(s["entry"], "losses", 0) + 1;
    save(p, s);
}

// Clears the losses only if they belong to the passed stage. The pass counter goes up in either
// case, and its new value is what opens the next share reward.
void StageLoopService::passed(std::int64_t p, std::int64_t stage)
{
    Value s = state(p);
    if (intOr(s, "lossStage", 0) == stage)
        s["losses"] = 0;
    s["passes"] = intOr(s, "passes", 0) + 1;
    save(p, s);
}

StageLoopService::Value StageLoopService::continueGame(std::int64_t p, bool* watchedVideo)
{
    Value s = state(p);
    Value& entry = s["entry"];
    // k is the number of the continue being asked for and also the ReviveConfig Id that prices it.
    // With 1 loss and 0 continues, k is 1 and passes; asked again without another loss, k is 2,
    // above the 1 loss, and is refused.
    const std::int64_t k = intOr(entry, "continues", 0) + 1;
    if (intOr(entry, "losses", 0) < k)
        return failReply("no loss awaits a continue");
    const auto row = m_revive.find(k);
    if (row == m_revive.end())
        return failReply("no continue is left after loss " + std::to_string(k));
    // Coins are taken only after the other checks have passed, since a refusal after this point
    // would have cost the player something.
    if (row->second.type == 1 && !m_grants.spendResource(p, kCoinItem, row->second.price))
        return failReply("not enough coins to continue");
    entry["continues"] = k;
    save(p, s);
    if (watchedVideo)
        *watchedVideo = row->second.type == 2;
    return okReply();
}

StageLoopService::Value StageLoopService::shareReward(std::int64_t p)
{
    Value s = state(p);
    const std::int64_t passes = intOr(s, "passes", 0);
    // sharedPass holds the pass number last rewarded, not a count. With passes at 5 and sharedPass
    // at 2, one reward is granted and sharedPass becomes 5, so skipped rewards do not add up.
    if (passes == 0 || intOr(s, "sharedPass", 0) == passes)
        return failReply("the share reward belongs to a pass, once");
    s["sharedPass"] = passes;
    save(p, s);
    m_grants.grant(p, kDiamond, kShareDiamonds);
    return okReply();
}

// The list must not be empty: the remainder by its size and the upper bound size - 1 both need at
// least one element.
std::int64_t StageLoopService::draw(const std::vector<std::int64_t>& from)
{
    // The remainder keeps an injected pick inside the list even if it returns too large a number.
    if (m_pick)
        return from[m_pick(from.size()) % from.size()];
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(engine)];
}

StageLoopService::Value StageLoopService::overturn(std::int64_t p)
{
    Value s = state(p);
    // An entry of stage 6 is accepted while maxStage is 6 or 7. Stage 7 is no multiple of three,
    // and stage 6 with maxStage 8 is too old.
    const std::int64_t stage = intOr(s["entry"], "stage", 0);
    const std::int64_t max = m_store.stage(p).maxStage;
    // Before or just after its own pass report: the choice comes between the banner and the panel.
    if (stage < 3 || stage % 3 != 0 || (stage != max && stage + 1 != max))
        return failReply("no card choice in this entry");
    // A repeated request gets the card already turned, so asking again cannot draw a better one.
    if (s["card"].is_object())
        return okReply(Value::array({stage, s["card"]["ids"][0]}));
    if (m_cards.empty())
        return failReply("no reward cards");
    std::vector<std::int64_t> ids;
    for (const auto& [id, row] : m_cards)
        ids.push_back(id);
    const std::int64_t turned = draw(ids);
    s["card"] = {{"ids", Value::array({turned})}, {"bought", false}};
    save(p, s);
    // The game reads the turned card from the second place.
    return okReply(Value::array({stage, turned}));
}

StageLoopService::Value StageLoopService::otherCards(std::int64_t p)
{
    Value s = state(p);
    Value& card = s["card"];
    if (!card.is_object())
        return failReply("no card turned");
    // The other cards are drawn once and saved; later requests read the same ids back.
    if (card["ids"].size() < kCardsShown) {
        std::vector<std::int64_t> rest;
        for (const auto& [id, row] : m_cards)
            if (id != card["ids"][0])
                rest.push_back(id);
        // Each drawn id leaves rest, so no card appears twice. A table with fewer than three cards
        // ends the loop early with fewer ids.
        while (card["ids"].size() < kCardsShown && !rest.empty()) {
            const std::int64_t id = draw(rest);
            card["ids"].push_back(id);
            std::erase(rest, id);
        }
        save(p, s);
    }
    // The game takes the places from the second-to-last id back: [third, second, turned].
    Value reply = Value::array();
    for (std::size_t i = card["ids"].size(); i-- > 0;)
        reply.push_back(card["ids"][i]);
    return okReply(reply);
}

StageLoopService::Value StageLoopService::buyCards(std::int64_t p)
{
    Value s = state(p);
    Value& card = s["card"];
    if (!card.is_object())
        return failReply("no card turned");
    if (card.value("bought", false))
        return failReply("the cards of this turn were bought");
    // The id comes from stored state while the table is read at start, so a card turned earlier
    // may have no row any more. The turned card's price alone pays for all ids of the turn.
    const auto turned = m_cards.find(card["ids"][0].get<std::int64_t>());
    if (turned == m_cards.end() || !turned->second.amount)
        return failReply("these cards are paid with real money");
    if (!m_grants.spendResource(p, turned->second.currency, *turned->second.amount))
        return failReply("not enough to buy the cards");
    grantTurn(p, card);
    card["bought"] = true;
    save(p, s);
    return okReply();
}

// Neither checks nor sets the bought flag; both callers test it before and set it after, which
// keeps a turn from being granted twice. Ids without a row in the table are passed over.
StageLoopService::Value StageLoopService::grantTurn(std::int64_t p, const Value& card)
{
    Value pieces = Value::array();
    for (const Value& id : card["ids"])
        if (auto row = m_cards.find(id.get<std::int64_t>()); row != m_cards.end())
            for (const auto& [item, n] : row->second.content) {
                m_grants.grant(p, item, n);
                pieces.push_back({{"id", item}, {"num", n}});
            }
    return pieces;
}

bool StageLoopService::claimsPayment(std::int64_t p, const std::optional<Value>& body,
                                     const std::function<bool(std::int64_t)>& isShopOffer)
{
    const auto shopId = bodyField(body, "shopId");
    if (!shopId)
        return false;
    const Value s = state(p);
    // Known orders are looked up first, so that a resend still reaches payForCards after a new
    // entry has dropped the card.
    const auto orderId = storeOrderId(body);
    if (orderId && s.contains("cardOrders") && s["cardOrders"].contains(*orderId))
        return true;
    if (turnedCard(s) == *shopId)
        return true;
    // An id that is both a card and a shop offer goes to the shop unless it is the turned card.
    // Without an isShopOffer function, any known card id is claimed.
    return m_cards.contains(*shopId) && !(isShopOffer && isShopOffer(*shopId));
}

StageLoopService::Value StageLoopService::payForCards(std::int64_t p, const std::optional<Value>& body)
{
    const auto orderId = storeOrderId(body);
    if (!orderId)
        return failReply("a store payment needs its order id");
    Value s = state(p);
    if (!s["cardOrders"].is_object())
        s["cardOrders"] = Value::object();
    // Tested before the card and its bought flag, because a resend arrives when the turn is
    // already bought or gone and must still be answered as accepted.
    if (s["cardOrders"].contains(*orderId))
        return okReply({{"granted", false}, {"cards", s["cardOrders"][*orderId]}});
    const auto shopId = bodyField(body, "shopId");
    // An empty optional compares unequal to any id, so this also refuses when no card is turned.
    if (!shopId || turnedCard(s) != *shopId)
        return failReply("no card of this turn is sold as " + (shopId ? std::to_string(*shopId) : std::string("that")));
    Value& card = s["card"];
    if (card.value("bought", false))
        return failReply("the cards of this turn were bought");
    const auto turned = m_cards.find(*shopId);
    if (turned == m_cards.end() || !isRealMoney(turned->second.currency))
        return failReply("these cards are paid with a game currency");
    const Value pieces = grantTurn(p, card);
    card["bought"] = true;
    // The granted pieces are stored with the order, so a resend reports what was really given even
    // if the reward table has changed since.
    s["cardOrders"][*orderId] = pieces;
    save(p, s);
    return okReply({{"granted", true}, {"cards", pieces}});
}

} // namespace server
