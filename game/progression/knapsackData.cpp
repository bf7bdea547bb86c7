/*
 * Holds the player's items as stacks in itemObjList: the main stack under the item's numeric id,
 * further ones under text keys from extraKey. Grants from the server's list and from
 * setItemNumById meet in addItem, which grows the main stack, splits it when it is too full, or
 * passes a negative count to take. Spending goes through reportUse, and a stack that reaches zero
 * is deleted. The clock drives tick, which ages timed stacks, drops expired ones and refreshes the
 * label bound to one of them.
 */
#include "game/progression/knapsackData.h"

#include <algorithm>
#include <cmath>

#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/player.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/WireNumber.h"
#include "platform/scene/Director.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

void sendView()
{
    if (G_event)
        G_event->send("updateKnapsackView");
}

// Time-limited stacks first, fewer seconds first; plain stacks keep their order.
void sortToSpend(std::vector<std::shared_ptr<Item>>& stacks)
{
    // Two plain stacks compare as equal in both directions, which the sort needs for a valid order
    // and which lets the stable sort keep their sequence. Stacks of 50 s, no limit and 20 s come
    // out as 20 s, 50 s, no limit.
    std::stable_sort(stacks.begin(), stacks.end(), [](const auto& a, const auto& b) {
        if (a->times.has_value() != b->times.has_value())
            return a->times.has_value();
        return a->times && *a->times < *b->times;
    });
}

} // namespace

void knapsackData::onMade() { startUpdate(this, 1.0); }

knapsackData::knapsackData()
{
    if (const Value* rows = cfg.getAllData(cfg.fileName.item); rows && rows->is_array()) {
        for (const Value& row : *rows) {
            if (!row.is_object())
                continue;
            if (const auto id = readInteger(row.value("Id", Value())))
                cfgInfoList[*id] = row; // a later row of the same id wins
        }
    }
}

void knapsackData::initServerData()
{
    progression::requestFor(Proto::Bag::getItemInfo, &knapsackData::onItemInfo);
}

// Entries go through addItem and so add to what the bag already holds; nothing is cleared first.
void knapsackData::onItemInfo(const Value& reply)
{
    const Value* list = progression::resultList(reply);
    if (!list)
        return;
    for (const Value& entry : *list) {
        if (!entry.is_object())
            continue;
        const auto id = wire::field<long long>(entry, "pbItemId");
        const auto num = wire::field<long long>(entry, "pbItemNum");
        if (!id || !num) {
            Log::e("bag entry without a numeric id or count skipped");
            continue;
        }
        const auto valid = wire::field<double>(entry, "validTime");
        if (!valid) {
            addItem(*id, *num);
            continue;
        }
        // validTime is subtracted from the full term to get the seconds left. If the term were
        // 3600, a validTime of 600 would leave 3000.
        const double seconds = C_::gameParameter::limitItemTim - *valid;
        if (*num > 1) {
            // Each timed unit is a stack of its own; a wild count must not make millions.
            const long long units = std::min(*num, kMaxNum);
            if (units < *num)
                Log::e("bag entry of item %d holds %d timed units; %d kept", *id, *num, units);
            // One call per unit is needed because addItem gives an item already held just one
            // timed unit, whatever count is passed.
            for (long long i = 0; i < units; ++i)
                addItem(*id, 1, seconds);
        } else {
            addItem(*id, *num, seconds);
        }
    }
}

// The signed entry point for grants and costs: a negative delta spends. Ids without a row in the
// item table are treated as player resources and never become stacks.
void knapsackData::setItemNumById(const Value& itemId, const Value& delta, std::optional<double> seconds)
{
    const auto id = readInteger(itemId);
    const auto d = readNumber(delta);
    // A count is cut to whole units; one too large for a count is refused, not wrapped.
    if (!id || !d || !(std::fabs(*d) < 9.0e18)) {
        Log::e("setItemNumById needs a numeric id and count");
        return;
    }
    if (!cfgInfoList.contains(*id)) {
        player::getInstance()->addResById(*id, static_cast<long long>(*d));
        return;
    }
    addItem(*id, static_cast<long long>(*d), seconds);
}

// Three ways out: a timed grant makes a stack or an extra, a negative count is spent through take,
// and a plain grant grows the main stack and is then split.
void knapsackData::addItem(long long id, long long count, std::optional<double> seconds)
{
    auto main = itemObjList.find(Value(id));
    const bool hasMain = main != itemObjList.end();
    if (seconds) {
        // A timed grant never splits: a held item gets one more stack of exactly one unit.
        if (hasMain)
            addTimedExtra(id, *seconds);
        else if (count > 0)
            makeItem(id, count, seconds, Value(id));
        return;
    }
    if (count < 0) {
        take(id, -count);
        return;
    }
    // Room is measured against all stacks of the item, not the main one alone. With 10 units of
    // room a grant of 25 is cut to 10, and with none it becomes 0.
    const long long room = std::max(0LL, kMaxHeld - getItemNumById(Value(id)));
    if (count > room) {
        Log::e("a grant of %d of item %d passes the bag's %d; %d kept", count, id, kMaxHeld, room);
        count = room;
    }
    // The main stack may exceed kMaxNum for a moment here; split must follow to bring it back
    // under the limit.
    if (hasMain)
        main->second->setNum(main->second->Num + count);
    else if (count > 0 && !makeItem(id, count, std::nullopt, Value(id)))
        return;
    split(id);
}

// Makes a stack and files it under key, replacing whatever that key held, so callers pick a free
// key first. A null key gives an item that is not filed in the bag, as buyItemAndUse needs.
// Returns null when the item has no row or no numeric type.
std::shared_ptr<Item> knapsackData::makeItem(long long id, long long count, std::optional<double> seconds, Value key)
{
    auto row = cfgInfoList.find(id);
    if (row == cfgInfoList.end()) {
        Log::e("物品添加失败: %d", id);
        return nullptr;
    }
    if (!row->second.contains("Type") || !readInteger(row->second["Type"])) {
        Log::e("article has no type: %d", id);
        return nullptr;
    }
    // The item gets a weak reference to the bag, so the two do not keep each other alive.
    auto item = std::make_shared<Item>(weak_from_this(), row->second, seconds);
    item->indexId = key;
    if (!key.is_null())
        itemObjList[key] = item;
    item->setNum(count);
    return item;
}

// Only announces a use, locally by event and to the server by request. The count has to be lowered
// by the caller.
void knapsackData::reportUse(long long id, long long num)
{
    if (G_event)
        G_event->send("useItemTask", Value{{"id", id}, {"num", num}});
    progression::sendRequest(Proto::Bag::useItem, Value{{"itemId", id}, {"itemNum", num}});
}

// Item 7 with counter 2 gives "ident72". Nothing separates id from counter, so the key cannot be
// read back; stacks are matched by their item's id instead.
Value knapsackData::extraKey(long long id, int k) { return "ident" + std::to_string(id) + std::to_string(k); }

int knapsackData::freeCounter(long long id) const
{
    int k = 1;
    while (itemObjList.contains(extraKey(id, k)))
        ++k;
    return k;
}

// Cuts a main stack above kMaxNum into full stacks and a rest. If the limit were 100, a count of
// 250 would leave 100 in the main stack and make extras of 100 and 50. Extras already held are not
// topped up.
void knapsackData::split(long long id)
{
    auto mainIt = itemObjList.find(Value(id));
    if (mainIt == itemObjList.end())
        return;
    auto main = mainIt->second;
    const long long over = main->Num - kMaxNum;
    if (over <= 0)
        return;
    main->setNum(kMaxNum);
    // The extras below copy this lowered order, so main and new stacks share one value. The step
    // grows by 0.001 afterwards, so the next split or timed extra shifts by a little more.
    main->order -= orderDis;
    std::vector<long long> parts(static_cast<std::size_t>(over / kMaxNum), kMaxNum);
    if (over % kMaxNum > 0)
        parts.push_back(over % kMaxNum);
    // Each new stack takes the smallest counter free at its making, so none overwrites an
    // extra stack already held under a higher counter.
    for (long long n : parts) {
        if (auto extra = makeItem(id, n, std::nullopt, extraKey(id, freeCounter(id))))
            extra->order = main->order;
    }
    orderDis += 0.001;
}

void knapsackData::addTimedExtra(long long id, double seconds)
{
    // The main stack must exist, as at() throws otherwise; addItem calls this only after finding
    // it.
    auto main = itemObjList.at(Value(id));
    const Value key = extraKey(id, freeCounter(id));
    main->order -= orderDis;
    if (auto extra = makeItem(id, 1, seconds, key))
        extra->order = main->order;
    orderDis += 0.001;
}

// Spends up to count. With 3 in the main stack and extras of 2 and 5, taking 4 empties the main
// stack and takes 1 from an extra. If too little is held, all of it goes and only the amount
// really taken is reported.
void knapsackData::take(long long id, long long count)
{
    // The main stack first, then the extra stacks (soonest to expire first), so a take the
    // main stack cannot cover is not silently cut short.
    std::vector<std::shared_ptr<Item>> stacks;
    std::vector<std::shared_ptr<Item>> extras;
    // The stacks are gathered into lists first, because deleteItem erases from the map and would
    // break a loop running over it.
    for (const auto& [key, item] : itemObjList) {
        if (item->id != id)
            continue;
        (key == Value(id) ? stacks : extras).push_back(item);
    }
    sortToSpend(extras);
    stacks.insert(stacks.end(), extras.begin(), extras.end());
    long long taken = 0;
    for (const auto& item : stacks) {
        if (taken >= count)
            break;
        const long long t = std::min(count - taken, std::max<long long>(0, item->Num));
        item->Num -= t;
        taken += t;
        if (item->Num <= 0)
            deleteItem(item->indexId);
    }
    // One report covers all stacks touched, and none is sent when nothing was taken.
    if (taken > 0)
        reportUse(id, taken);
}

long long knapsackData::getItemNumById(const Value& itemId) const
{
    const auto id = readInteger(itemId);
    if (!id)
        return 0;
    // An id the player keeps as a resource is answered from there, without looking at the stacks.
    if (const long long* field = player::getInstance()->resField(*id))
        return *field;
    long long sum = 0;
    for (const auto& [key, item] : itemObjList) {
        if (item->id == *id)
            sum += item->Num;
    }
    return sum;
}

// Accepts either a stack's own key or an item id, and an id also matches stacks that name it as
// limitItemId. The tests are joined in one condition, so a stack matching several is counted once.
long long knapsackData::getItemNumOnAll(const Value& key) const
{
    const auto k = readInteger(key);
    long long sum = 0;
    for (const auto& [stackKey, item] : itemObjList) {
        if (stackKey == key || (k && (item->id == *k || item->limitItemId == *k)))
            sum += item->Num;
    }
    return sum;
}

std::shared_ptr<Item> knapsackData::getItemObjById(long long id) const
{
    // The main stack wins; failing that, the first extra in map order is returned.
    if (auto it = itemObjList.find(Value(id)); it != itemObjList.end())
        return it->second;
    for (const auto& [key, item] : itemObjList) {
        if (item->id == id)
            return item;
    }
    return nullptr;
}

// Picks the stack to spend first among those of the item named in Limited and the main stack of id
// itself. Timed twins of 50 s and 20 s beside a plain main stack give the 20 s one.
std::shared_ptr<Item> knapsackData::getItmeMinObjById(long long id) const
{
    std::vector<std::shared_ptr<Item>> candidates;
    if (auto row = cfgInfoList.find(id); row != cfgInfoList.end()) {
        if (const auto twin = readInteger(row->second.value("Limited", Value()))) {
            for (const auto& [key, item] : itemObjList) {
                if (item->id == *twin)
                    candidates.push_back(item);
            }
        }
    }
    // The search keeps the main stack from being listed twice when the Limited entry names the
    // item itself.
    if (auto it = itemObjList.find(Value(id)); it != itemObjList.end()
        && std::find(candidates.begin(), candidates.end(), it->second) == candidates.end())
        candidates.push_back(it->second);
    sortToSpend(candidates);
    return candidates.empty() ? nullptr : candidates.front();
}

bool knapsackData::useOnMinTimes(long long id)
{
    auto chosen = getItmeMinObjById(id);
    if (!chosen)
        return false;
    // The chosen stack's own key: a plain stack of the twin item is not keyed by this id.
    useItemDeNum(chosen->indexId);
    return true;
}

void knapsackData::useItemDeNum(const Value& key)
{
    auto it = itemObjList.find(key);
    if (it == itemObjList.end())
        return;
    // The shared pointer keeps the stack alive through the report and the deletion below.
    auto item = it->second;
    item->Num -= 1;
    reportUse(item->id, 1);
    if (item->Num <= 0)
        deleteItem(key);
}

// The key is used again after the erase, so it must not belong to something the erase destroys.
// Callers passing an item's indexId hold that item by a shared pointer.
void knapsackData::deleteItem(const Value& key)
{
    if (itemObjList.erase(key) == 0)
        return;
    if (G_event)
        G_event->send("deleteItemOnBag", key);
}

knapsackData::PriceInfo knapsackData::getPriceInfo(long long id) const
{
    const Value& row = getAllItemCfgById(id);
    PriceInfo info;
    // Price serves only when there is no Price1 at all; a Price1 of the wrong form does not fall
    // back to it. "2_300" gives currency 2 and amount 300.
    const Value p1 = row.contains("Price1") ? row["Price1"] : row.value("Price", Value());
    if (const auto a = progression::readIdCount(p1)) {
        info.currency1 = a->first;
        info.amount1 = a->second;
    }
    if (const auto b = progression::readIdCount(row.value("Price2", Value()))) {
        info.currency2 = b->first;
        info.amount2 = b->second;
    }
    return info;
}

std::optional<int> knapsackData::getItemType(long long id) const
{
    auto row = cfgInfoList.find(id);
    if (row == cfgInfoList.end())
        return std::nullopt;
    const auto t = readInteger(row->second.value("Type", Value()));
    return t ? std::optional<int>(static_cast<int>(*t)) : std::nullopt;
}

bool knapsackData::isLimitItem(long long id) const
{
    const auto t = getItemType(id);
    // An item without a type matches neither value, so the answer is false.
    return t == C_::itemType::timeLiPreSP || t == C_::itemType::timeLiBatSP;
}

// The bag's own item table comes first; other ids are looked up in the resource table.
const Value& knapsackData::getAllItemCfgById(const Value& id) const
{
    if (const auto n = readInteger(id)) {
        if (auto row = cfgInfoList.find(*n); row != cfgInfoList.end())
            return row->second;
    }
    return cfg.getInfoById(cfg.fileName.gameRes, id);
}

std::string knapsackData::getItemName(const Value& id) const
{
    const Value& row = getAllItemCfgById(id);
    return row.contains("Name") ? getUITx(row["Name"]).value_or("") : "";
}

std::string knapsackData::getItemDesc(const Value& id) const
{
    const Value& row = getAllItemCfgById(id);
    return row.contains("Description") ? getUITx(row["Description"]).value_or("") : "";
}

void knapsackData::buyItemAndUse(long long id, std::function<void(bool sold)> done)
{
    progression::sendRequest(Proto::buy::item, Value{{"itemNum", 1}, {"itemId", id}}, [id, done](const Value& r, const std::string&) {
        const bool sold = progression::isSuccess(r);
        // The caller hears the outcome before the bag is looked for, so it gets an answer even
        // when the bag is gone by then.
        if (done)
            done(sold);
        auto bag = peekInstance();
        if (!bag)
            return;
        if (!sold) {
            ui::tipsBan(getUITx("buyFail").value_or(""));
            return;
        }
        // The bought unit has no key and does not enter the bag, so no stack is lowered for it.
        // When useEffect returns false, its use is reported here.
        auto unit = bag->makeItem(id, 1, std::nullopt, Value());
        if (unit && !unit->useEffect(true))
            reportUse(id, 1);
    });
}

// The label is held weakly, so a closed tip frees it and tick drops the binding. A new call
// replaces the earlier one.
void knapsackData::bindShowItemNode(const std::shared_ptr<platform::ui::Text>& label, const Value& key)
{
    m_boundLabel = label;
    m_boundKey = key;
}

void knapsackData::update(float)
{
    // The frame time is ignored in favour of the clock, so seconds that pass between two updates
    // are all counted at the next one.
    tick(platform::Director::getInstance().getClock().epochSeconds());
}

void knapsackData::tick(long long nowSeconds)
{
    // The first call only sets the starting point; without it the whole epoch time would count as
    // elapsed.
    if (!previousTick) {
        previousTick = nowSeconds;
        return;
    }
    // A clock set back counts as 0 seconds instead of lengthening the stacks' time. From 100 to
    // 103, 3 seconds pass, and a stack with 2 left falls to -1 and expires.
    const long long elapsed = std::max<long long>(0, nowSeconds - *previousTick);
    previousTick = nowSeconds;

    // Every timed stack is counted down, also in a tick that lets one go; the most overdue
    // stack leaves, the others that ran out follow on the next ticks.
    std::shared_ptr<Item> expired;
    for (const auto& [key, item] : itemObjList) {
        if (!item->times)
            continue;
        *item->times -= static_cast<double>(elapsed);
        if (*item->times <= 0 && (!expired || *item->times < *expired->times))
            expired = item;
    }

    auto label = m_boundLabel.lock();
    if (!label)
        m_boundLabel.reset();
    if (expired) {
        if (label && m_boundKey == expired->indexId) {
            // The whole tips frame goes (its mask too), not only the bubble holding the label.
            platform::Node* frame = label->getParent();
            // The climb does not stop at the first match, so the outermost ancestor tagged as item
            // tips is the one removed. Without a match it is the label's direct parent.
            for (platform::Node* up = frame; up; up = up->getParent())
                if (up->getTag() == ui::popupTag::itemTips)
                    frame = up;
            if (frame)
                frame->removeFromParent();
            m_boundLabel.reset();
            // Cleared so the refresh at the end does not write to a label that has just been taken
            // off the screen.
            label.reset();
        }
        deleteItem(expired->indexId);
        sendView();
        // The end event goes out only for an item listed in updateIdOnTimes, and the erase makes
        // it fire once per listing.
        if (updateIdOnTimes.erase(expired->id) > 0 && G_event)
            G_event->send("updateItemEndEvent");
    }
    if (label) {
        auto it = itemObjList.find(m_boundKey);
        // The stack may have been spent since the label was bound, so it is looked up by key on
        // each tick and skipped when missing or untimed.
        if (it != itemObjList.end() && it->second->times)
            label->setString(getUITx("JnhRmTime").value_or("") + get_counttime(*it->second->times));
    }
}

} // namespace game
