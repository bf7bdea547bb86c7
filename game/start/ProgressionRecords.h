#pragma once
// HubServices over the progression records (qz.G_player, qz.G_bag, qz.G_hero, shopData, stageData),
// and the hooks through which those records redraw the hub.
#include "game/scenes/HubServices.h"

namespace game {

class ProgressionRecords final : public HubServices {
public:
    void playerInitServerData() override;
    void bagInitServerData() override;
    void shopInitServerData() override;
    void heroInitServerData() override;
    void stageInitServerData() override;
    int power() const override;
    int maxPower() const override;
    double powerRecTime() const override;
    long long coins() const override;
    long long diamonds() const override;
    void setPower(int delta) override;
    void setInfinPower(bool on) override;
    int curStage() const override;
    std::shared_ptr<platform::Node> createPowerPanel() override;
};

/// Points progression's hub hooks at the hub (app) and its UI layer.
void installProgressionHubHooks();

} // namespace game
