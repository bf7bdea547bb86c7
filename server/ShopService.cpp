/*
 * Answers shop and settings requests from tables loaded once at construction. handle routes by
 * message id; a purchase then splits by offer, a currency one being checked against its limit and
 * the balance, a real-money one against the order ids already granted. Items move through
 * ProgressionService, while order ids, limit counts and feedback are kept as one JSON state per
 * player and feature in the PlayerStore. Every refusal comes before the first change, and new
 * checks must keep that order.
 */
#include "server/ShopService.h"

#include <algorithm>

#include "server/DesignRows.h"
#include "server/Replies.h"
#include "server/ProgressionService.h"
#include "server/ServerLog.h"
#include "server/StartTables.h"

namespace server {
namespace {

using Value = game::codec::Value;

constexpr std::int64_t kDiamond = 101001;
constexpr std::size_t kKeptFeedback = 50;

// Any Payment that is neither null nor an empty string counts, even a number 0.
bool isRealMoney(const Value& offer)
{
    const auto it = offer.find("Payment");
    return it != offer.end() && !it->is_null() && !(it->is_string() && it->get_ref<const std::string&>().empty());
}

} // namespace

ShopService::ShopService(PlayerStore& store, const std::filesystem::path& resDir, ProgressionService& progression,
                         std::function<std::int64_t()> now)
    : m_store(store), m_progression(progression), m_now(std::move(now))
{
    // If readTable gives nothing, the map stays empty and the server still starts: without offers
    // each purchase is refused, without heads each avatar change. Of two offers with the same Id,
    // the later row wins.
    if (auto offers = rows::readTable(resDir, "ShopConfig.json", "ListShopConfigModel")) {
        for (const Value& r : *offers)
            if (const auto id = rows::field(r, "Id"))
                m_offers[*id] = r;
    }
    if (auto packages = rows::readTable(resDir, "GiftPackage.json", "ListGiftPackageModel")) {
        for (const Value& r : *packages) {
            const auto id = rows::field(r, "Id");
            const auto content = r.is_object() ? r.find("Content") : r.end();
            // Only text content is kept, and unsplit: grantContent cuts it at '|' on each
            // purchase.
            if (id && content != r.end() && content->is_string())
                m_packages[*id] = content->get<std::string>();
        }
    }
    if (auto heads = rows::readTable(resDir, "HeadConfig.json", "ListHeadConfigModel")) {
        for (const Value& r : *heads)
            if (const auto id = rows::field(r, "Id"))
                m_heads.insert(*id);
    }
}

// nullopt means the id is not handled here; a refusal is a reply of its own. serves() repeats
// these ids, so a new message has to be added in both places.
std::optional<Value> ShopService::handle(std::int64_t player, const std::string& run, int id, const std::optional<Value>& body)
{
    switch (id) {
    case 213: return updateHead(player, body);
    case 241: return feedback(player, body);
    case 700: return buy(player, run, body);
    case 703: return refill(player);
    default: return std::nullopt;
    }
}

// For Type 1, Content is the id of a gift package; for any other type it is a single piece. False
// means nothing was granted. A package that is found gives true even when some parts do not parse:
// of "A|B" with B unreadable, A is granted and B is skipped.
bool ShopService::grantContent(std::int64_t p, const Value& offer)
{
    const auto type = rows::field(offer, "Type");
    const Value content = offer.value("Content", Value());
    if (type == 1) {
        const auto package = m_packages.find(rows::whole(content).value_or(0));
        if (package == m_packages.end())
            return false;
        for (const std::string& part : rows::split(package->second, '|'))
            if (const auto piece = rows::idCount(Value(part)))
                m_progression.grant(p, piece->first, piece->second);
        return true;
    }
    const auto piece = rows::idCount(content);
    if (!piece)
        return false;
    m_progression.grant(p, piece->first, piece->second);
    return true;
}

Value ShopService::buy(std::int64_t p, const std::string& run, const std::optional<Value>& body)
{
    const auto shopId = bodyField(body, "shopId");
    const auto found = shopId ? m_offers.find(*shopId) : m_offers.end();
    if (found == m_offers.end())
        return failReply("no such offer");
    const Value& offer = found->second;

    // This path looks at neither the limit nor the balance; the order id alone decides whether the
    // offer is granted.
    if (isRealMoney(offer)) {
        const auto orderId = storeOrderId(body);
        if (!orderId)
            return failReply("a store payment needs its order id");
        Value orders = m_store.feature(p, "shopOrders");
        if (!orders.is_object() || !orders.contains("granted") || !orders["granted"].is_array())
            orders = {{"granted", Value::array()}};
        Value& granted = orders["granted"];
        // Order ids are compared across all offers: one granted for a first shopId answers granted
        // = false for a second as well.
        if (std::find(granted.begin(), granted.end(), Value(*orderId)) != granted.end())
            return okReply({{"granted", false}});
        // Granted before the order id is recorded, so an order that yields nothing stays
        // unrecorded and can be sent again.
        if (!grantContent(p, offer))
            return failReply("offer " + std::to_string(*shopId) + " grants nothing");
        // Type 3 adds the piece in Give on top of Content. A Give that does not parse is skipped
        // and the order still counts as granted.
        if (rows::field(offer, "Type") == 3)
            if (const auto bonus = rows::idCount(offer.value("Give", Value())))
                m_progression.grant(p, bonus->first, bonus->second);
        granted.push_back(*orderId);
        m_store.setFeature(p, "shopOrders", orders);
        logInfo("store order " + *orderId + " of player " + std::to_string(p) + " granted");
        return okReply({{"granted", true}});
    }

    // An offer without a limit reads as -1, which means unlimited.
    const std::int64_t limit = rows::field(offer, "limit").value_or(-1);
    Value counts = m_store.feature(p, "shopLimits");
    // Counts belong to one run: another run string starts all offers from zero. The fresh state is
    // stored only once a limited offer is bought.
    if (!counts.is_object() || counts.value("run", std::string()) != run)
        counts = {{"run", run}, {"counts", Value::object()}};
    Value& bought = counts["counts"];
    const std::string key = std::to_string(*shopId);
    const std::int64_t already = bought.contains(key) ? rows::whole(bought[key]).value_or(0) : 0;
    // With a limit of 3, two earlier purchases leave 3 - 2 = 1 and pass, while three leave 0 and
    // are refused. A limit of 0 refuses every purchase.
    if (limit != -1 && limit - already <= 0)
        return failReply("this offer's limit is used up");
    const auto price = rows::idCount(offer.value("Price", Value()));
    if (!price)
        return failReply("offer " + std::to_string(*shopId) + " has no price");
    // The last check that can refuse: nothing after it turns the purchase back.
    if (m_progression.holding(p, price->first) < price->second)
        return failReply("not enough to pay");
    m_progression.take(p, price->first, price->second);
    if (!grantContent(p, offer))
        logWarn("offer " + std::to_string(*shopId) + " was paid and grants nothing");
    if (limit != -1) {
        bought[key] = already + 1;
        m_store.setFeature(p, "shopLimits", counts);
    }
    return okReply();
}

Value ShopService::refill(std::int64_t p)
{
    const std::int64_t power = m_progression.holding(p, kPowerItem);
    // Power may stand above the maximum; refusing that too keeps the cost below from turning
    // negative.
    if (power >= kMaxPower)
        return failReply("power is full");
    // Only the missing points are paid for: 10 missing cost 10 * 5 = 50 diamonds. Power is then
    // set to the maximum, not added to.
    const std::int64_t cost = (kMaxPower - power) * kDiamondsPerPower;
    if (m_progression.holding(p, kDiamond) < cost)
        return failReply("not enough diamonds");
    m_progression.take(p, kDiamond, cost);
    m_progression.setResource(p, kPowerItem, kMaxPower);
    return okReply();
}

Value ShopService::feedback(std::int64_t p, const std::optional<Value>& body)
{
    if (!body || !body->is_object())
        return failReply("feedback needs a title and a content");
    const auto title = rows::boundedText(*body, "fbrTitle", kTitleChars);
    const auto content = rows::boundedText(*body, "fbrContent", kContentChars);
    if (!title || !content)
        return failReply("feedback needs a title of 1 to 64 and a content of 1 to 2000 characters of UTF-8");
    Value kept = m_store.feature(p, "feedback");
    if (!kept.is_array())
        kept = Value::array();
    // m_now may be an empty function, which would throw if called; the report is then dated 0.
    kept.push_back({{"title", *title}, {"content", *content}, {"at", m_now ? m_now() : 0}});
    // Only the latest reports are kept, so a player cannot fill the store.
    while (kept.size() > kKeptFeedback)
        kept.erase(kept.begin());
    m_store.setFeature(p, "feedback", kept);
    return okReply();
}

Value ShopService::updateHead(std::int64_t p, const std::optional<Value>& body)
{
    // The body itself is the avatar id, a bare whole number and not an object with a field.
    const auto head = body ? rows::whole(*body) : std::nullopt;
    if (!head || !m_heads.contains(*head))
        return failReply("no such avatar");
    m_store.setHead(p, *head);
    return okReply();
}

} // namespace server
