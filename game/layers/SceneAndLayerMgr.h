#pragma once
// The layer manager (global G_slmgr): one entry, eventReceive, for every scene change and every
// feature layer shown or hidden. Keeps the stack of open layers (bottom first); the top one gets
// z-order 30 and the one under it is covered. Scene pops are followed, 0.5 s later, by
// "battleEndEvent" and the tutorial's "gxhd_hided".
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "game/layers/LayerProtocol.h"
#include "game/shell/Value.h"

namespace game {

class SceneAndLayerMgr {
public:
    void eventReceive(const std::shared_ptr<LayerProtocol>& obj, const Value& arg = Value());

    std::vector<std::shared_ptr<LayerProtocol>> CurOpenLayer;

    /// What the manager tells the tutorial after a battle; set by whoever owns the tutorial.
    static void setGuideTrigger(std::function<void(std::string_view)> trigger);

private:
    void sceneRequest(const std::shared_ptr<LayerProtocol>& obj);
    void showLayer(const std::shared_ptr<LayerProtocol>& obj, const Value& arg);
    void hideLayer(const std::shared_ptr<LayerProtocol>& obj);
    void cover(LayerProtocol& layer);
    void afterBattle();
};

extern std::shared_ptr<SceneAndLayerMgr> G_slmgr;

/// Makes G_slmgr anew (start-up and tests).
void loadLayerModule();

} // namespace game
