#pragma once
// battleMgr (global g_battleMgr): starts a battle scene from outside the stage line. The stage
// panel and the world boss both start their battles here, so a battle is built and pushed the
// same way whoever asks for it; only the arguments differ.
#include <map>
#include <memory>
#include <optional>

#include "game/battle/eliminateGmaeScene.h"
#include "game/shell/Singleton.h"

namespace battle {

class battleMgr : public game::KeptInstance<battleMgr> {
public:
    /// Builds the battle with the scene's four arguments, in their order, and pushes it over the
    /// running scene. False (logged by the scene) when the stage cannot be played: nothing pushed.
    bool startBattle(int stageId, std::map<int, bool> pickedItems = {}, std::optional<bool> isFirstIn = std::nullopt,
        BattleOptions options = {});
    /// The battle last pushed, while it lives (for the caller's own bookkeeping and tests).
    std::shared_ptr<eliminateGmaeScene> lastBattle() const { return m_last.lock(); }

private:
    std::weak_ptr<eliminateGmaeScene> m_last;
};

/// Made at start-up with the other managers.
extern std::shared_ptr<battleMgr> g_battleMgr;

} // namespace battle
