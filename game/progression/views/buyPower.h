#pragma once
// buyPower: the power panel. Three power packs, each used from the bag or bought for its price,
// a refill to full for diamonds, and the time until power is full. A plain node the hub's UI
// layer makes on each tap of its power bar's add button and shows; it removes itself when
// closed. Its two listeners outlive it and then do nothing.
#include <memory>

#include "game/layers/HubPanel.h"
#include "game/shell/ui/ButtonBinding.h"
#include "platform/scene/Node.h"

namespace game {

class buyPower : public platform::Node, public ButtonEventHandler, public HubPanel {
public:
    static constexpr const char* kLayout = "lyt/common/buy_power_node.lyt";
    static constexpr const char* kTimeKey = "powerPanelTime";

    /// Builds the panel (call once, right after make_shared).
    static std::shared_ptr<buyPower> create();

    void show() override;
    void buttonClickEvent(platform::ui::Widget& button) override;

    void updateItemInfo();
    /// (maxPower - power) x 5 diamonds on buy_all_bt; the cost.
    long long countRecAllPowerPrice();
    /// Restarts the countdown to full power.
    void startRecTime();
    void useItem(int slot);
    void buyAll();
    void closePanel();

    NodeMap nodes;

private:
    void build();
};

} // namespace game
