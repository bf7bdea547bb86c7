/*
 * Runs the prize wheel from one stored object per player under the feature name turntable. load
 * creates that object on first use; spin pays out the last slot of the stored list, then fills the
 * meter, starts the cooldown and draws the list for the next spin. claim empties a full meter
 * against a bonus, while buy only trades currency for double-spin items and leaves the wheel's
 * state alone. Input and state are checked before anything is spent or granted.
 */
#include "server/TurntableService.h"

#include <algorithm>
#include <string>

#include <sodium.h>

#include "server/DesignRows.h"
#include "server/Replies.h"
#include "server/ServerLog.h"
#include "server/WireNumber.h"

namespace server {
namespace {

using Value = game::codec::Value;

constexpr std::int64_t kDiamond = 101001;
constexpr std::int64_t kCoin = 101002;
// A Probability row with this SecondType is a duel slot; its number is then the gold to win.
constexpr std::int64_t kDuelType = 99;
constexpr std::int64_t kSpinTask = 8;
constexpr std::int64_t kDuelTask = 9;

std::int64_t intOr(const Value& obj, const char* key, std::int64_t fallback)
{
    return obj.is_object() ? rows::field(obj, key).value_or(fallback) : fallback;
}

// The pointer refers into body and is valid only as long as body is. A missing body, a body that
// is not an object and a missing key all give null.
const Value* bodyValue(const std::optional<Value>& body, const char* key)
{
    if (!body || !body->is_object())
        return nullptr;
    auto it = body->find(key);
    return it == body->end() ? nullptr : &*it;
}

} // namespace

TurntableService::TurntableService(PlayerStore& store, ProgressionService& grants, const std::filesystem::path& resDir,
    std::vector<std::int64_t> prizes, std::function<std::int64_t()> now,
    std::function<void(std::int64_t, std::int64_t, std::int64_t)> countTask, std::function<std::uint32_t(std::uint32_t)> random)
    : m_store(store)
    , m_grants(grants)
    , m_prizes(std::move(prizes))
    , m_now(std::move(now))
    , m_countTask(std::move(countTask))
    , m_random(std::move(random))
{
    if (!m_random)
        m_random = [](std::uint32_t n) { return randombytes_uniform(n); };
    if (auto rows = rows::readTable(resDir, "Probability.json", "ListProbabilityModel"))
        for (const Value& r : *rows) {
            const auto id = rows::field(r, "Id");
            const auto item = rows::field(r, "ItemId");
            const auto number = rows::field(r, "Number");
            if (id && item && number && *number >= 0)
                m_rows[*id] = {*item, *number, rows::field(r, "SecondType").value_or(0) == kDuelType};
        }
    // Unusable ids go before the list is cut to kSlots. The other way round they would take up
    // places, and the wheel would end up with fewer slots than the table can fill.
    std::erase_if(m_prizes, [this](std::int64_t id) { return !m_rows.contains(id); });
    if (m_prizes.size() > kSlots)
        m_prizes.resize(kSlots);
    if (m_prizes.empty())
        logError("Probability: no usable prize; the turntable refuses every spin");
    // Only the row of the double-spin item is of interest. Without a usable Price1 the price stays
    // empty and buy refuses, while spins work as usual.
    if (auto rows = rows::readTable(resDir, "GameResources.json", "ListGameResourcesModel"))
        for (const Value& r : *rows)
            if (rows::field(r, "Id") == kDoubleItem)
                m_doublePrice = rows::idCount(r.value("Price1", Value()));
    if (!m_doublePrice)
        logError("GameResources: no Price1 for the double-spin item; its purchase is refused");
}

std::optional<Value> TurntableService::handle(std::int64_t player, int id, const std::optional<Value>& body)
{
    switch (id) {
    case 401: return state(player);
    case 402: return spin(player, body);
    case 403: return claim(player, body);
    case 404: return buy(player, body);
    default: return std::nullopt;
    }
}

Value TurntableService::drawSlots()
{
    std::vector<std::int64_t> slots = m_prizes;
    // An empty list is skipped, since there is nothing to draw from and begin() + 1 would lie past
    // the end.
    if (!slots.empty()) {
        const auto prize = m_random(static_cast<std::uint32_t>(slots.size()));
        // Moves the drawn slot to the end and closes the gap, keeping the order of the rest: {1,
        // 2, 3, 4} with prize 1 becomes {1, 3, 4, 2}.
        std::rotate(slots.begin() + prize, slots.begin() + prize + 1, slots.end());
    }
    return slots;
}

Value TurntableService::load(std::int64_t p)
{
    Value s = m_store.feature(p, "turntable");
    if (!s.is_object() || !s.contains("list") || !s["list"].is_array()) {
        s = {{"list", drawSlots()}, {"bonus", 0}, {"dtorbag", 1}, {"readyAt", 0}};
        // The first draw is stored at once, so the list shown by 401 is the one a later spin pays
        // from.
        m_store.setFeature(p, "turntable", s);
    }
    return s;
}

Value TurntableService::state(std::int64_t p)
{
    const Value s = load(p);
    // readyAt is a point in time, while the reply carries the seconds left. After a spin at 1000
    // it is 15400, so a request at 5400 gets 10000 and one at 20000 gets 0.
    return okReply({{"list", s["list"]}, {"bonus", intOr(s, "bonus", 0)}, {"dtorbag", intOr(s, "dtorbag", 1)},
        {"recovertime", std::max<std::int64_t>(0, intOr(s, "readyAt", 0) - m_now())}});
}

Value TurntableService::spin(std::int64_t p, const std::optional<Value>& body)
{
    const Value* dtField = bodyValue(body, "dt");
    const auto dt = dtField ? wholeNumberStrict(*dtField) : std::nullopt;
    if (!dt || (*dt != 1 && *dt != 2))
        return failReply("a spin needs dt 1 or 2");
    Value s = load(p);
    const std::int64_t now = m_now();
    if (intOr(s, "readyAt", 0) > now)
        return failReply("the turntable is cooling down");
    const Value& list = s["list"];
    const auto last = list.empty() ? std::nullopt : rows::whole(list.back());
    // The list was stored earlier and may name a prize that the table no longer has; the test
    // keeps m_rows.at below from throwing.
    if (!last || !m_rows.contains(*last))
        return failReply("the turntable has no prize");
    const bool doubled = *dt == 2;
    // Comes last among the checks, so a refused spin costs no item. A duel slot uses up the item
    // too, though its gold is not doubled.
    if (doubled && !m_grants.spendResource(p, kDoubleItem, 1))
        return failReply("a double spin needs a double-spin item");
    const Prize& prize = m_rows.at(*last);
    std::int64_t gold = 0;
    std::int64_t winOrLose = 0;
    if (prize.duel) {
        const bool won = m_random(2) == 0;
        // In the reply 0 stands for won and 1 for lost. An item prize leaves both gold and
        // winorlose at 0.
        winOrLose = won ? 0 : 1;
        gold = won ? prize.number : 0;
        if (gold > 0)
            m_grants.grant(p, kCoin, gold);
    } else if (prize.number > 0) {
        m_grants.grant(p, prize.item, prize.number * (doubled ? 2 : 1));
    }
    // The meter stops at kMeter, so spins made while it is full add nothing: 20 stays 20 until
    // claim sets it to 0.
    s["bonus"] = std::min(intOr(s, "bonus", 0) + 1, kMeter);
    s["readyAt"] = now + kCooldown;
    // Replaced only after the old last slot has been paid. prize refers to m_rows, not to this
    // list, so it stays valid for the code below.
    s["list"] = drawSlots();
    m_store.setFeature(p, "turntable", s);
    if (m_countTask) {
        m_countTask(p, kSpinTask, 1);
        // A duel counts whether it was won or lost, and in addition to the spin.
        if (prize.duel)
            m_countTask(p, kDuelTask, 1);
    }
    return okReply({{"gold", gold}, {"winorlose", winOrLose}});
}

Value TurntableService::claim(std::int64_t p, const std::optional<Value>& body)
{
    const Value* items = bodyValue(body, "items");
    if (!items || !items->is_object() || items->size() != 1)
        return failReply("a bonus claim needs items with one code");
    Value s = load(p);
    if (intOr(s, "bonus", 0) < kMeter)
        return failReply("the bonus meter is not full");
    // With dtorbag 1 the bonus is one double-spin item under code 1005, otherwise ten diamonds
    // under code 1001.
    const bool itemKind = intOr(s, "dtorbag", 1) == 1;
    const std::string code = itemKind ? "1005" : "1001";
    const std::int64_t num = itemKind ? 1 : 10;
    const auto it = items->find(code);
    // The client must name exactly the bonus that is due. A count that is not a whole number gives
    // an empty optional, which compares unequal to num and is refused too.
    if (it == items->end() || wholeNumberStrict(*it) != num)
        return failReply("the bonus is " + std::to_string(num) + " of " + code);
    m_grants.grant(p, itemKind ? kDoubleItem : kDiamond, num);
    s["bonus"] = 0;
    m_store.setFeature(p, "turntable", s);
    return okReply();
}

Value TurntableService::buy(std::int64_t p, const std::optional<Value>& body)
{
    const Value* numField = bodyValue(body, "itemNum");
    const auto n = numField ? wholeNumberStrict(*numField) : std::nullopt;
    if (!n || *n < 1 || *n > kMaxPurchase)
        return failReply("a purchase needs an itemNum of 1 to " + std::to_string(kMaxPurchase));
    if (!m_doublePrice)
        return failReply("the double-spin item has no price");
    const auto [currency, unit] = *m_doublePrice;
    std::int64_t cost = 0;
    // The product is tested before spendResource is called, so a cost that overflows is refused as
    // unaffordable and a wrapped value is never charged. For example, 3 items at 200 cost 600.
    if (__builtin_mul_overflow(*n, unit, &cost) || !m_grants.spendResource(p, currency, cost))
        return failReply("not enough to pay for the double-spin items");
    m_grants.grant(p, kDoubleItem, *n);
    return okReply();
}

} // namespace server
