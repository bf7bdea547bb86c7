#include "server/ProgressionService.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <tuple>

#include "server/DesignRows.h"
#include "server/Replies.h"
#include "server/ServerLog.h"
#include "server/StartTables.h"
#include "server/WireNumber.h"

namespace server {
namespace {

using Value = game::codec::Value;
using rows::field;
using rows::idCount;
using rows::readTable;
using rows::split;

constexpr std::int64_t kEntryPower = 3;
constexpr std::int64_t kWinCoinRate = 100; // end score points per coin
constexpr std::int64_t kMaxStageScore = 1000000;
constexpr std::int64_t kDiamondItem = 101001;
constexpr std::int64_t kJigItem = 101007;

std::optional<std::int64_t> powerPack(std::int64_t id)
{
    switch (id) {
    case 201001: return 1;
    case 201002: return 5;
    case 201003: return 30;
    default: return std::nullopt;
    }
}

Value& cardsOf(Value& heroes) { return heroes["cards"]; }

Value* findCard(Value& heroes, std::int64_t id)
{
    for (Value& c : cardsOf(heroes)) {
        if (field(c, "pcCardId") == id)
            return &c;
    }
    return nullptr;
}

} // namespace

ProgressionService::ProgressionService(PlayerStore& store, const std::filesystem::path& resDir, std::function<std::int64_t()> now)
    : m_store(store), m_now(std::move(now))
{
    if (auto rows = readTable(resDir, "ItemConfig.json", "ListItemConfigModel")) {
        for (const Value& r : *rows) {
            const auto id = field(r, "Id");
            if (!id)
                continue;
            ItemRow item;
            item.type = static_cast<int>(field(r, "Type").value_or(0));
            item.price = idCount(r.contains("Price1") ? r["Price1"] : r.value("Price", Value()));
            item.priceOfThree = idCount(r.value("Price2", Value()));
            item.limited = field(r, "Limited").value_or(0);
            m_items[*id] = item;
        }
    }
    if (auto rows = readTable(resDir, "Checkpoint.json", "ListCheckpointModel")) {
        for (const Value& r : *rows) {
            const auto id = field(r, "Id");
            if (!id)
                continue;
            if (const Value award = r.is_object() ? r.value("Award", Value()) : Value(); award.is_string())
                for (const std::string& part : split(award.get<std::string>(), '|'))
                    if (const auto item = idCount(Value(part)))
                        m_stageAwards[*id].push_back(*item);
            const Value gift = r.is_object() ? r.value("Gift", Value()) : Value();
            if (!gift.is_string())
                continue;
            for (const std::string& entry : split(gift.get<std::string>(), ',')) {
                const auto colon = entry.find(':');
                if (colon != std::string::npos && entry.substr(0, colon) == "2")
                    m_doubleCoins[*id] = true;
                if (colon == std::string::npos || entry.substr(0, colon) != "1")
                    continue;
                for (const std::string& part : split(entry.substr(colon + 1), '|')) {
                    if (const auto item = idCount(Value(part)))
                        m_stageGifts[*id].push_back(*item);
                }
            }
        }
    }
    // The skills that raise a win's award: "type:a_percent_c" with type 1, 2 or 3.
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> awardSkills;
    if (auto rows = readTable(resDir, "CardSkills.json", "ListCardSkillsModel")) {
        for (const Value& r : *rows) {
            const auto id = field(r, "Id");
            const Value skill = r.is_object() ? r.value("Skill", Value()) : Value();
            if (!id || !skill.is_string())
                continue;
            const auto colon = skill.get<std::string>().find(':');
            if (colon == std::string::npos)
                continue;
            const auto type = rows::whole(Value(skill.get<std::string>().substr(0, colon)));
            const auto pro = split(skill.get<std::string>().substr(colon + 1), '_');
            if (pro.size() < 2)
                continue;
            const auto percent = rows::whole(Value(pro[1]));
            if (type && *type >= 1 && *type <= 3 && percent && *percent >= 0)
                awardSkills[*id] = std::make_pair(*type, *percent);
        }
    }
    if (auto rows = readTable(resDir, "CardConfig.json", "ListCardConfigModel")) {
        for (const Value& r : *rows) {
            const auto id = field(r, "Id");
            if (!id)
                continue;
            CardRow card;
            card.level = field(r, "Level").value_or(0);
            card.show = field(r, "Show") == 1;
            card.group = field(r, "Group").value_or(*id);
            card.next = field(r, "Next").value_or(-1);
            card.levelCost = idCount(r.value("Limit_Num", Value()));
            if (auto skill = awardSkills.find(field(r, "SkillId").value_or(0)); skill != awardSkills.end())
                std::tie(card.awardSkill, card.awardPercent) = skill->second;
            m_cards[*id] = card;
        }
    }
    if (auto rows = readTable(resDir, "CardUnlock.json", "ListCardUnlockModel")) {
        for (const Value& r : *rows) {
            const auto card = field(r, "CardId");
            const auto cost = idCount(r.is_object() ? r.value("Unlock", Value()) : Value());
            if (card && cost)
                m_unlockCosts[*card] = *cost;
        }
    }
}

std::int64_t ProgressionService::now() const
{
    return m_now ? m_now() : static_cast<std::int64_t>(std::time(nullptr));
}

bool ProgressionService::serves(int id)
{
    switch (id) {
    case 150: case 152: case 303: case 360: case 361: case 364: case 365: case 366: case 701: return true;
    default: return false;
    }
}

std::optional<Value> ProgressionService::handle(std::int64_t player, int id, const std::optional<Value>& body)
{
    switch (id) {
    case 150: return stagePass(player, body);
    case 152: return inStage(player, body);
    case 303: return useItem(player, body);
    case 360: return unlockCard(player, body);
    case 361: return changeCard(player, body);
    case 364: return upLevel(player, body);
    case 365: return chooseCard(player, body);
    case 366: return setTriggerNum(player, body);
    case 701: return buyItem(player, body);
    default: return std::nullopt;
    }
}

void ProgressionService::setResource(std::int64_t p, std::int64_t item, std::int64_t value)
{
    if (item == kPowerItem) {
        m_store.setPower(p, std::max<std::int64_t>(0, value), now()); // keeps the regeneration clock
        return;
    }
    m_store.setResource(p, item, std::max<std::int64_t>(0, value));
}

bool ProgressionService::spendResource(std::int64_t p, std::int64_t item, std::int64_t n)
{
    const std::int64_t held = m_store.resource(p, item);
    if (n < 0 || isItem(item) || held < n)
        return false;
    setResource(p, item, held - n);
    return true;
}

void ProgressionService::addPower(std::int64_t p, std::int64_t amount)
{
    // As the game counts it: never below 0, and any change brings power down to the cap.
    const std::int64_t power = std::max<std::int64_t>(0, m_store.settlePower(p, now()) + amount);
    setResource(p, kPowerItem, std::min(power, kMaxPower));
}

std::int64_t ProgressionService::bagCount(std::int64_t p, std::int64_t item)
{
    return m_store.bagCount(p, item);
}

void ProgressionService::bagAdd(std::int64_t p, std::int64_t item, std::int64_t n)
{
    m_store.bagAdd(p, item, n);
}

std::int64_t ProgressionService::bagTake(std::int64_t p, std::int64_t item, std::int64_t n)
{
    return m_store.bagTake(p, item, n);
}

bool ProgressionService::isTimedItem(std::int64_t id) const
{
    auto it = m_items.find(id);
    return it != m_items.end() && (it->second.type == 4 || it->second.type == 5);
}

void ProgressionService::bagAddTimed(std::int64_t p, std::int64_t item) { m_store.bagAddTimed(p, item); }

std::int64_t ProgressionService::holding(std::int64_t p, std::int64_t item)
{
    if (item == kPowerItem)
        return m_store.settlePower(p, now());
    return isItem(item) ? bagCount(p, item) : m_store.resource(p, item);
}

void ProgressionService::grant(std::int64_t p, std::int64_t item, std::int64_t n)
{
    if (n <= 0)
        return;
    if (item == kPowerItem) {
        addPower(p, n);
    } else if (isTimedItem(item)) {
        for (std::int64_t k = 0; k < n; ++k)
            bagAddTimed(p, item);
    } else if (isItem(item)) {
        bagAdd(p, item, n);
    } else {
        setResource(p, item, m_store.resource(p, item) + n);
    }
}

void ProgressionService::take(std::int64_t p, std::int64_t item, std::int64_t n)
{
    if (isItem(item))
        bagTake(p, item, n);
    else if (item == kPowerItem)
        addPower(p, -n);
    else
        setResource(p, item, m_store.resource(p, item) - n);
}

bool ProgressionService::canPay(std::int64_t p, const std::pair<std::int64_t, std::int64_t>& cost)
{
    const auto [item, n] = cost;
    return (isItem(item) ? bagCount(p, item) : m_store.resource(p, item)) >= n;
}

void ProgressionService::pay(std::int64_t p, const std::pair<std::int64_t, std::int64_t>& cost)
{
    const auto [item, n] = cost;
    if (!isItem(item))
        setResource(p, item, m_store.resource(p, item) - n);
}

Value ProgressionService::heroState(std::int64_t p)
{
    Value state = m_store.feature(p, "heroes");
    if (!state.is_object())
        state = Value::object();
    if (!state.contains("cards") || !state["cards"].is_array())
        state["cards"] = Value::array();
    return state;
}

void ProgressionService::grantCardBonus(std::int64_t p, std::int64_t stage)
{
    const Value heroes = heroState(p);
    std::optional<std::int64_t> hero;
    for (const Value& c : heroes["cards"])
        if (field(c, "pcStatus") == 2)
            hero = field(c, "pcCardId");
    const auto card = hero ? m_cards.find(*hero) : m_cards.end();
    if (card == m_cards.end() || card->second.awardSkill == 0)
        return;
    static constexpr std::int64_t kRaised[] = {0, kCoinItem, kDiamondItem, kJigItem};
    const std::int64_t item = kRaised[card->second.awardSkill];
    std::int64_t base = 0;
    if (auto award = m_stageAwards.find(stage); award != m_stageAwards.end())
        for (const auto& [id, n] : award->second)
            if (id == item)
                base += n;
    grant(p, item, base * card->second.awardPercent / 100);
}

Value ProgressionService::stagePass(std::int64_t p, const std::optional<Value>& body)
{
    const auto type = bodyField(body, "type");
    const auto stage = bodyField(body, "stageOrderId");
    if (!type || (*type != 2 && *type != 3) || !stage || *stage < 1)
        return failReply("a stage report needs type 2 or 3 and a stage number");
    const StageState state = m_store.stage(p);
    if (*stage > state.maxStage)
        return failReply("stage " + std::to_string(*stage) + " is not open yet");
    if (*stage < state.maxStage) // passed already: a repeat of a report that got through
        return okReply({{"maxstage", state.maxStage}});

    Value entry = m_store.feature(p, "stageEntry");
    const bool paidEntry = entry.is_object() && field(entry, "stage") == *stage && entry.value("paid", false);
    if (*type == 2) {
        m_store.setStage(p, {state.maxStage, false});
        return okReply({{"maxstage", state.maxStage}});
    }
    const auto score = bodyField(body, "score");
    if (!score || *score < 0 || *score > kMaxStageScore)
        return failReply("a win needs a whole score from 0 to 1000000");
    m_store.setStage(p, {*stage + 1, true});
    // What the reward panel granted: the Award's items, and its coins plus the score's, doubled
    // on a double-coin stage.
    std::int64_t coins = *score / kWinCoinRate;
    if (auto award = m_stageAwards.find(*stage); award != m_stageAwards.end()) {
        for (const auto& [item, n] : award->second) {
            if (item == kCoinItem)
                coins += n;
            else if (isItem(item))
                bagAdd(p, item, n);
            else
                setResource(p, item, m_store.resource(p, item) + n);
        }
    }
    if (m_doubleCoins.contains(*stage))
        coins *= 2;
    setResource(p, kCoinItem, m_store.resource(p, kCoinItem) + coins);
    // istrigger 2: the battle hero's skill fired; the resend form (false) carries no bonus.
    if (body && body->value("istrigger", Value()) == 2)
        grantCardBonus(p, *stage);
    if (paidEntry)
        addPower(p, kEntryPower);
    m_store.setFeature(p, "stageEntry", Value::object());
    if (auto gift = m_stageGifts.find(*stage); gift != m_stageGifts.end()) {
        for (const auto& [item, n] : gift->second) {
            if (isItem(item))
                bagAdd(p, item, n);
            else
                setResource(p, item, m_store.resource(p, item) + n);
        }
    }
    return okReply({{"maxstage", *stage + 1}});
}

Value ProgressionService::inStage(std::int64_t p, const std::optional<Value>& body)
{
    const auto stage = bodyField(body, "stageOrderId");
    if (!stage)
        return failReply("entering needs a stage number");
    if (*stage != m_store.stage(p).maxStage)
        return failReply("only the next stage can be entered");
    const Value power = m_store.feature(p, "power");
    const bool infinite = field(power, "nolimitUntil").value_or(0) > now();
    if (!infinite)
        addPower(p, -kEntryPower);
    m_store.setFeature(p, "stageEntry", {{"stage", *stage}, {"paid", !infinite}});
    return okReply();
}

Value ProgressionService::useItem(std::int64_t p, const std::optional<Value>& body)
{
    const auto item = bodyField(body, "itemId");
    const auto n = bodyField(body, "itemNum");
    if (!item || !n || *n <= 0 || !isItem(*item))
        return failReply("a use needs an item id and a positive count");
    const std::int64_t taken = bagTake(p, *item, *n);
    if (const auto pack = powerPack(*item))
        addPower(p, *pack * taken);
    if (m_items[*item].type == 6 && taken > 0)
        m_store.setFeature(p, "power", {{"nolimitUntil", now() + m_items[*item].limited}});
    return okReply({{"taken", taken}});
}

Value ProgressionService::buyItem(std::int64_t p, const std::optional<Value>& body)
{
    const auto item = bodyField(body, "itemId");
    // No count means one; a count that is not a whole number in range is a refusal, not one.
    const bool counted = body && body->is_object() && body->contains("itemNum");
    const auto n = counted ? bodyField(body, "itemNum").value_or(0) : 1;
    if (!item || n <= 0 || n > 999 || !isItem(*item))
        return failReply("a purchase needs an item id and a count of 1 to 999");
    // The battle's buy panel sells three copies at the row's own three-copy price, which may be
    // another currency; any other count is that many single copies.
    const ItemRow& row = m_items[*item];
    const bool asThree = n == 3 && row.priceOfThree && row.priceOfThree->second > 0 && !isItem(row.priceOfThree->first);
    const auto& price = asThree ? row.priceOfThree : row.price;
    if (!price || price->second <= 0 || isItem(price->first))
        return failReply("item " + std::to_string(*item) + " is not for sale");
    const std::int64_t cost = asThree ? price->second : price->second * n;
    const std::int64_t held = m_store.resource(p, price->first);
    if (held < cost)
        return failReply("not enough to pay");
    setResource(p, price->first, held - cost);
    bagAdd(p, *item, n);
    return okReply();
}

Value ProgressionService::unlockCard(std::int64_t p, const std::optional<Value>& body)
{
    const auto id = bodyField(body, "pcCardId");
    auto cost = id ? m_unlockCosts.find(*id) : m_unlockCosts.end();
    auto card = id ? m_cards.find(*id) : m_cards.end();
    if (cost == m_unlockCosts.end() || card == m_cards.end())
        return failReply("no such card to recruit");
    Value heroes = heroState(p);
    for (const Value& c : cardsOf(heroes)) {
        const auto owned = m_cards.find(field(c, "pcCardId").value_or(0));
        if (owned != m_cards.end() && owned->second.group == card->second.group)
            return failReply("that hero is owned already");
    }
    if (!canPay(p, cost->second))
        return failReply("not enough to recruit");
    pay(p, cost->second);
    cardsOf(heroes).push_back({{"pcCardId", *id}, {"pcStatus", 1}});
    m_store.setFeature(p, "heroes", heroes);
    return okReply();
}

Value ProgressionService::upLevel(std::int64_t p, const std::optional<Value>& body)
{
    const auto id = bodyField(body, "pcCardId");
    Value heroes = heroState(p);
    Value* owned = id ? findCard(heroes, *id) : nullptr;
    auto row = id ? m_cards.find(*id) : m_cards.end();
    if (!owned || row == m_cards.end())
        return failReply("that card is not owned");
    if (row->second.next == -1 || !m_cards.contains(row->second.next))
        return failReply("that card is at its last level");
    if (row->second.levelCost) {
        if (!canPay(p, *row->second.levelCost))
            return failReply("not enough to level up");
        pay(p, *row->second.levelCost);
    }
    (*owned)["pcCardId"] = row->second.next;
    m_store.setFeature(p, "heroes", heroes);
    return okReply();
}

Value ProgressionService::changeCard(std::int64_t p, const std::optional<Value>& body)
{
    const auto id = bodyField(body, "pcCardId");
    Value heroes = heroState(p);
    if (!id || !findCard(heroes, *id))
        return failReply("that card is not owned");
    for (Value& c : cardsOf(heroes))
        c["pcStatus"] = field(c, "pcCardId") == *id ? 2 : 1;
    m_store.setFeature(p, "heroes", heroes);
    return okReply();
}

Value ProgressionService::chooseCard(std::int64_t p, const std::optional<Value>& body)
{
    const auto id = bodyField(body, "pcCardId");
    auto row = id ? m_cards.find(*id) : m_cards.end();
    if (row == m_cards.end() || row->second.level != 1 || !row->second.show)
        return failReply("that card cannot be chosen");
    Value heroes = heroState(p);
    // The free card is the first one only; later cards are recruited and paid for.
    if (!cardsOf(heroes).empty())
        return failReply("the first hero has been chosen already");
    cardsOf(heroes).push_back({{"pcCardId", *id}, {"pcStatus", 2}});
    m_store.setFeature(p, "heroes", heroes);
    return okReply();
}

Value ProgressionService::setTriggerNum(std::int64_t p, const std::optional<Value>& body)
{
    Value heroes = heroState(p);
    const std::int64_t count = field(heroes, "triggerNum").value_or(0);
    // No body: one more battle start without a trigger. {times = 0}: the skill triggered.
    if (!body || body->is_null() || (body->is_object() && body->empty())) {
        heroes["triggerNum"] = count + 1;
    } else if (bodyField(body, "times") == 0) {
        heroes["triggerNum"] = 0;
    } else {
        return failReply("the trigger count is only raised by one or reset to 0");
    }
    m_store.setFeature(p, "heroes", heroes);
    return okReply({{"times", heroes["triggerNum"]}});
}

} // namespace server
