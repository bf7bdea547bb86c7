#pragma once
// The world boss's record: the attempts (three per boss), the stage of the next attempt, the
// damage ranking, the boss's row and the description of the day. An attempt is spent when its
// battle starts, before any reply, whatever the battle's end. The battle itself is started
// through WorldBossBattles, which the start-up wires to the battle manager.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

/// What the world boss needs of the battle manager: a world-boss battle (subType 7) of a stage
/// pushed over the hub, and whether one is running now.
class WorldBossBattles {
public:
    virtual ~WorldBossBattles() = default;
    virtual void startBattle(long long stage) = 0;
    virtual bool isBattleRunning() const = 0;
};

void setWorldBossBattles(std::shared_ptr<WorldBossBattles> battles);
/// Null while none is set.
WorldBossBattles* worldBossBattles();

class worldBossData : public KeptInstance<worldBossData> {
public:
    static constexpr long long kBossId = 24001;

    worldBossData();

    /// Asks the attempts already used (273).
    void initServerData();
    void onNumReply(const Value& reply);
    /// Entry curAtkNum of a "|"-joined stage list, as a number.
    std::optional<long long> getStage(const Value& stages) const;
    /// Counts the attempt and sends 272.
    void startBattle();
    bool isCanBattle() const { return curAtkNum <= maxAtkNum; }
    std::string getSupBattleNumTx() const;
    /// Starts an attempt from the layer: the toast "notSurpNum" with none left; otherwise, when
    /// the list has a stage for it and the time still runs, counts it and starts its battle.
    /// True when a battle was started.
    bool startAttempt(const Value& stages, bool timeRunning);

    /// Fetches the ranking (270, under the waiting mask); done runs after a successful reply.
    void getRankInfo_server(std::function<void()> done);
    void onRankReply(const Value& reply, const std::function<void()>& done);

    struct RankRow {
        long long rank = 0;
        long long hurt = 0;
        std::string name;
        Value headId = 1;
    };
    const std::vector<RankRow>& getRnakInfo() const { return rankInfo; }
    struct Own {
        long long rank = 0;
        long long hurt = 0;
    };
    Own getOneselfInfo() const { return {onselfRank, onselfHurt}; }
    const Value& getBossInfo() const { return bossInfoCfg; }
    /// The description of the day: weekday 1 (Monday) to 7.
    static std::string getWorldBossDesc(int weekday);
    std::string getWorldBossDesc() const;

    long long bossId = kBossId;
    Value bossInfoCfg;
    int curAtkNum = 1;
    int maxAtkNum = 3;
    std::vector<RankRow> rankInfo;
    long long onselfHurt = 0;
    long long onselfRank = 0;
};

} // namespace game
