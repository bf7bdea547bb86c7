/*
 * Tracks the stage the player stands on and keeps it in step between the design table, device
 * storage and the server. The stored stage applies from construction on; the stage info reply then
 * sets it anew, and a stored win the server has not acknowledged is sent again. A round runs from
 * inStage, which may take power, to gotoNextStage or passFail, and battleEndEvent then pays out
 * the gift of a won stage. Each move of curStage must be followed by reloadRow and onUnlockInfo,
 * as the row and the item slots derive from it.
 */
#include "game/progression/stageData.h"

#include <algorithm>
#include <cmath>

#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/WireNumber.h"
#include "platform/storage/Storage.h"

namespace game {
namespace {

platform::Storage& store() { return platform::Storage::getInstance(); }

// Nothing stored and stored text that is no whole number both give an empty result; only the
// second is logged.
std::optional<long long> storedInteger(const char* key)
{
    const std::string text = store().getString(key);
    if (text.empty())
        return std::nullopt;
    const auto n = readInteger(Value(text));
    if (!n)
        Log::e("stored %s is not a whole number; ignored", key);
    return n;
}

void sendEvent(const char* name, const Value& payload)
{
    if (G_event)
        G_event->send(name, payload);
}

// Gift entries ("kind:payload" joined by ",") of a row.
std::vector<std::pair<std::string, std::string>> giftEntries(const Value& row)
{
    std::vector<std::pair<std::string, std::string>> out;
    const Value gift = row.is_object() ? row.value("Gift", Value()) : Value();
    if (!gift.is_string())
        return out;
    for (const std::string& entry : splitText(gift.get_ref<const std::string&>(), ',')) {
        const auto colon = entry.find(':');
        // An entry without a colon is a kind with no payload, so "2" gives kind "2". Otherwise the
        // first colon divides: "1:202001_2|202002_1" gives kind "1" and payload
        // "202001_2|202002_1".
        if (colon == std::string::npos)
            out.emplace_back(entry, "");
        else
            out.emplace_back(entry.substr(0, colon), entry.substr(colon + 1));
    }
    return out;
}

} // namespace

// Needs peekInstance() to return this record already, so the listener cannot be installed in the
// constructor. The weak pointer keeps the event bus from holding the record alive.
void stageData::onMade()
{
    if (!G_event) {
        Log::e("stageData made before the event bus: no battleEndEvent listener");
        return;
    }
    // A record made anew leaves the old one's listener behind; it then finds nothing to do.
    G_event->add("battleEndEvent", [weak = std::weak_ptr<stageData>(peekInstance())](const EventArgs&) {
        if (auto s = weak.lock())
            s->judgeIsExcessAward();
    });
}

stageData::stageData()
{
    const long long ids[4][2] = {{202001, 204001}, {202002, 204002}, {202003, 204003}, {202004, 204004}};
    // The table above has four pairs, so itemFrameId must not grow past four without a new pair
    // here.
    for (std::size_t i = 0; i < itemFrameId.size(); ++i) {
        itemFrameId[i].id = ids[i][0];
        itemFrameId[i].timeItemId = ids[i][1];
    }
    // Read before any login, so stored progress already counts offline. A stored value below 1 is
    // raised to 1, the first stage.
    if (const auto stored = storedInteger(kCurStageKey))
        curStage = std::max<long long>(1, *stored);
    reloadRow();
    onUnlockInfo();
}

void stageData::reloadRow() { _curCfgInfo = cfg.getInfoById(cfg.fileName.level_all, curStage); }

const Value* stageData::getCurCfgInfo() const
{
    return _curCfgInfo.is_object() && !_curCfgInfo.empty() ? &_curCfgInfo : nullptr;
}

Value stageData::getCfgStageId() const { return _curCfgInfo.value("CheckpointId", Value()); }

void stageData::refreshHub() const
{
    if (progression::hubHooks().updateStage)
        progression::hubHooks().updateStage();
}

void stageData::initServerData()
{
    progression::requestFor(Proto::stage::info, &stageData::onStageInfo);
}

void stageData::onStageInfo(const Value& reply)
{
    if (progression::isSuccess(reply)) {
        const Value& r = progression::resultOf(reply);
        if (const auto max = wire::field<long long>(r, "maxstage"); max && *max >= 1) {
            // The server may not have this account's stored win yet: its resend follows.
            m_serverStage = *max;
            // With 11 from the server and an own stored 12, the player stays at 12. Another
            // account's record yields nothing and falls back to 1, so the server's number wins.
            curStage = std::max(*max, ownStoredStage().value_or(1));
            const Value first = r.value("isfirstpass", Value());
            // The flag is accepted as a boolean or as a number, where any value but 0 means true.
            isFirstIn = first.is_boolean() ? first.get<bool>() : wire::field<double>(r, "isfirstpass").value_or(0) != 0;
            reloadRow();
            onUnlockInfo();
            refreshHub();
        } else {
            Log::e("stage info reply without a valid maxstage");
        }
    }
    // Sent after a failed reply too, so whoever waits for the end of the login data is not held up
    // by it.
    if (G_event)
        G_event->send("initServerEnd");
    // The player-info reply came before this one on the same link, so the account is known.
    if (const Value id = player::getInstance()->getId(); readNumber(id) != 0.0)
        store().setString(kLastAccountKey, toText(id));
    resendStoredWin();
}

// The stored stage, if it may be used for the account now logged in. Both onStageInfo and
// resendStoredWin ask here, so progress and report follow the same ownership rule.
std::optional<long long> stageData::ownStoredStage()
{
    const auto stored = storedInteger(kCurStageKey);
    if (!stored)
        return std::nullopt;
    // A record without an owner was won before any account logged in here: the first login takes it.
    if (const auto owner = store().find(kOwnerKey); owner && *owner != toText(player::getInstance()->getId()))
        return std::nullopt;
    return stored;
}

void stageData::resendStoredWin()
{
    const auto stored = storedInteger(kCurStageKey);
    const std::string score = store().getString(kCurScoreKey);
    // A score of 0 marks a win that needs no report: acknowledge leaves the stage in place and
    // sets only the score to "0".
    if (!stored || score.empty() || score == "0" || readNumber(std::string_view(score)) == 0.0)
        return;
    // A win belongs to the account that made it.
    if (!ownStoredStage()) {
        Log::i("stored win belongs to another account; not reported");
        return;
    }
    // The store holds the stage after the win, so a stored 12 reports stage 11.
    const long long won = *stored - 1;
    // The stored text may be anything; only a score that fits is sent as a number.
    const double scoreNum = readNumber(std::string_view(score)).value_or(std::nan(""));
    // The bound lies below the largest 64-bit integer, about 9.22e18, so the cast cannot overflow.
    // Text that is no number becomes NaN, fails the comparison and is sent as it stands.
    const bool scoreFits = std::fabs(scoreNum) < 9.0e18;
    Value body = {{"istrigger", false}, {"type", 3}, {"stageOrderId", won},
                  {"score", scoreFits ? Value(static_cast<long long>(scoreNum)) : Value(score)}};
    progression::sendRequest(Proto::stage::pass, body, [won](const Value& r, const std::string&) {
        if (!progression::isSuccess(r)) {
            // Sending it again at every login would be refused again: it is given up for good.
            Log::e("stored win of stage %s refused by the server; dropped", std::to_string(won));
            // A newer win may have been stored while the request was under way. Its score must
            // survive, so only the win this reply answers is dropped.
            if (storedInteger(kCurStageKey) != won + 1)
                return;
            store().setString(kCurScoreKey, "0");
            auto s = peekInstance();
            // Without a stage from the server there is nothing to fall back to, and a player not
            // above it has nothing to lose.
            if (!s || !s->m_serverStage || s->curStage <= *s->m_serverStage)
                return;
            // Only the dropped win stood the player above the server's stage.
            s->curStage = *s->m_serverStage;
            // The store steps back as well, or the next start would read the refused stage again.
            // With the server at 11 and a refused win of stage 11, both 12s return to 11.
            store().setString(kCurStageKey, std::to_string(s->curStage));
            s->reloadRow();
            s->onUnlockInfo();
            s->refreshHub();
            return;
        }
        // Runs before the instance check, as it touches only the store and the report must end
        // even when the record is gone.
        acknowledge(won);
        auto s = peekInstance();
        if (!s)
            return;
        // Never back: the server may already stand further on than the stored win.
        s->curStage = std::max(s->curStage, won + 1);
        s->reloadRow();
        s->onUnlockInfo();
        s->refreshHub();
    });
}

// Clears the score only while the store still holds this very win: for stage 11 it must read 12. A
// late answer to an older win thus leaves a newer one waiting.
void stageData::acknowledge(long long stage)
{
    if (storedInteger(kCurStageKey) == stage + 1)
        store().setString(kCurScoreKey, "0");
}

void stageData::inStage()
{
    progression::sendRequest(Proto::stage::inStage, Value{{"stageOrderId", curStage}}, {}, false);
    // Reset on each entry, so a flag left by a failed round cannot lead to a refund for a round
    // played with infinite power.
    isHaveDePower = false;
    auto p = player::getInstance();
    if (!p->isInfinPower()) {
        isHaveDePower = true;
        p->setPower(-_onStagePower);
    }
}

// The use is reported only after the server confirms the purchase. The unit goes straight from
// purchase to use, so the bag's stacks are not touched here.
void stageData::buyItemAndUse(long long itemId)
{
    progression::sendRequest(Proto::buy::item, Value{{"itemNum", 1}, {"itemId", itemId}}, [itemId](const Value& r, const std::string&) {
        if (!progression::isSuccess(r))
            return;
        sendEvent("useItemTask", Value{{"num", 1}, {"id", itemId}});
        progression::sendRequest(Proto::Bag::useItem, Value{{"itemNum", 1}, {"itemId", itemId}});
    });
}

// Turns an object such as {"5": 3, "7": 1} into "5_3|7_1". Text passes through unchanged, and
// other kinds of value give an empty string.
std::string stageData::collectText(const Value& collected)
{
    if (collected.is_string())
        return collected.get<std::string>();
    std::string out;
    if (!collected.is_object())
        return out;
    for (const auto& [id, count] : collected.items()) {
        if (!out.empty())
            out += '|';
        out += id + "_" + toText(count);
    }
    return out;
}

void stageData::gotoNextStage(const Value& score, const Value& collected, bool heroSkillFired)
{
    // The stage number and type are saved first, because the step forward below replaces both
    // curStage and the row they come from.
    const long long won = curStage;
    const Value wonType = _curCfgInfo.value("Type", Value());
    curStage += 1;
    isFirstIn = true;
    reloadRow();
    onUnlockInfo();
    refreshHub();
    infinite_end();

    Value body = {{"type", 3}, {"stageOrderId", won}, {"score", score}, {"collectElem", collectText(collected)},
                  {"istrigger", heroSkillFired ? 2 : 1}};
    // The player has moved on before this answer arrives. A refusal changes nothing here, so a win
    // kept in the store retains its score and is reported again by resendStoredWin.
    progression::sendRequest(Proto::stage::pass, body, [won, collected](const Value& r, const std::string&) {
        if (!progression::isSuccess(r))
            return;
        acknowledge(won);
        sendEvent("collectTask", collected);
    });

    // A win gives back the power inStage took, whatever the server answers. Clearing the flag
    // afterwards prevents a second refund without a new entry.
    if (isHaveDePower)
        player::getInstance()->setPower(_onStagePower);
    isHaveDePower = false;

    // Only noted here; judgeIsExcessAward uses it up when battleEndEvent arrives.
    isWin = true;
    if (G_event) {
        G_event->send("passStageTask");
        G_event->send("passTypeStageTask", wonType);
    }
}

// A loss leaves curStage alone and returns no power, so the cost of entry stays spent.
void stageData::passFail(const Value& collected)
{
    Value body = {{"istrigger", 1}, {"type", 2}, {"stageOrderId", curStage}, {"collectElem", collectText(collected)}};
    progression::sendRequest(Proto::stage::pass, body, [collected](const Value& r, const std::string&) {
        if (progression::isSuccess(r))
            sendEvent("collectTask", collected);
    });
    isWin = false;
}

bool stageData::judgeIsDoubleCoin() const
{
    for (const auto& [kind, payload] : giftEntries(_curCfgInfo)) {
        // The kind is compared as a number, so "2" and "2.0" both match, and text that is no
        // number matches nothing.
        if (readNumber(std::string_view(kind)) == 2.0)
            return true;
    }
    return false;
}

bool stageData::isExcessAward() const
{
    const Value gift = _curCfgInfo.value("Gift", Value());
    return gift.is_string() && !gift.get_ref<const std::string&>().empty();
}

void stageData::judgeIsExcessAward()
{
    const bool won = isWin;
    // Cleared before the payout, so a second battleEndEvent for the same win grants nothing.
    isWin = false;
    if (!won)
        return;
    // gotoNextStage has already moved on, so the won stage is one back: after winning 11, curStage
    // is 12 and the gift comes from row 11.
    const Value& row = cfg.getInfoById(cfg.fileName.level_all, curStage - 1);
    Value granted = Value::array();
    auto bag = knapsackData::getInstance();
    for (const auto& [kind, payload] : giftEntries(row)) {
        if (readNumber(std::string_view(kind)) != 1.0)
            continue;
        for (const std::string& part : splitText(payload, '|')) {
            const auto item = progression::readIdCount(Value(part));
            if (!item) {
                Log::e("stage %d: gift entry is not id_count; skipped", curStage - 1);
                continue;
            }
            bag->setItemNumById(item->first, item->second);
            granted.push_back({{"id", item->first}, {"num", item->second}});
        }
    }
    if (!granted.empty())
        ui::getAwardPanle(granted);
}

// Takes one id or an array of them and compares with the slots' main id, not timeItemId. The marks
// last until infinite_end or the next onUnlockInfo, which clears them as well.
void stageData::event_infinite(const Value& ids)
{
    auto mark = [this](const Value& id) {
        const auto n = readInteger(id);
        for (Slot& slot : itemFrameId) {
            if (n && slot.id == *n)
                slot.isInfinite = true;
        }
    };
    if (ids.is_array()) {
        for (const Value& id : ids)
            mark(id);
    } else {
        mark(ids);
    }
}

void stageData::infinite_end()
{
    for (Slot& slot : itemFrameId)
        slot.isInfinite = false;
}

// Works the slots out from nothing on each call, so a step back to a lower stage locks items
// again. Without table rows every slot stays locked with no stage to show.
void stageData::onUnlockInfo()
{
    for (Slot& slot : itemFrameId) {
        slot.isInfinite = false;
        slot.type = "lock";
        slot.lockStage.reset();
    }
    const Value* rows = cfg.getAllData(cfg.fileName.level_all);
    if (!rows || !rows->is_array())
        return;
    for (const Value& row : *rows) {
        if (!row.is_object())
            continue;
        const Value unlock = row.value("Unlock", Value());
        if (!unlock.is_string())
            continue; // the number 0: unlocks nothing
        const auto parts = splitText(unlock.get_ref<const std::string&>(), ':');
        // Only the form "1:item id" counts, as in "1:202003"; other kinds and shapes are passed
        // over.
        if (parts.size() != 2 || parts[0] != "1")
            continue;
        const auto itemId = readInteger(Value(parts[1]));
        const auto rowId = readInteger(row.value("Id", Value()));
        if (!itemId || !rowId)
            continue;
        for (Slot& slot : itemFrameId) {
            if (slot.id != *itemId)
                continue;
            // With curStage 10, a row 8 unlocks the slot, while rows 15 and 12 leave it locked
            // with 12, the nearest stage, to show. Once unlocked, no later row can lock it again,
            // so the row order does not matter.
            if (*rowId <= curStage) {
                slot.type = "unlock";
                slot.lockStage.reset();
            } else if (slot.type == "lock" && (!slot.lockStage || *rowId < *slot.lockStage)) {
                slot.lockStage = *rowId;
            }
        }
    }
}

// Writes the owner along with the win, because ownStoredStage later decides by it who may claim
// the progress. A win of stage 12 is stored as 13 with its score as text.
void stageData::storeWin(long long wonStage, const Value& score)
{
    const Value id = player::getInstance()->getId();
    // Offline the account is unknown (id 0): the win is the last account's to log in here.
    if (readNumber(id) != 0.0)
        store().setString(kOwnerKey, toText(id));
    else if (const auto last = store().find(kLastAccountKey))
        store().setString(kOwnerKey, *last);
    else
        store().remove(kOwnerKey);
    store().setString(kCurStageKey, std::to_string(wonStage + 1));
    store().setString(kCurScoreKey, toText(score));
}

void stageData::clearStoredWin()
{
    store().setString(kCurStageKey, "");
    // This alone already keeps resendStoredWin from sending anything.
    store().setString(kCurScoreKey, "0");
    store().remove(kOwnerKey);
}

} // namespace game
