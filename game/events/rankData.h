#pragma once
// The two rankings (the stage ranking and the rich list) with the player's own places, and
// today's worship of the stage ranking's top three, which drives the hub's rank badge. The
// worship flags are fetched only at hub start (so they stand across midnight until the next
// start); a worship grants its place's reward at once and does not read its reply.
#include <array>
#include <string>
#include <vector>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class rankData : public KeptInstance<rankData> {
public:
    static constexpr int kWorshipPlaces = 3;

    struct Row {
        std::string name;
        long long value = 0; ///< stage: the last stage passed; rich list: the ranked count
        Value headId = 1;
    };

    /// Sends 180 and 182 (with the waiting mask when `mask`); without the mask also 183. Every
    /// 182 reply, success or not, sends "updateRankView".
    void initServerData(bool mask = false);
    void onStageReply(const Value& reply);
    void onMonReply(const Value& reply);
    void onWorshipReply(const Value& reply);

    /// Worships place 1..3 (181): its RankConfig reward into the bag with the pop-up, the flag
    /// off, the badge sent. The caller offers it only while the flag is set.
    void worship(int place);

    const std::vector<Row>& getStageInfo() const { return stageRank; }
    const std::vector<Row>& getMonRank() const { return monRank; }
    long long getStageInfo_oneself() const { return oneselfStageRank; }
    struct Own {
        long long rank = 0;
        long long mon = 0;
    };
    Own getMonRank_oneself() const { return {oneselfMonRank, oneselfMonConNum}; }
    /// The worship flag of place 1..3; false for any other place.
    bool getWorshipInfoByIndex(int place) const;
    /// "setRankTips": true while any place can still be worshipped.
    void rankTipsUpdate() const;

    std::vector<Row> stageRank;
    std::vector<Row> monRank;
    std::array<bool, kWorshipPlaces> worshipRe{};
    long long oneselfStageRank = 0;
    long long oneselfMonRank = 0;
    long long oneselfMonConNum = 0;
};

} // namespace game
