/*
 * Keeps the turntable's state and changes it on server replies, on player actions and on a clock
 * tick. A state reply fills the slots, the meter and the cooldown; a spin reply moves the meter
 * and restarts the cooldown, and the prize is granted later, when grantPrize is called. Changes
 * are announced through G_event, with the fields written first, so that listeners read the new
 * values. Reply callbacks hold the instance weakly and do nothing once it is gone.
 */
#include "game/events/TurntableData.h"

#include <algorithm>

#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/progression/knapsackData.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/WireNumber.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
long long nowSeconds() { return get_curtimes() / 1000; }

void send(const char* event)
{
    if (G_event)
        G_event->send(event);
}
} // namespace

void TurntableData::onMade()
{
    // Set before the tick starts; from the initial 0 the first tick would measure an enormous gap
    // and wipe out the cooldown.
    _upTimes = nowSeconds();
    startUpdate(this, 1.0);
}

void TurntableData::getServerData(bool force)
{
    events::request(Proto::Turntable::allData, [weak = std::weak_ptr(getInstance()), force](const Value& reply, const std::string&) {
        if (auto self = weak.lock())
            self->onStateReply(reply, force);
    });
}

void TurntableData::onStateReply(const Value& reply, bool force)
{
    const Value& r = events::result(reply);
    // A failed reply returns before any field is touched, so the last known slots, meter and
    // cooldown stay in use.
    if (!events::isNotFailure(reply) || !r.is_object()) {
        Log::w("turntable: state request failed");
        return;
    }
    const Value ids = r.value("list", Value::array());
    std::vector<Value> slots;
    if (ids.is_array()) {
        // The prize stands last in the server's list: a longer list keeps its first seven and its
        // last, so the wheel still stops on what the server grants.
        std::vector<Value> kept(ids.begin(), ids.end());
        if (kept.size() > kMaxSlots) {
            // With ten ids this erases indexes 7 and 8, leaving 0 to 6 and 9, which makes eight.
            kept.erase(kept.begin() + kMaxSlots - 1, kept.end() - 1);
        }
        for (const Value& id : kept) {
            const Value& row = cfg.getInfoById(cfg.fileName.probability, id);
            if (row.is_object() && !row.empty())
                slots.push_back(row);
            else
                Log::w("turntable: no Probability row %s", id.dump().c_str());
        }
    }
    _itemData = std::move(slots);
    // A field missing from the reply keeps its present value. The clamp holds the meter between 0
    // and awardMaxNum, and so getAwardRate between 0 and 100.
    if (auto bonus = wire::field<long long>(r, "bonus"))
        awardNum = static_cast<int>(std::clamp<long long>(*bonus, 0, awardMaxNum));
    if (auto kind = wire::field<int>(r, "dtorbag"))
        awardType = *kind;
    // Later unforced replies leave the cooldown to the local count. This must be read before
    // isFirst is cleared below.
    if (isFirst || force)
        if (auto left = wire::field<long long>(r, "recovertime"))
            resTime = *left;
    if (isFirst) {
        isFirst = false;
        send("initTurntableSrViwe");
    }
    send("updateTurntableItemView");
    // Settles the countdown label now instead of at the next tick; the argument is ignored, as the
    // time comes from the clock.
    update(0.0f);
}

void TurntableData::onTurntable(bool animate)
{
    // The mode is fixed when the request leaves, so the item taken on the reply matches the "dt"
    // that was sent even if the mode is switched meanwhile.
    const bool doubled = isDoubleTur;
    events::request(Proto::Turntable::extract, Value{{"dt", doubled ? 2 : 1}},
        [weak = std::weak_ptr(getInstance()), animate, doubled](const Value& reply, const std::string&) {
            if (auto self = weak.lock())
                self->onSpinReply(reply, animate, doubled);
        });
}

void TurntableData::onSpinReply(const Value& reply, bool animate, bool doubled)
{
    if (!events::isNotFailure(reply)) {
        ui::tipsBan("error " + std::to_string(Proto::Turntable::extract));
        // Forced, so that the server's cooldown replaces the local one after a refusal.
        getServerData(true);
        return;
    }
    const Value& r = events::result(reply);
    awardNum = std::min(awardNum + 1, awardMaxNum);
    // The double-spin item is paid here, on success, so a refused spin costs nothing.
    if (doubled && qz.G_bag)
        qz.G_bag->setItemNumById(Value(kDoubleItem), Value(-1));
    resTime = C_::gameParameter::truntaOneTime;
    getCoin = wire::field<long long>(r, "gold").value_or(0);
    winOrLost = wire::field<long long>(r, "winorlose").value_or(0);
    if (animate)
        send("startTurntableAction");
}

const Value& TurntableData::getCurPumpingItem() const
{
    // Static because a reference is returned, and an object so that callers can use value() on it
    // without a check.
    static const Value none = Value::object();
    return _itemData.empty() ? none : _itemData.back();
}

int TurntableData::getCurPumpingItemType() const
{
    return static_cast<int>(readInteger(getCurPumpingItem().value("SecondType", Value())).value_or(0));
}

std::string TurntableData::getAwardNumTx() const
{
    return std::to_string(awardNum) + "/" + std::to_string(awardMaxNum);
}

void TurntableData::grantPrize(bool doubled)
{
    const Value& prize = getCurPumpingItem();
    const auto id = readInteger(prize.value("ItemId", Value()));
    const auto num = readInteger(prize.value("Number", Value()));
    if (id && num) {
        // A prize of 50 becomes 100 in double mode. An unreadable id or number grants nothing, yet
        // the state is still asked below.
        const long long count = *num * (doubled ? 2 : 1);
        if (qz.G_bag)
            qz.G_bag->setItemNumById(Value(*id), Value(count));
        ui::getAwardPanle(Value::array({Value{{"id", *id}, {"num", count}}}));
    }
    // The prize is read and granted before this, because the reply replaces _itemData and with it
    // the last slot.
    getServerData();
}

void TurntableData::drawAward()
{
    if (awardNum < awardMaxNum) {
        ui::tipsBan(getUITx("numNot"));
        return;
    }
    const bool item = awardType == 1;
    const long long id = item ? kDoubleItem : kDiamond;
    const long long num = item ? 1 : 10;
    if (qz.G_bag)
        qz.G_bag->setItemNumById(Value(id), Value(num));
    ui::getAwardPanle(Value::array({Value{{"id", id}, {"num", num}}}));
    // Emptied before the event, so the redraw already shows the meter at 0.
    awardNum = 0;
    send("initTurntableSrViwe");
    events::request(Proto::Turntable::drawAward, Value{{"items", Value{{item ? "1005" : "1001", num}}}});
}

void TurntableData::buyDoubleItem(long long n)
{
    ui::tipsBan(getUITx("buyScu"));
    if (qz.G_bag) {
        const auto price = qz.G_bag->getPriceInfo(kDoubleItem);
        qz.G_bag->setItemNumById(Value(kDoubleItem), Value(n));
        // The cost goes in as a negative amount: 3 items at 20 each pass -60.
        if (price.currency1 && price.amount1)
            qz.G_bag->setItemNumById(Value(*price.currency1), Value(-n * *price.amount1));
    }
    send("initTurntableSrViwe");
    events::request(Proto::Turntable::buyDouble, Value{{"itemNum", n}});
}

void TurntableData::update(float)
{
    const long long now = nowSeconds();
    const long long elapsed = now - _upTimes;
    // Moved on even when no cooldown runs, so idle time is not charged to the next one.
    _upTimes = now;
    if (resTime <= 0)
        return;
    // Subtracts real time, not ticks: a tick that comes 5 seconds late takes off 5. A clock set
    // back counts as 0.
    resTime -= std::max<long long>(elapsed, 0);
    if (resTime <= 0) {
        if (retTimeNode)
            retTimeNode->setString("");
        // Sent once per cooldown, since the next tick returns early with resTime at 0 or below.
        send("initTurntableSrViwe");
        return;
    }
    if (retTimeNode) {
        retTimeNode->setString(get_counttime(static_cast<double>(resTime)));
        ui::textScale(retTimeNode.get(), 80.0, true);
    }
}

} // namespace game
