#pragma once
// player (qz.G_player): who the player is, the resources counted as plain numbers, power with
// its cap and regeneration period, the infinite-power flag and the activity times of the last
// login. Made anew at every start of the login scene; filled by the three login replies. The hub
// counts regeneration (its countdown ends in setPower(+1)); this record only keeps the numbers.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/shell/Value.h"
#include "game/shell/Singleton.h"

namespace game {

class player : public KeptInstance<player> {
public:

    Value getId() const { return id; }
    Value getName() const { return name; }
    long long getDiamond() const { return diamond; }
    long long getCoin() const { return coin; }
    long long getDoubleTru() const { return doubleTru; }

    /// Adds a signed amount to the resource field the id maps to (playerResCfg); a result below
    /// 0 becomes 0. A non-numeric amount, power (101006) and unknown ids change nothing.
    void addResById(const Value& resId, const Value& amount);
    /// The field of a resource id; nullptr for ids outside playerResCfg.
    long long* resField(long long resId);

    /// Changes power by a signed amount, between 0 and maxPower, and sets the regeneration
    /// period; a non-numeric change is ignored. Redraws the hub's power bar.
    void setPower(const Value& change);
    void recAllPower();
    long long getLeaveMaxPowerNum() const { return maxPower - power; }
    /// Seconds until power is full; 0 at or above the cap.
    long long getRecAllPowerTime() const;
    bool judgeIsMaxPower() const { return power >= maxPower; }
    bool isMaxPower() const { return judgeIsMaxPower(); }
    bool judgeIsAddPower(long long gain) const { return power + gain <= maxPower; }
    bool isInfinPower() const { return isInfiniterPow; }
    void setInfinPower(bool flag) { isInfiniterPow = flag; }

    /// Sends 210, 211 and 212 in this order; each reply applies itself.
    void initServerData();
    void onPlayerInfo(const Value& reply);
    void onPlayerRes(const Value& reply);
    void onPowerTime(const Value& reply);

    long long diamond = 0;
    long long coin = 0;
    long long colaCan = 0;
    long long shield = 0;
    long long doubleTru = 0;
    long long jigs = 0;
    long long power = 30;
    long long maxPower = 30;
    /// Seconds of the regeneration period the hub's next countdown runs; 0 while full.
    long long powerRecTime = 0;
    bool isInfiniterPow = false;
    /// The account id (piAccount); 0 until the player-info reply.
    Value id = 0;
    std::optional<std::string> account;
    Value name = 0;
    Value headIcon = 1;
    /// Seconds left of the carnival and the world boss at login.
    long long carnivalTime = 0;
    long long worldBossTime = 0;
    int curVersion = 1;
};

} // namespace game
