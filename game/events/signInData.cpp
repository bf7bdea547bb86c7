/*
 * Holds the sign-in counts and the calendar's reward rows, and reports changes through G_event.
 * The constructor indexes the table by day, initServerData fills the counts from two replies, and
 * the two sign methods send their request and change the counts without waiting. The counts change
 * before "signSuccUpdateViwe" goes out, because the listening layer reads curSignInNum as the day
 * just signed.
 */
#include "game/events/signInData.h"

#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/Popups.h"

namespace game {

signInData::signInData()
{
    // Rows without a readable Id are skipped, and of two rows with the same Id the later one
    // stays.
    if (const Value* rows = cfg.getAllData(cfg.fileName.signIn))
        for (const Value& row : *rows)
            if (auto day = row.is_object() ? readInteger(row.value("Id", Value())) : std::nullopt)
                cfgInfo[static_cast<int>(*day)] = row;
}

Value signInData::getCfgInfoByIndex(int day) const
{
    auto it = cfgInfo.find(day);
    // An empty object instead of null lets a caller read "Reward" from the result without a check.
    return it == cfgInfo.end() ? Value::object() : it->second;
}

void signInData::initServerData()
{
    std::weak_ptr<signInData> weak = getInstance();
    events::request(Proto::SignIn::signInInfo, [weak](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self || !events::isSuccess(reply))
            return;
        const Value& r = events::result(reply);
        if (!r.is_object())
            return;
        const Value days = r.value("signInfo", Value::array());
        const int signedDays = days.is_array() ? static_cast<int>(days.size()) : 0;
        self->curSignInNum += signedDays;
        self->canSurpSigninDay = static_cast<int>(readInteger(r.value("leftMendTimes", Value())).value_or(0));
        // With 12 days in the reply, 30 - 12 leaves 18.
        self->surplusDays = self->maxDays - signedDays;
    });
    events::request(Proto::SignIn::isSignIn, [weak](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self || !events::isSuccess(reply))
            return;
        const Value& r = events::result(reply);
        if (r.is_string() && r.get<std::string>() == "true")
            self->isAlrSignin = true;
        if (!self->isAlrSignin && G_event)
            G_event->send("setSignInTips", true);
    });
}

void signInData::sendSignInfo()
{
    events::request(Proto::SignIn::signIn);
    ++curSignInNum;
    --surplusDays;
    isAlrSignin = true;
    if (G_event)
        G_event->send("setSignInTips", false);
    ui::tipsBan(getUITx("signSuc"));
    if (G_event)
        G_event->send("signSuccUpdateViwe");
}

void signInData::sendSupSignIfno()
{
    // With no player the balance reads as 0, so the make-up is refused before a request is sent.
    const long long diamonds = qz.G_player ? qz.G_player->getDiamond() : 0;
    if (diamonds < supSginConsume) {
        ui::tipsBan(getUITx("diamondNot"));
        return;
    }
    events::request(Proto::SignIn::surpSignIn);
    ++curSignInNum;
    --canSurpSigninDay;
    // The price goes in as a negative amount, -10 by default, where signInView::signSuccess passes
    // a positive one to grant.
    if (qz.G_bag)
        qz.G_bag->setItemNumById(Value(itemIdMap::diamond), Value(-supSginConsume));
    ui::tipsBan(getUITx("supSginSuc"));
    if (G_event)
        G_event->send("signSuccUpdateViwe");
}

} // namespace game
