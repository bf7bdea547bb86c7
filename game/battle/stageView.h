#pragma once
// stageView: the panel every stage battle starts from. As the hub's layer "stage" it shows the
// current stage and its power cost; its start button builds the battle of the current stage and
// pushes it over the hub. Made afresh by an ended battle and switched by setAgainStage into a
// retry or next-stage panel, its start button first leaves that battle.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/layers/base_layer.h"

namespace game {
class heroChangeDialog;
}

namespace battle {

class stageView : public game::base_layer {
public:
    static constexpr const char* kLayout = "lyt/battle/start_panel.lyt";

    void init_ctor() override;
    void showEvent(const game::Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;
    void cancelEvent(const std::string& buttonName) override;

    /// Replay mode: the panel stands over an ended battle; leave runs before the next battle is
    /// built, and the mask and exit button no longer close the panel but leave the battle.
    void setAgainStage(std::function<void()> leave, bool retry);
    /// The current stage's battle, over the hub. False when the stage cannot be played (logged).
    bool stageBattle();
    platform::Node* getButton(const std::string& name) const;

    /// Opens the hero change dialog over the panel.
    void changeCard();
    /// The first hero of the open dialog that is not the battle hero, or null.
    platform::Node* getChangCardNode() const;
    /// Shows the battle hero's stage head in card_up_img; nothing without a battle hero.
    void cardUpNode();

    bool isReplay() const { return static_cast<bool>(m_leave); }

private:
    void initRes();
    void updateView();
    /// The hero-change and item tutorials, each when due and not finished yet.
    void startFeatureGuides();
    void openingAction();

    std::map<int, bool> _curPackOnItem;
    std::function<void()> m_leave;
    std::shared_ptr<game::heroChangeDialog> m_heroChange;
    bool m_started = false;
};

/// The factory the layer registry calls for "stage".
std::shared_ptr<game::base_layer> makeStageView(const std::string& id);

} // namespace battle
