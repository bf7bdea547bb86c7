#pragma once
// What the registry start-up, the hub and its UI need of the progression records (player,
// bag, heroes, shop, stage data), behind one narrow interface so the shell builds and tests
// apart from them. The progression module implements it; tests inject fakes. With none set the
// start-up sends none of their requests and the hub shows the record's local defaults.
#include <memory>

#include "game/layers/HubPanel.h"

namespace platform {
class Node;
}

namespace game {

class HubServices {
public:
    virtual ~HubServices() = default;

    // Start-up requests; each only sends.
    virtual void playerInitServerData() = 0; ///< 210, 211, 212
    virtual void bagInitServerData() = 0;    ///< 301
    virtual void shopInitServerData() = 0;   ///< 702
    virtual void heroInitServerData() = 0;   ///< 363, 367
    /// 151 (and 150 with a stored win); its 151 reply sends "initServerEnd", whatever its status.
    virtual void stageInitServerData() = 0;

    // The player's record as the hub's top bar shows it.
    virtual int power() const = 0;
    virtual int maxPower() const = 0;
    /// Seconds to the next point of power.
    virtual double powerRecTime() const = 0;
    virtual long long coins() const = 0;
    virtual long long diamonds() const = 0;
    /// Gains (or spends) power points; the record then calls the hub's updatePower again.
    virtual void setPower(int delta) = 0;
    virtual void setInfinPower(bool on) = 0;
    /// The stage data's current stage.
    virtual int curStage() const = 0;
    /// The power purchase panel, made anew; the hub UI adds it and calls its HubPanel show().
    /// Null: none.
    virtual std::shared_ptr<platform::Node> createPowerPanel() = 0;
};

void setHubServices(std::shared_ptr<HubServices> services);
/// Null while none is set.
HubServices* hubServices();

} // namespace game
