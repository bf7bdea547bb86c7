#pragma once
// The daily sign-in's record: a 30-day calendar, the days signed, today's sign-in and the
// make-ups left, fetched once per hub load and then changed locally at once by the two sign
// requests, whose replies are not awaited. The data grants nothing itself: the open sign-in
// layer grants the day just signed on "signSuccUpdateViwe".
#include <map>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class signInData : public KeptInstance<signInData> {
public:
    signInData();

    /// Sends 600 (days signed, make-ups left), then 603 (today signed); an unsigned day sets
    /// the hub's badge with "setSignInTips" true.
    void initServerData();

    bool getisAlrSignIn() const { return isAlrSignin; }
    int getCurSignInNum() const { return curSignInNum; }
    int getCurSurplusDay() const { return surplusDays; }
    int getCanSupSignInNum() const { return canSurpSigninDay; }
    int getMaxDays() const { return maxDays; }
    /// The SignConfig row of a day (1..30); an empty object for any other day.
    Value getCfgInfoByIndex(int day) const;

    /// Signs today (601): the counts change at once, the badge goes off, "signSuccUpdateViwe".
    void sendSignInfo();
    /// A make-up sign-in (602) for 10 diamonds; too few diamonds toast "diamondNot" only.
    void sendSupSignIfno();

    int curSignInNum = 0;
    int surplusDays = 0;
    int maxDays = 30;
    bool isAlrSignin = false;
    int supSginConsume = 10;
    int canSurpSigninDay = 0;
    std::map<int, Value> cfgInfo;
};

} // namespace game
