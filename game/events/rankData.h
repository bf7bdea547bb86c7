#pragma once
// The two rankings and today's worship of the top three, and the hub's rank badge. This is its
// start: the three requests and their replies; the ranking layer builds on it.
#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class rankData : public KeptInstance<rankData> {
public:
    static constexpr std::size_t kWorshipPlaces = 3;

    /// Sends Proto.rank.stage (180), Proto.rank.mon (182) and Proto.rank.worshipInfo (183); the
    /// last reply sends "setRankTips" true while a worship of the top three is still open.
    void initServerData();

    Value stageRank;
    Value monRank;
    /// The places already worshipped today.
    Value worshipped = Value::array();
};

} // namespace game
