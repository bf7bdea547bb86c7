/*
 * Turns login replies and signed changes from the rest of the game into the numbers the hub shows.
 * Sending the three requests starts the flow: each reply goes to its own handler, which checks it
 * and writes the fields, with ordinary resources going through addResById and power handled apart.
 * Amounts pass through amountOf first, so a value that is no number leaves its field as it was.
 * Resource and power changes then call optional hub hooks to redraw, and the numbers change the
 * same way when no hook is set.
 */
#include "game/progression/player.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/WireNumber.h"

namespace game {
namespace {

void redrawPower()
{
    if (progression::hubHooks().updatePower)
        progression::hubHooks().updatePower();
}

// A whole amount from a reply or a caller; fractions are cut, as counts are whole.
std::optional<long long> amountOf(const Value& v)
{
    if (v.is_null())
        return std::nullopt;
    const auto d = wire::number<double>(v, "amount");
    if (!d)
        return std::nullopt;
    // The cut goes towards zero, so 2.7 becomes 2 and -2.7 becomes -2.
    return wire::integer(Value(std::trunc(*d)), "amount", std::numeric_limits<long long>::min(),
                         std::numeric_limits<long long>::max());
}

// Amounts come from the server; a sum past the range stops at its end instead of wrapping.
long long addCapped(long long a, long long b)
{
    long long sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum can only overflow when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}

} // namespace

// The returned pointer leads into this record and must not outlive it. An entry that has the id
// but a pIn not listed here is passed over, and the search goes on.
long long* player::resField(long long resId)
{
    for (const auto& entry : playerResCfg) {
        if (entry.itemId != resId)
            continue;
        if (entry.pIn == "diamond")
            return &diamond;
        if (entry.pIn == "coin")
            return &coin;
        if (entry.pIn == "colaCan")
            return &colaCan;
        if (entry.pIn == "shield")
            return &shield;
        if (entry.pIn == "doubleTru")
            return &doubleTru;
        if (entry.pIn == "jigs")
            return &jigs;
    }
    return nullptr;
}

void player::addResById(const Value& resId, const Value& amount)
{
    const auto delta = amountOf(amount);
    const auto rid = readInteger(resId);
    if (!delta || !rid)
        return;
    long long* field = resField(*rid);
    if (!field)
        return;
    *field = addCapped(*field, *delta);
    if (*field < 0) {
        Log::i("resource %d would drop below 0; set to 0", *rid);
        *field = 0;
    }
    if (progression::hubHooks().updateTopRes)
        progression::hubHooks().updateTopRes();
}

void player::setPower(const Value& change)
{
    const auto delta = amountOf(change);
    if (!delta)
        return;
    const bool wasFull = power >= maxPower;
    // Power never goes below 0: a take larger than the store empties it.
    power = std::max<long long>(0, addCapped(power, *delta));
    // Reaching the cap stops the countdown and drops the surplus: 29 plus 5 with a cap of 30
    // stores 30 and a period of 0.
    if (power >= maxPower) {
        power = maxPower;
        powerRecTime = 0;
    } else if (*delta < 0 && wasFull) {
        // The first take from a full store starts a fresh period; a take below the cap leaves the
        // running one alone.
        powerRecTime = C_::gameParameter::resPowerTime;
    } else if (*delta == 1) {
        // A gain of exactly 1 is what an ended countdown brings, so the next period starts. Other
        // gains that stay below the cap keep the period as it is.
        powerRecTime = C_::gameParameter::resPowerTime;
    }
    redrawPower();
}

void player::recAllPower()
{
    power = maxPower;
    powerRecTime = 0;
    redrawPower();
}

long long player::getRecAllPowerTime() const
{
    if (power >= maxPower)
        return 0;
    // The point now regenerating needs only powerRecTime, the others a whole period each: at 27 of
    // 30 that is two periods plus powerRecTime.
    return std::max<long long>(0, (maxPower - power - 1) * C_::gameParameter::resPowerTime + powerRecTime);
}

void player::initServerData()
{
    // Replies go to the record of the moment: a login scene started again makes a new one.
    progression::requestFor(Proto::login::playerInfo, &player::onPlayerInfo);
    progression::requestFor(Proto::login::playerRes, &player::onPlayerRes);
    progression::requestFor(Proto::login::powerTime, &player::onPowerTime);
}

void player::onPlayerInfo(const Value& reply)
{
    if (!progression::isSuccess(reply))
        return;
    const Value& r = progression::resultOf(reply);
    if (!r.is_object()) {
        Log::e("player info reply without a record");
        return;
    }
    // A key absent from the reply keeps the field's present value.
    name = r.value("piName", name);
    id = r.value("piAccount", id);
    account = toText(id);
    headIcon = r.value("piHeadpic", headIcon);
    if (G_event)
        G_event->send("userInfo");
}

void player::onPlayerRes(const Value& reply)
{
    const Value* list = progression::resultList(reply);
    if (!list)
        return;
    for (const Value& entry : *list) {
        if (!entry.is_object())
            continue;
        const auto resId = wire::field<long long>(entry, "psiUniqueNo");
        const Value value = entry.value("psiVal", Value());
        if (!resId)
            continue;
        if (*resId == kPowerResId) {
            // The server's value as it is: no cap, no redraw until the next change.
            if (const auto v = amountOf(value))
                power = std::max<long long>(0, *v);
        } else {
            // Added, not assigned: the fields start at 0 in a new record, so the sum equals the
            // server's total only when this reply is applied once per record.
            addResById(*resId, value);
        }
    }
}

void player::onPowerTime(const Value& reply)
{
    if (!progression::isSuccess(reply))
        return;
    const Value& r = progression::resultOf(reply);
    if (!r.is_object())
        return;
    auto positive = [&r](const char* key) -> std::optional<long long> {
        const auto v = amountOf(r.value(key, Value()));
        return v && *v > 0 ? v : std::nullopt;
    };
    const auto& hooks = progression::hubHooks();
    if (const auto v = positive("vitcd"))
        powerRecTime = *v;
    if (const auto v = positive("jnhcd"))
        carnivalTime = *v;
    if (const auto v = positive("bosscd")) {
        worldBossTime = *v;
        if (hooks.addActivity)
            hooks.addActivity(C_::activityType::worldBoss, static_cast<double>(*v));
    }
    // Handled last because it returns early: the other times must be stored by then, and the
    // infinite-power hook takes the place of the redraw.
    if (const auto v = positive("nolimitcd")) {
        isInfiniterPow = true;
        if (hooks.openInfinitePower)
            hooks.openInfinitePower(static_cast<double>(*v));
        return;
    }
    redrawPower();
}

} // namespace game
