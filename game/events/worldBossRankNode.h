#pragma once
// The world boss's ranking panel: the reward tiers (WorldBossAward in file order) with their
// reward tips, a slider following the tier list's scroll, the damage ranking and the player's
// own row. Made anew for each press of the layer's ranking button; its exit hides the layer's
// inner mask and removes the panel.
#include <memory>
#include <vector>

#include "game/events/worldBossData.h"
#include "game/shell/ui/ButtonBinding.h"
#include "platform/scene/Node.h"

namespace game {

class worldBossView;

class worldBossRankNode : public platform::Node {
public:
    static constexpr const char* kLayout = "lyt/world_boss/world_boss_rank.lyt";

    static std::shared_ptr<worldBossRankNode> create();
    void show(worldBossView* layer, const std::vector<worldBossData::RankRow>& rows);

    /// The tier picture number (AwardIcon) of a place from 1; the first tier for place 0.
    static long long tierIcon(long long place);

    NodeMap nodes;

private:
    void showTip(platform::Node& anchor, const Value& award);
    void fillRow(platform::Node& row, long long place, long long hurt, const std::string& name, const Value& headId);

    std::weak_ptr<platform::Node> m_layerMask;
    std::shared_ptr<platform::Node> m_tipMask;
};

} // namespace game
