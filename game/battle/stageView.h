#pragma once
// stageView: the panel every stage battle starts from. As the hub's layer "stage" it shows the
// line of stages, the current stage's goals and power cost and four pre-battle item slots; its
// start button builds the battle of the current stage with the picked items and pushes it over
// the hub. A slot bought on the panel holds its price back until the start spends it; a close
// gives it back. Made afresh by an ended battle and switched by setAgainStage into a retry or
// next-stage panel, its start button first leaves that battle.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/layers/base_layer.h"
#include "game/shell/Value.h"

namespace game {
class heroChangeDialog;
}

namespace battle {

class stageView : public game::base_layer {
public:
    static constexpr const char* kLayout = "lyt/battle/start_panel.lyt";
    static constexpr int kSlots = 4;

    /// What a slot shows and what a tap on it does.
    struct SlotState {
        bool isPickOn = false;
        bool isHave = false;   ///< owned or free; false for a slot to buy (or a locked one)
        bool isInfinite = false;
        bool isLocked = true;
        long long price = 0;
        long long pirceType = 0; ///< the currency of a slot to buy
        bool isHide = false;   ///< the lower label is hidden
        bool isRed = false;    ///< its stack is time-limited
        long long itemId = 0;
        game::Value stackKey;  ///< the owned stack a start spends
    };

    void init_ctor() override;
    void showEvent(const game::Value& arg) override;
    void closeEvent(const game::Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;
    void cancelEvent(const std::string& buttonName) override;

    /// Replay mode: the panel stands over an ended battle; leave runs before the next battle is
    /// built, and the mask and exit button no longer close the panel but leave the battle.
    void setAgainStage(std::function<void()> leave, bool retry);
    /// The start button: the power check, the power flight, then the current stage's battle.
    /// False when nothing starts (no power, a flight running, no row to play).
    bool stageBattle();
    /// The flight of power icons from the hub's power bar to the start button; done at its end.
    /// Ignored while one runs.
    void starAction(std::function<void()> done);
    platform::Node* getButton(const std::string& name) const;

    /// Opens the hero change dialog over the panel.
    void changeCard();
    /// The first hero of the open dialog that is not the battle hero, or null.
    platform::Node* getChangCardNode() const;
    /// Shows the battle hero's stage head in card_up_img; nothing without a battle hero.
    void cardUpNode();

    bool isReplay() const { return static_cast<bool>(m_leave); }
    bool isFlying() const { return isOnAction; }
    /// The picks: item id -> -1 (free slot), 1 (bought here) or the key of the stack to spend.
    const std::map<long long, game::Value>& picks() const { return _curPackOnItem; }
    /// Currency id -> amount taken for bought picks and not yet spent.
    const std::map<long long, long long>& deposit() const { return _onBackUpPNum; }
    const SlotState& slotState(int number) const { return m_slots.at(static_cast<std::size_t>(number - 1)); }
    /// The stage list's nodes, in stage order, the closing node last.
    const std::vector<std::shared_ptr<platform::Node>>& stageNodes() const { return stageNodeList; }
    /// The node that carries the current-stage marker, or null.
    platform::Node* markedStageNode() const;

private:
    void initRes();
    void initStageNodeView();
    void updateView();
    void drawGoals();
    void updateView_item();
    void drawSlot(int number);
    void changeItemView(int number);
    void tapSlot(int number);
    void openingAnimation();
    void dropPlates();
    /// The first goal plate has landed (or there is none): the start button grows in.
    void platesLanded();
    /// Gives back every deposit to the bag.
    void refundDeposit();
    /// Spends the picks of a battle just started.
    void consumePicks();
    /// Builds the current stage's battle with the picks; false when it cannot be played.
    bool pushBattle(bool firstIn);
    /// The hero-change and item tutorials, each when due and not finished yet.
    void startFeatureGuides();

    std::map<long long, game::Value> _curPackOnItem;
    std::map<long long, long long> _onBackUpPNum;
    std::array<SlotState, kSlots> m_slots;
    std::vector<std::shared_ptr<platform::Node>> stageNodeList;
    std::vector<std::shared_ptr<platform::Node>> iconList;
    std::shared_ptr<platform::Node> _curStageImg;
    std::function<void()> m_leave;
    std::shared_ptr<game::heroChangeDialog> m_heroChange;
    bool isOnAction = false;
    bool _isNoMaskClose = false;
    bool m_started = false;
    bool m_platesShown = false;
    bool m_landed = false;
};

/// The factory the layer registry calls for "stage".
std::shared_ptr<game::base_layer> makeStageView(const std::string& id);

} // namespace battle
